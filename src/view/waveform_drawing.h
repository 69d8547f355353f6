// Drawing of the client area for the current document: the labels, the magnified waveform
// with the selection highlighted, and the overview strip of the whole document with the
// view framed and the selection highlighted; the play cursor over both. Below one pixel per
// frame, each column shows the smallest to the largest sample of the frames it covers.
#pragma once

#include <cstdint>
#include <string>

#include "document/document_table.h"
#include "platform/canvas.h"

namespace tessarune {

// The time ruler's strip lies between the position boxes and the waveform area.
inline constexpr int rulerTop = 64;
inline constexpr int rulerHeight = 20;
inline constexpr int waveTop = rulerTop + rulerHeight;

// Height of the waveform area, set by the main window's layout (client height − scrollbar
// height − waveTop − the overview strip's 128); 252 for the first 640 × 480 window with a
// 16-pixel scrollbar.
extern std::int32_t waveHeight;

// The selection's first and last column as last drawn.
extern std::int32_t lastLeftColumn;
extern std::int32_t lastRightColumn;
// The same for the overview strip; last < first when nothing was highlighted there.
extern std::int32_t lastOverviewLeft;
extern std::int32_t lastOverviewRight;

inline constexpr Colour viewFrameColour = black;

// What the Size field shows instead of the document's size while a take records ("Recording
// 0:00:12.345, 2.1 MB"); empty gives the size back.
extern std::string sizeFieldText;

// Title, labels, separator, overview and waveform.
void paintView(Canvas& canvas);
void drawOverview(const AudioDocument& document, Canvas& canvas);
void drawWaveform(const AudioDocument& document, Canvas& canvas);
// Both areas, at once, on a canvas of the window's.
void redrawViewNow();
// Inverts the columns left .. right of the waveform area; when not given they are computed
// from the selection and remembered.
void drawSelection(const AudioDocument& document, Canvas& canvas, std::int32_t left,
                   std::int32_t right, bool given);

std::int32_t selectionLeftColumn(const AudioDocument& document);
std::int32_t selectionRightColumn(const AudioDocument& document);
// The overview's highlight follows the selection by inverting only the columns that joined
// or left it.
void updateOverviewSelection(const AudioDocument& document, Canvas& canvas);

struct ColumnRange {
    std::int32_t first = 0;
    std::int32_t last = -1;  // last < first: none
};
// The columns the waveform area's highlight inverts: the selection's, or for a cursor (a
// selection of no length) the one column where its frame begins, a line at any magnification.
ColumnRange highlightColumns(const AudioDocument& document);
// The overview columns that show frames first .. last of the document.
ColumnRange overviewColumns(const AudioDocument& document, std::int64_t first, std::int64_t last);
// The waveform column at which the frame starts (negative or past the area when not in view).
std::int64_t waveformColumnOf(const AudioDocument& document, std::int64_t frame);

void resetWaveformDrawing();

}  // namespace tessarune
