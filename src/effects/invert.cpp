#include "effects/invert.h"

#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/little_endian.h"
#include "formats/sample_cursor.h"

namespace tessarune {

namespace {

// The one value without a negative turns into the loudest of the other sign.
std::int16_t negated(std::int16_t v) {
    return v == std::numeric_limits<std::int16_t>::min()
               ? std::numeric_limits<std::int16_t>::max()
               : static_cast<std::int16_t>(-v);
}

// Saturating 0 - v is the same rule, eight or sixteen samples at a time.
std::int64_t invertWideVectors(std::uint8_t* buffer, std::int64_t samples) {
    std::int64_t i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= samples; i += 8) {
        auto* at = reinterpret_cast<__m128i*>(buffer + 2 * i);
        _mm_storeu_si128(at, _mm_subs_epi16(_mm_setzero_si128(), _mm_loadu_si128(at)));
    }
#endif
    (void)buffer;
    return i;
}

// An 8-bit sample is its value plus 128: flipping the top bit makes it a signed byte.
std::int64_t invertNarrowVectors(std::uint8_t* buffer, std::int64_t samples) {
    std::int64_t i = 0;
#if defined(__SSE2__)
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    for (; i + 16 <= samples; i += 16) {
        auto* at = reinterpret_cast<__m128i*>(buffer + i);
        const __m128i value = _mm_xor_si128(_mm_loadu_si128(at), bias);
        _mm_storeu_si128(at, _mm_xor_si128(_mm_subs_epi8(_mm_setzero_si128(), value), bias));
    }
#endif
    (void)buffer;
    return i;
}

void invertWide(std::uint8_t* buffer, std::int64_t samples) {
    for (std::int64_t i = invertWideVectors(buffer, samples); i < samples; ++i) {
        storeU16(buffer + 2 * i, static_cast<std::uint16_t>(negated(loadI16(buffer + 2 * i))));
    }
}

void invertNarrow(std::uint8_t* buffer, std::int64_t samples) {
    for (std::int64_t i = invertNarrowVectors(buffer, samples); i < samples; ++i) {
        const std::uint8_t u = buffer[i];
        buffer[i] = static_cast<std::uint8_t>(u == 0 ? 255 : 256 - u);
    }
}

}  // namespace

void invertSamples(std::uint8_t* buffer, const WavHeader& header, std::int32_t frames) {
    const FormatCode layout = formatCodeOf(header.channels, header.bitsPerSample);
    const std::int64_t samples = std::int64_t{frames} * (isStereo(layout) ? 2 : 1);
    if (isWide(layout)) {
        invertWide(buffer, samples);
    } else {
        invertNarrow(buffer, samples);
    }
}

}  // namespace tessarune
