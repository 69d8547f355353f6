// The two per-frame operations most effects share, on the values a cursor holds.
#pragma once

#include "formats/sample_cursor.h"

namespace tessarune {

// v × factor in double, limited to the channel's range, then rounded down: 0.5 × −3 is −2.
inline int scaledValue(int value, double factor, bool wide) {
    const double high = wide ? 32767.0 : 127.0;
    const double low = wide ? -32768.0 : -128.0;
    const double product = value * factor;
    const double limited = product > high ? high : (product < low ? low : product);
    // Rounding down by hand: truncation, one step lower for negative fractions. Much faster
    // than std::floor where the processor has no rounding instruction.
    const int truncated = static_cast<int>(limited);
    return truncated > limited ? truncated - 1 : truncated;
}

// Multiplies every channel value the cursor holds by factor.
void scaleChannels(SampleCursor& cursor, double factor);
// Silences every channel the cursor holds.
void clearChannels(SampleCursor& cursor);

}  // namespace tessarune
