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

// Eight channel values in 16 bits stored as samples; for 8-bit ones the pack saturates them
// to a signed byte, and the top bit's flip adds the 128 they are stored above.
template <bool wide>
inline void storeSampleValues(std::uint8_t* at, __m128i values) {
    if constexpr (wide) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), values);
    } else {
        const __m128i bytes = _mm_packs_epi16(values, values);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at),
                         _mm_xor_si128(bytes, _mm_set1_epi8(static_cast<char>(0x80))));
    }
}

// The quad's first two values, and its last two, as doubles.
inline __m128d lowPairOf(__m128i quad) {
    return _mm_cvtepi32_pd(quad);
}
inline __m128d highPairOf(__m128i quad) {
    return _mm_cvtepi32_pd(_mm_shuffle_epi32(quad, _MM_SHUFFLE(3, 2, 3, 2)));
}

// The sums of a quad's four samples, two per register, in their order.
struct QuadSums {
    __m128d low;
    __m128d high;
};

// Four sums as toChannelValue gives them: limited to the range first, which also takes an
// infinity to the range's end, then truncated toward zero, which cannot overflow.
template <bool wide>
inline __m128i channelQuadOf(QuadSums sums) {
    const __m128d lowest = _mm_set1_pd(lowestSample<wide>);
    const __m128d highest = _mm_set1_pd(highestSample<wide>);
    const __m128i low = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(sums.low, lowest), highest));
    const __m128i high = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(sums.high, lowest), highest));
    return _mm_unpacklo_epi64(low, high);
}

// Four sums truncated toward zero; one that truncates beyond an int, an infinity included,
// gives INT_MIN.
inline __m128i truncatedQuadOf(QuadSums sums) {
    return _mm_unpacklo_epi64(_mm_cvttpd_epi32(sums.low), _mm_cvttpd_epi32(sums.high));
}

// Eight sums as 16-bit channel values. Truncating before saturating, as the packs do, gives
// toChannelValue's value for every sum within an int, and costs less than the clamp in double;
// a sum beyond an int truncates to INT_MIN, which packs to -32768, so only a group holding a
// -32768 takes the clamp.
template <bool wide>
inline __m128i channelValuesOf(QuadSums first, QuadSums second) {
    const __m128i values = _mm_packs_epi32(truncatedQuadOf(first), truncatedQuadOf(second));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(values, _mm_set1_epi16(-32768))) == 0) {
        return values;
    }
    return _mm_packs_epi32(channelQuadOf<wide>(first), channelQuadOf<wide>(second));
}

// Replaces each sample, eight at a time, by eight(first, second, i): the 16-bit channel values
// of the quads of channel values that start at samples i and i + 4. Returns how many samples
// it took, the rest being left for a scalar loop.
template <bool wide, class Eight>
std::size_t updateEightSamples(std::uint8_t* samples, std::size_t count, Eight eight) {
    std::size_t i = 0;
    for (; i + vectorSamples <= count; i += vectorSamples) {
        std::uint8_t* at = samples + i * sampleBytes<wide>;
        __m128i first;
        __m128i second;
        loadSampleQuads<wide>(at, first, second);
        storeSampleValues<wide>(at, eight(first, second, i));
    }
    return i;
}

// Each sample by the channel value of its sum: rule(q, i) gives the sums of the quad of
// channel values q that starts at sample i.
template <bool wide, class Rule>
std::size_t updateSampleSums(std::uint8_t* samples, std::size_t count, Rule rule) {
    return updateEightSamples<wide>(samples, count, [&rule](__m128i a, __m128i b, std::size_t i) {
        return channelValuesOf<wide>(rule(a, i), rule(b, i + 4));
    });
}

// The same for a rule that gives channel values, a quad for a quad.
template <bool wide, class Rule>
std::size_t updateSampleQuads(std::uint8_t* samples, std::size_t count, Rule rule) {
    return updateEightSamples<wide>(samples, count, [&rule](__m128i a, __m128i b, std::size_t i) {
        return _mm_packs_epi32(rule(a, i), rule(b, i + 4));
    });
}

}  // namespace tessarune

#endif
