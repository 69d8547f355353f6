#include "effects/invert.h"

#include "formats/little_endian.h"
#include "formats/sample_cursor.h"

namespace tessarune {

void invertSamples(std::uint8_t* buffer, const WavHeader& header, std::int32_t frames) {
    const FormatCode layout = formatCodeOf(header.channels, header.bitsPerSample);
    const std::int64_t samples =
        std::int64_t{frames} * (isStereo(layout) ? 2 : 1);
    if (isWide(layout)) {
        for (std::int64_t i = 0; i < samples; ++i) {
            const int v = loadI16(buffer + 2 * i);
            storeU16(buffer + 2 * i, static_cast<std::uint16_t>(v == -32768 ? 32767 : -v));
        }
    } else {
        for (std::int64_t i = 0; i < samples; ++i) {
            const int u = buffer[i];
            buffer[i] = static_cast<std::uint8_t>(u == 0 ? 255 : 256 - u);
        }
    }
}

}  // namespace tessarune
