// The keys that give commands from anywhere in the main window, unless an edit field has
// the keyboard focus or a dialog is shown.
#pragma once

#include <optional>

#include "platform/commands.h"

namespace tessarune {

// A letter key is its capital and a digit, '=' or '-' its character; the other keys that
// give commands have names of their own.
enum class Key : int { del = 0x100, pause, f1, space, home, end, left, right, pageUp, pageDown, escape };

struct KeyStroke {
    int key;  // 'A' .. 'Z', '0' .. '9', '=', '-' or a Key
    bool shift = false;
    bool control = false;
    bool alt = false;
};

constexpr int keyOf(Key key) { return static_cast<int>(key); }

// The command of a key with exactly these modifiers held; a key listed without modifiers
// gives nothing while Shift, Ctrl or Alt is held.
std::optional<CommandWord> acceleratorCommand(const KeyStroke& stroke);

// The command of a key pressed in one of the main window's position boxes, where every other
// key types: Escape leaves the box without applying it.
std::optional<CommandWord> positionBoxKeyCommand(const KeyStroke& stroke);

}  // namespace tessarune
