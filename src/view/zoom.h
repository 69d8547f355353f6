// The magnification: the Magnify list (8 down to 1/8 and on by halves until the whole
// document fits, then "Fit"), the zoom commands and the mouse wheel's zoom. Zooming keeps the
// selection and, where it can, the frame at the view's centre (or under the pointer).
#pragma once

#include <cstdint>
#include <string>

#include "document/document_table.h"

namespace tessarune {

inline constexpr float largestMagnification = 8.0f;

// Level k of the list shows 8 / 2^k pixels per frame.
float levelMagnification(int level);
std::string levelName(int level);
// The levels listed for a document of that many frames in that many columns: down to 1/8
// at least, and on until the last of them shows every frame.
int magnificationLevels(std::int64_t frames, int columns);
// The magnification, at most 8, at which `frames` frames fill `columns` columns: the first in
// the first column, the last in the last.
float filledMagnification(std::int64_t frames, int columns);

// Commands; each updates the scrollbar and the Magnify list and posts a redraw. The steps go
// through the listed levels and Fit, never further out than Fit or 1/8.
void zoomIn();
void zoomOut();
void zoomToSelection();
void zoomToFit();
// Ctrl and the wheel: `steps` levels in (positive) or out, the frame at that column staying.
void zoomAtColumn(int steps, double anchorColumn);
// The Magnify list reported a choice: it becomes the current document's, the frame at the
// view's centre kept there.
void applyChosenMagnification();

// A document shown at Fit follows the window's width and its own length.
void keepFitted();
// A document just opened shows all of itself when it is longer than the view at one pixel a
// frame; a shorter one keeps the magnification it has.
void fitWhenLonger(AudioDocument& document);

}  // namespace tessarune
