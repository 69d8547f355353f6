// Drawing of the client area for the current document: the labels, the magnified waveform
// with the selection highlighted, and the overview strip of the whole document.
#pragma once

#include <cstdint>

#include "document/document_table.h"
#include "platform/canvas.h"

namespace tessarune {

// Height of the waveform area, set by the main window's layout (client height − scrollbar
// height − 192); 272 for the first 640 × 480 window with a 16-pixel scrollbar.
extern std::int32_t waveHeight;

// The selection's first and last column as last drawn.
extern std::int32_t lastLeftColumn;
extern std::int32_t lastRightColumn;

// Title, labels, separator, overview and waveform.
void paintView(Canvas& canvas);
void drawOverview(const AudioDocument& document, Canvas& canvas);
void drawWaveform(const AudioDocument& document, Canvas& canvas);
// Inverts the columns left .. right of the waveform area; when not given they are computed
// from the selection and remembered.
void drawSelection(const AudioDocument& document, Canvas& canvas, std::int32_t left,
                   std::int32_t right, bool given);

std::int32_t selectionLeftColumn(const AudioDocument& document);
std::int32_t selectionRightColumn(const AudioDocument& document);

void resetWaveformDrawing();

}  // namespace tessarune
