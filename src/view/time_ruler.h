// The time ruler above the waveform area: ticks at steps of 1, 2 or 5 times a power of ten
// of the display unit (of seconds and minutes in the time unit, above ten seconds), the
// labelled ones far enough apart that no two labels meet at any magnification.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/document_table.h"
#include "platform/canvas.h"

namespace tessarune {

// The room a label is given: its characters at this width, and the gap before the next.
inline constexpr int rulerCharacterWidth = 7;
inline constexpr int rulerLabelGap = 12;

struct RulerTick {
    int column = 0;       // of the waveform area, 0 .. columns − 1
    bool labelled = false;
    std::string label;    // in the display unit, for a labelled tick
};

// The ticks of the current document's view over that many columns, in the display unit.
std::vector<RulerTick> rulerTicks(const AudioDocument& document, int columns);

void drawRuler(const AudioDocument& document, Canvas& canvas);

}  // namespace tessarune
