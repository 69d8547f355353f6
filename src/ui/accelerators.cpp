/*
 * Turns a key stroke into a command by looking it up in fixed tables. acceleratorCommand tries the
 * general table first and then the movement keys, while positionBoxKeyCommand asks a one-entry
 * table of its own and neither of those. Both go through commandIn, which packs the held modifiers
 * into one number and wants an exact match. Nothing here runs a command or keeps state: the caller
 * gets the command word, or nullopt for a key that has none.
 */
#include "ui/accelerators.h"

#include <array>

#include "document/command_ids.h"

namespace tessarune {

namespace {

// Bits, so that they combine with |: Ctrl with Shift is 3. Alt has no bit, so no table entry can
// ask for it.
enum Modifiers : int { plain = 0, shift = 1, ctrl = 2 };

struct Accelerator {
    int key;
    int modifiers;
    CommandWord command;
};

// Each pair of key and modifiers stands once in this table and movementKeys together, so the order
// of the entries decides nothing; a pair added twice would give only its first command.
constexpr std::array<Accelerator, 42> accelerators{{
    // The keys every desktop program gives its File menu.
    {'N', ctrl, command::newFile},
    {'O', ctrl, command::open},
    {'S', ctrl, command::save},
    {'S', ctrl | shift, command::saveAs},
    {'W', ctrl, command::close},
    {'Q', ctrl, command::exit},
    {'Z', ctrl, command::undo},
    {'R', ctrl, command::redo},
    {'Y', ctrl, command::redo},
    {'Z', ctrl | shift, command::redo},
    {'X', ctrl, command::cut},
    {'C', ctrl, command::copy},
    {'V', ctrl, command::paste},
    // Ctrl+M adds a marker, as other editors do; Paste Mix keeps the M with Shift.
    {'M', ctrl | shift, command::pasteMix},
    {'M', ctrl, command::addMarker},
    {keyOf(Key::right), ctrl, command::nextMarker},
    {keyOf(Key::left), ctrl, command::previousMarker},
    {keyOf(Key::del), plain, command::deleteSelection},
    {'A', ctrl, command::selectAll},
    {'P', plain, command::play},
    {keyOf(Key::pause), plain, command::pause},
    {'S', plain, command::stop},
    {'R', plain, command::record},
    {'B', plain, command::adjustVolumeBaseline},
    {'C', plain, command::changeFrequency},
    {'E', plain, command::echo},
    {'F', plain, command::fade},
    {'F', ctrl, command::filter},
    {'I', ctrl, command::insertSilence},
    {'N', plain, command::noiseRemoval},
    {'B', ctrl, command::vibrate},
    {'V', plain, command::volume},
    {'M', plain, command::modulate},
    {'W', plain, command::waveformProperties},
    {'U', ctrl, command::units},
    {keyOf(Key::f1), plain, command::helpContents},
    {keyOf(Key::f1), shift, command::helpIndex},
    {'=', ctrl, command::zoomIn},
    {'-', ctrl, command::zoomOut},
    {'E', ctrl, command::zoomToSelection},
    {'0', ctrl, command::zoomToFit},
    {keyOf(Key::space), plain, command::playOrStop},
}};

// The keys that move the cursor and the view. With Shift the cursor keys move only the
// selection's moving end; Ctrl with them is left to other commands.
constexpr std::array<Accelerator, 10> movementKeys{{
    {keyOf(Key::home), plain, command::cursorToStart},
    {keyOf(Key::end), plain, command::cursorToEnd},
    {keyOf(Key::left), plain, command::cursorLeft},
    {keyOf(Key::right), plain, command::cursorRight},
    {keyOf(Key::home), shift, command::extendToStart},
    {keyOf(Key::end), shift, command::extendToEnd},
    {keyOf(Key::left), shift, command::extendLeft},
    {keyOf(Key::right), shift, command::extendRight},
    {keyOf(Key::pageUp), plain, command::pageBack},
    {keyOf(Key::pageDown), plain, command::pageOn},
}};

template <std::size_t count>
std::optional<CommandWord> commandIn(const std::array<Accelerator, count>& table,
                                     const KeyStroke& stroke) {
    // Without this test Alt+S would be looked up as plain S and give the stop command.
    if (stroke.alt) {
        return std::nullopt;
    }
    // Ctrl+Shift+S gives 2 | 1 = 3, which matches saveAs and neither save (2) nor stop (0).
    const int held = (stroke.shift ? shift : plain) | (stroke.control ? ctrl : plain);
    for (const Accelerator& accelerator : table) {
        if (accelerator.key == stroke.key && accelerator.modifiers == held) {
            return accelerator.command;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<CommandWord> acceleratorCommand(const KeyStroke& stroke) {
    if (const std::optional<CommandWord> command = commandIn(accelerators, stroke)) {
        return command;
    }
    // Plain Left gets here and gives cursorLeft; Ctrl+Left was already found above as
    // previousMarker.
    return commandIn(movementKeys, stroke);
}

std::optional<CommandWord> positionBoxKeyCommand(const KeyStroke& stroke) {
    constexpr std::array<Accelerator, 1> boxKeys{{
        {keyOf(Key::escape), plain, command::leavePositionBox},
    }};
    return commandIn(boxKeys, stroke);
}

}  // namespace tessarune
