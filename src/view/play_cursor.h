// The play cursor: a line across the waveform area and the overview strip at the frame
// being heard, while a document plays or is paused.
#pragma once

#include <cstdint>

#include "platform/canvas.h"

namespace tessarune {

inline constexpr Colour playCursorColour = 0x00A000;
// Over the highlight, whose inverted white is black, the line is drawn bright to stand out.
inline constexpr Colour playCursorOnSelectionColour = 0x00FF00;

// The frame of the current document under the cursor; negative when none is shown.
extern std::int64_t playCursorFrame;

// Moves the cursor to the frame and redraws both areas when it moved. A cursor that passes
// the view's right edge takes the view on by a page.
void showPlayCursor(std::int64_t frame);
// Takes the cursor away, redrawing both areas when one was shown.
void hidePlayCursor();

void resetPlayCursor();

}  // namespace tessarune
