// Command numbers: the user commands of the menu, the keys and the toolbar, the Window menu's
// document entries, the requests the program posts to itself, and the main window's controls,
// which send their own id as a command.
#pragma once

#include "platform/commands.h"

namespace tessarune::command {

inline constexpr CommandWord newFile = 102;
inline constexpr CommandWord open = 103;
inline constexpr CommandWord close = 104;
inline constexpr CommandWord closeAll = 105;
inline constexpr CommandWord save = 106;
inline constexpr CommandWord saveAs = 107;
inline constexpr CommandWord saveAll = 108;
inline constexpr CommandWord exit = 111;
inline constexpr CommandWord undo = 113;
inline constexpr CommandWord cut = 114;
inline constexpr CommandWord copy = 115;
inline constexpr CommandWord paste = 116;
inline constexpr CommandWord pasteMix = 117;
inline constexpr CommandWord pasteSubtract = 118;
inline constexpr CommandWord deleteSelection = 119;
inline constexpr CommandWord cropToSelection = 120;
inline constexpr CommandWord selectAll = 121;
inline constexpr CommandWord play = 122;
inline constexpr CommandWord pause = 123;
inline constexpr CommandWord stop = 124;
inline constexpr CommandWord windowCloseAll = 169;
inline constexpr CommandWord redo = 170;
inline constexpr CommandWord firstUserCommand = 102;
inline constexpr CommandWord lastUserCommand = 205;

// Document i of the table is Window menu entry firstDocument + i.
inline constexpr CommandWord firstDocument = 350;

// Repaint the whole view and update the scrollbar, magnification and position boxes.
inline constexpr CommandWord refreshAll = 490;
inline constexpr CommandWord redrawOverview = 491;
inline constexpr CommandWord redrawWaveform = 492;

}  // namespace tessarune::command

namespace tessarune::control {

inline constexpr int startBox = 501;
inline constexpr int lengthBox = 502;
inline constexpr int endBox = 503;
inline constexpr int unitsCombo = 504;
inline constexpr int magnificationCombo = 505;
inline constexpr int updateSelectionButton = 506;
inline constexpr int scrollbar = 510;

}  // namespace tessarune::control
