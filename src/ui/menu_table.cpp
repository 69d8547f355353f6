/*
 * Holds the whole menu bar as constant data, built at compile time. Each menu is an array of
 * items, the menus table refers to those arrays by span, and menuBar hands the table out for
 * others to build real menus from. Items carry a command id and a text, in which a tab divides the
 * name from the shortcut. The shortcut is only shown: nothing here binds a key, so a changed key
 * must be changed where keys are handled as well. Arrays must be defined before whatever refers to
 * them.
 */
#include "ui/menu_table.h"

#include <array>

#include "document/command_ids.h"

namespace tessarune {

namespace {

// Builds a plain entry; the empty last member is the list of children, which only a submenu fills.
constexpr MenuItem item(CommandWord command, std::string_view text) {
    return {MenuItem::Kind::command, command, text, {}};
}
// One constant reused in all the menus; its command is 0 because a separator sends nothing.
constexpr MenuItem separator{MenuItem::Kind::separator, 0, "", {}};

// The array's size and type are deduced from its entries, which therefore must all be MenuItem;
// that is why the recent files entry is spelt out with its type. That entry has neither command
// nor text and only marks the place where the recent files belong.
constexpr std::array fileMenu{
    item(command::newFile, "New...\tCtrl+N"),
    item(command::open, "Open...\tCtrl+O"),
    item(command::close, "Close\tCtrl+W"),
    item(command::closeAll, "Close All"),
    item(command::save, "Save\tCtrl+S"),
    item(command::saveAs, "Save As...\tCtrl+Shift+S"),
    item(command::saveAll, "Save All"),
    separator,
    item(command::batchAssemble, "Batch Assemble..."),
    item(command::batchExtract, "Batch Extract..."),
    separator,
    MenuItem{MenuItem::Kind::recentFiles, 0, "", {}},
    item(command::removeMissingRecentFiles, "Remove Missing Files"),
    item(command::clearRecentFiles, "Clear Recent Files"),
    separator,
    item(command::exit, "Exit\tCtrl+Q"),
};

// One entry can show several keys, as Redo does; they are a single text after the tab.
constexpr std::array editMenu{
    item(command::undo, "Undo\tCtrl+Z"),
    item(command::redo, "Redo\tCtrl+Y, Ctrl+Shift+Z, Ctrl+R"),
    separator,
    item(command::cut, "Cut\tCtrl+X"),
    item(command::copy, "Copy\tCtrl+C"),
    item(command::copySpecial, "Copy Special..."),
    item(command::paste, "Paste\tCtrl+V"),
    item(command::pasteMix, "Paste Mix\tCtrl+Shift+M"),
    item(command::pasteSubtract, "Paste Subtract"),
    item(command::deleteSelection, "Delete\tDel"),
    separator,
    item(command::cropToSelection, "Crop to Selection"),
    item(command::selectAll, "Select All\tCtrl+A"),
    separator,
    item(command::addMarker, "Add Marker\tCtrl+M"),
    item(command::markers, "Markers..."),
    item(command::nextMarker, "Next Marker\tCtrl+Right"),
    item(command::previousMarker, "Previous Marker\tCtrl+Left"),
};

// The two spectrogram entries carry only their names; nothing in this table records whether they
// are switched on.
constexpr std::array viewMenu{
    item(command::zoomIn, "Zoom In\tCtrl+="),
    item(command::zoomOut, "Zoom Out\tCtrl+-"),
    item(command::zoomToSelection, "Zoom to Selection\tCtrl+E"),
    item(command::zoomToFit, "Zoom to Fit\tCtrl+0"),
    separator,
    item(command::spectrogram, "Spectrogram"),
    item(command::spectrogramLogFrequency, "Spectrogram Log Frequency"),
};

// Most of these keys are shown without a modifier, so a new plain key here must not clash with
// those in the Effects and Waveform menus, such as C, V or M.
constexpr std::array playMenu{
    item(command::play, "Play\tP"),     item(command::pause, "Pause\tPause"),
    item(command::stop, "Stop\tS"),     item(command::playOrStop, "Play/Stop\tSpace"),
    separator,
    item(command::record, "Record\tR"), item(command::recordOptions, "Record Options..."),
};

// Stands before effectsMenu because that menu's submenu entry refers to it. Each of these commands
// is also an ordinary entry with its own id.
constexpr std::array quickEffectsMenu{
    item(command::fixDistortion, "Fix distortion"),
    item(command::invert, "Invert Waveform Heightwise"),
    item(command::mute, "Mute"),
    item(command::panLeftToRight, "Pan Left to Right"),
    item(command::panRightToLeft, "Pan Right to Left"),
    item(command::quickFadeIn, "Quick Fade In"),
    item(command::quickFadeOut, "Quick Fade Out"),
    item(command::reverse, "Reverse Waveform"),
    item(command::swapChannels, "Swap Channels"),
};

// The submenu entry has command 0 and gets its content from the span over quickEffectsMenu, so an
// effect added there appears without a change here.
constexpr std::array effectsMenu{
    MenuItem{MenuItem::Kind::submenu, 0, "Quick Effects", quickEffectsMenu},
    separator,
    item(command::adjustVolumeBaseline, "Adjust Volume Baseline...\tB"),
    item(command::changeFrequency, "Change Frequency...\tC"),
    item(command::echo, "Echo...\tE"),
    item(command::fade, "Fade In/Out...\tF"),
    item(command::filter, "Filter...\tCtrl+F"),
    item(command::insertSilence, "Insert Silence...\tCtrl+I"),
    item(command::noiseRemoval, "Noise Removal...\tN"),
    item(command::vibrate, "Vibrate...\tCtrl+B"),
    item(command::volume, "Volume...\tV"),
};

// The plain M of Modulate is a different key from the Ctrl+M that the Edit menu shows for Add
// Marker.
constexpr std::array waveformMenu{
    item(command::newWaveform, "New Waveform..."),
    item(command::modulate, "Modulate...\tM"),
    item(command::waveformProperties, "Waveform Properties...\tW"),
    item(command::editWaveform, "Edit Waveform..."),
    item(command::mixWaveform, "Mix Waveform"),
    item(command::subtractWaveform, "Subtract Waveform"),
    item(command::frequencyDistribution, "Frequency Distribution..."),
    item(command::peakDistribution, "Peak Distribution..."),
};

// The last six entries are fixed conversions, three rates by two sample sizes, each with a command
// of its own; a further combination needs a new command id as well as a line here.
constexpr std::array formatMenu{
    item(command::units, "Units...\tCtrl+U"),
    item(command::mixOptions, "Mix Options..."),
    separator,
    item(command::convertFormat, "Convert Format..."),
    item(command::convertToMono, "Convert to Mono"),
    item(command::convertToStereo, "Convert to Stereo"),
    separator,
    item(command::convertTo11025Hz8Bit, "Convert to 11025 Hz, 8-bit (Tape/Telephone)"),
    item(command::convertTo11025Hz16Bit, "Convert to 11025 Hz, 16-bit"),
    item(command::convertTo22050Hz8Bit, "Convert to 22050 Hz, 8-bit (Radio)"),
    item(command::convertTo22050Hz16Bit, "Convert to 22050 Hz, 16-bit"),
    item(command::convertTo44100Hz8Bit, "Convert to 44100 Hz, 8-bit"),
    item(command::convertTo44100Hz16Bit, "Convert to 44100 Hz, 16-bit (CD)"),
};

// The open documents are appended after these two.
constexpr std::array windowMenu{item(command::windowCloseAll, "Close All"), separator};

// These entries have no state of their own; like the others they only name the command to send.
constexpr std::array helpMenu{
    item(command::helpContents, "Contents\tF1"),
    item(command::helpIndex, "Index\tShift+F1"),
    separator,
    item(command::about, "About Tessarune"),
};

// The order here is the order in the bar, and windowMenuPosition counts from 0 in it: Window is
// entry 7. The size is written out, so a tenth menu does not compile until the 9 is raised, and
// removing one without lowering it leaves an empty menu at the end.
constexpr std::array<Menu, 9> menus{{
    {"File", fileMenu},
    {"Edit", editMenu},
    {"View", viewMenu},
    {"Play/Record", playMenu},
    {"Effects", effectsMenu},
    {"Waveform", waveformMenu},
    {"Format", formatMenu},
    {"Window", windowMenu},
    {"Help", helpMenu},
}};

// The code that appends documents counts on the number of fixed entries, here 2: Close All and the
// separator. Adding an entry to windowMenu without changing the constant stops the build; so does
// moving the menu, unless the one now at that position also has 2 entries.
static_assert(menus[windowMenuPosition].items.size() == windowMenuFixedItems);

}  // namespace

// The span refers to constant data with static lifetime, so callers may keep it for the whole run.
std::span<const Menu> menuBar() {
    return menus;
}

}  // namespace tessarune
