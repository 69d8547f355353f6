// Selecting with the mouse in the waveform area, jumping by a click in the overview strip,
// scrolling with the scrollbar and the wheel, and the automatic scrolling while a drag holds
// the pointer beyond the area's edge. All on the current document; x and y are client pixels.
#pragma once

#include <cstdint>

#include "document/document_table.h"

namespace tessarune {

inline constexpr int selectionScrollTimer = 390;
inline constexpr int selectionScrollPeriodMs = 250;

enum class ScrollCode {
    lineLeft,
    lineRight,
    pageLeft,
    pageRight,
    thumbTrack,
    thumbPosition,
    left,
    right,
    endScroll,
};

// A press starts a drag in the waveform area (with shift, the selection's end nearer the
// pointer moves there, the other end staying as the drag's anchor) or, in the overview
// strip, moves the view there.
void mouseButtonDown(int x, int y, bool shift);
void mouseButtonUp(int x, int y);
// Also names in the status bar what the pointer is over.
void mouseMoved(int x, int y);
// The pointer left the client area.
void mouseLeft();
// The wheel turned `steps` notches, positive away from the user. Alone it scrolls the view
// an eighth of a page a notch, back in time for positive steps; with Ctrl it zooms in for
// positive steps, the frame under the pointer staying there when the pointer is over the
// waveform area (elsewhere the frame at the view's centre).
void mouseWheel(int x, int y, int steps, bool control);
// Whether a press there would select in the waveform area.
bool pressSelects(int y);
// Timer 390: one automatic scroll step may be taken again.
void selectionTimerTick();
// trackPosition is where the thumb is being dragged, for thumbTrack.
void horizontalScroll(ScrollCode code, std::int32_t trackPosition);
// Moves the view to start at the byte position when the position is not in view.
void bringIntoView(AudioDocument& document, std::int32_t position);

struct MouseSelectionState {
    bool dragging = false;
    // The end a selection is extended from, by Shift with a click or a key.
    std::int32_t dragAnchor = 0;
    std::int32_t lastMouseX = 0;
    std::int32_t lastMouseY = 0;
    bool scrollArmed = true;
};

extern MouseSelectionState mouseSelection;

void resetMouseSelection();

}  // namespace tessarune
