// The echo's arithmetic eight samples at a time, for the loops that GCC at -O2 leaves scalar.
// Every step is the scalar one lane by lane: the same double products and sums in the same
// order, and toChannelValue's saturation and truncation, so that the bytes do not change.
#pragma once

#if defined(__SSE2__)

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "formats/sample_access.h"

namespace tessarune {

// Samples go through the vector loops eight at a time, as two quads of 32-bit values.
inline constexpr std::size_t vectorSamples = 8;

// Eight samples widened to their channel values, the first four in `first`.
template <bool wide>
inline void loadSampleQuads(const std::uint8_t* at, __m128i& first, __m128i& second) {
    __m128i values;
    if constexpr (wide) {
        values = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    } else {
        // Bytes widened without sign and moved down by the 128 they are stored above.
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
        values = _mm_sub_epi16(_mm_unpacklo_epi8(bytes, _mm_setzero_si128()), _mm_set1_epi16(128));
    }
    // Each 16-bit value moved into the top of its 32-bit lane and shifted back with its sign.
    first = _mm_srai_epi32(_mm_unpacklo_epi16(values, values), 16);
    second = _mm_srai_epi32(_mm_unpackhi_epi16(values, values), 16);
}

// Eight channel values, already within the channel's range, stored as samples: the packs
// cannot saturate, so they only narrow.
template <bool wide>
inline void storeSampleQuads(std::uint8_t* at, __m128i first, __m128i second) {
    const __m128i values = _mm_packs_epi32(first, second);
    if constexpr (wide) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), values);
    } else {
        const __m128i biased = _mm_add_epi16(values, _mm_set1_epi16(128));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm_packus_epi16(biased, biased));
    }
}

// The quad's first two values, and its last two, as doubles.
inline __m128d lowPairOf(__m128i quad) {
    return _mm_cvtepi32_pd(quad);
}
inline __m128d highPairOf(__m128i quad) {
    return _mm_cvtepi32_pd(_mm_shuffle_epi32(quad, _MM_SHUFFLE(3, 2, 3, 2)));
}

// Two sums as toChannelValue gives them: limited to the range first, which also takes an
// infinity to the range's end, then truncated toward zero, which cannot overflow.
template <bool wide>
inline __m128i channelValuesOf(__m128d sums) {
    const __m128d limited = _mm_min_pd(_mm_max_pd(sums, _mm_set1_pd(lowestSample<wide>)),
                                       _mm_set1_pd(highestSample<wide>));
    return _mm_cvttpd_epi32(limited);
}

// Four sums, two per register, as one quad of channel values in their order.
template <bool wide>
inline __m128i channelQuadOf(__m128d low, __m128d high) {
    return _mm_unpacklo_epi64(channelValuesOf<wide>(low), channelValuesOf<wide>(high));
}

// Replaces each quad of channel values q, starting at sample i, by rule(q, i), eight samples
// at a time; returns how many samples it took, the rest being left for a scalar loop.
template <bool wide, class Rule>
std::size_t updateSampleQuads(std::uint8_t* samples, std::size_t count, Rule rule) {
    std::size_t i = 0;
    for (; i + vectorSamples <= count; i += vectorSamples) {
        std::uint8_t* at = samples + i * sampleBytes<wide>;
        __m128i first;
        __m128i second;
        loadSampleQuads<wide>(at, first, second);
        storeSampleQuads<wide>(at, rule(first, i), rule(second, i + 4));
    }
    return i;
}

}  // namespace tessarune

#endif
