// What the main window does with the windowing system's messages: creating and laying out
// its controls, painting, resizing, closing, its timers, and files handed to it.
#pragma once

#include <span>
#include <string>

namespace tessarune {

// The window was created: its thirteen controls, their lists, the scrollbar's height and
// the first layout. A control that cannot be made is reported and the rest is skipped.
void createMainWindowControls();

// The waveform area takes the height left by the toolbar, the scrollbar and the overview
// strip; the scrollbar spans the width above the strip.
void layoutControls();

enum class SizeChange { restored, maximised, minimised, other };
void mainWindowSized(SizeChange change);

// Paints the whole client area now.
void paintMainWindow();

// The close box or Exit: every document is closed with its question; true when the window
// may go, its resources then released. A Cancel keeps the program running.
bool mainWindowCloseRequested();

void mainWindowTimer(int id);

// The left button pressed in the client area; a press that selects in the waveform area
// stops playback first.
void mainWindowButtonDown(int x, int y, bool shift);
// The end of a selection with the mouse: the windows that follow the selection follow it.
void mainWindowButtonUp(int x, int y);

// The right button pressed in the client area: on a marker's line, its context menu.
void mainWindowContextMenu(int x, int y);
// Files named on the command line or dropped on the window, each opened as Open does.
void openNamedFiles(std::span<const std::string> paths);

// The scrollbar's height as measured when the window was created.
extern int scrollbarHeight;

}  // namespace tessarune
