#include "effects/quick_effects.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "effects/sample_scaling.h"
#include "effects/wide_scaling.h"
#include "formats/sample_access.h"

namespace tessarune {

namespace {

constexpr std::int32_t blockFrames = 1024;

#if defined(__SSE2__)
// Two values scaled exactly as scaledValue does: the clamp and the rounding down, which the
// compiler will not vectorise by itself.
// Inlined where they are used: called, they cost more than their arithmetic.
template <bool wide>
[[gnu::always_inline]] inline __m128i scalePair(__m128i pair, __m128d factors) {
    const __m128d high = _mm_set1_pd(highestSample<wide>);
    const __m128d low = _mm_set1_pd(lowestSample<wide>);
    const __m128d product = _mm_mul_pd(_mm_cvtepi32_pd(pair), factors);
    const __m128d limited = _mm_min_pd(_mm_max_pd(product, low), high);
    const __m128i truncated = _mm_cvttpd_epi32(limited);
    // -1 in the lanes whose truncation went up (negative fractions).
    const __m128d above = _mm_cmpgt_pd(_mm_cvtepi32_pd(truncated), limited);
    return _mm_add_epi32(truncated,
                         _mm_shuffle_epi32(_mm_castpd_si128(above), _MM_SHUFFLE(3, 3, 2, 0)));
}

// Four 32-bit values scaled by two pairs of factors.
template <bool wide>
[[gnu::always_inline]] inline __m128i scaleQuad(__m128i quad, __m128d lowFactors,
                                                __m128d highFactors) {
    const __m128i low = scalePair<wide>(quad, lowFactors);
    const __m128i high =
        scalePair<wide>(_mm_shuffle_epi32(quad, _MM_SHUFFLE(3, 2, 3, 2)), highFactors);
    return _mm_unpacklo_epi64(low, high);
}

// Eight 16-bit samples at p, each pair of them scaled by its pair of factors, in order.
[[gnu::always_inline]] inline void scaleEightWide(std::uint8_t* p, __m128d f0, __m128d f1,
                                                 __m128d f2, __m128d f3) {
    __m128i* at = reinterpret_cast<__m128i*>(p);
    const __m128i samples = _mm_loadu_si128(at);
    const __m128i first = _mm_srai_epi32(_mm_unpacklo_epi16(samples, samples), 16);
    const __m128i second = _mm_srai_epi32(_mm_unpackhi_epi16(samples, samples), 16);
    _mm_storeu_si128(at, _mm_packs_epi32(scaleQuad<true>(first, f0, f1),
                                         scaleQuad<true>(second, f2, f3)));
}
#endif

// count interleaved samples from p, sample k scaled by factors[k].
template <bool wide>
void scaleSamples(std::uint8_t* p, const double* factors, std::int32_t count) {
    std::int32_t k = 0;
    if constexpr (wide) {
        if (hasWideScaling()) {
            k = scaleWideSamples(p, factors, count);
        }
    }
#if defined(__SSE2__)
    if constexpr (wide) {
        for (; k + 8 <= count; k += 8) {
            const double* f = factors + k;
            scaleEightWide(p + 2 * k, _mm_loadu_pd(f), _mm_loadu_pd(f + 2), _mm_loadu_pd(f + 4),
                           _mm_loadu_pd(f + 6));
        }
    }
#endif
    for (; k < count; ++k) {
        std::uint8_t* sample = p + k * sampleBytes<wide>;
        storeSample<wide>(sample, scaledValue(loadSample<wide>(sample), factors[k], wide));
    }
}

// count interleaved samples from p, every one scaled by the same factor.
template <bool wide>
void scaleSamplesByOne(std::uint8_t* p, std::int32_t count, double factor) {
    std::int32_t k = 0;
    if constexpr (wide) {
        if (hasWideScaling()) {
            k = scaleWideSamplesByOne(p, factor, count);
        }
    }
#if defined(__SSE2__)
    if constexpr (wide) {
        const __m128d f = _mm_set1_pd(factor);
        for (; k + 8 <= count; k += 8) {
            scaleEightWide(p + 2 * k, f, f, f, f);
        }
    }
#endif
    for (; k < count; ++k) {
        std::uint8_t* sample = p + k * sampleBytes<wide>;
        storeSample<wide>(sample, scaledValue(loadSample<wide>(sample), factor, wide));
    }
}

// Frames whose fade factors are made and applied together.
constexpr std::int32_t rampGroup = 64;

template <bool wide, bool stereo>
void fadeSamples(std::uint8_t* p, std::int32_t frames, FadeRamp& ramp) {
    constexpr int channels = stereo ? 2 : 1;
    // The factor lives in a local: held in the ramp, every store of a factor could alias it.
    double factor = ramp.factor;
    const double step = ramp.step;
    double factors[rampGroup * channels];
    for (std::int32_t i = 0; i < frames; i += rampGroup) {
        const std::int32_t count = std::min(rampGroup, frames - i);
        for (std::int32_t k = 0; k < count * channels; k += channels) {
            for (int c = 0; c < channels; ++c) {
                factors[k + c] = factor;
            }
            factor += step;
        }
        scaleSamples<wide>(p + std::int64_t{i} * channels * sampleBytes<wide>, factors,
                           count * channels);
    }
    ramp.factor = factor;
}

// factorsOf(firstFrame, count, factors, channels) fills the factors of count frames, one per
// sample, interleaved as the samples are. The block's factors are computed first, in loops
// the compiler vectorises, divisions included.
template <bool wide, bool stereo, typename Factors>
void scaleEach(std::uint8_t* first, std::int32_t frames, Factors factorsOf) {
    constexpr int channels = stereo ? 2 : 1;
    double factors[2 * blockFrames];
    std::uint8_t* block = first;
    for (std::int32_t begin = 0; begin < frames; begin += blockFrames) {
        const std::int32_t count = std::min(blockFrames, frames - begin);
        factorsOf(begin, count, factors, channels);
        scaleSamples<wide>(block, factors, count * channels);
        block += count * channels * sampleBytes<wide>;
    }
}

template <typename Factors>
void scaleByLayout(std::uint8_t* first, std::int32_t frames, FormatCode layout, Factors factorsOf) {
    withLayout(layout, [&]<FormatCode code>() {
        scaleEach<isWide(code), isStereo(code)>(first, frames, factorsOf);
    });
}

// Factor j into its slots among the interleaved factors.
void placeFactor(double* factors, std::int32_t j, double factor, RampSlots slots) {
    switch (slots) {
        case RampSlots::each:
            factors[j] = factor;
            break;
        case RampSlots::everyOther:
            factors[2 * j] = factor;
            break;
        case RampSlots::twice:
            factors[2 * j] = factor;
            factors[2 * j + 1] = factor;
            break;
    }
}

// i / (n − 1) and (n − 1 − i) / (n − 1): one division each, so that the ramps end exactly
// on 0 and 1.
void rampUp(std::int32_t begin, std::int32_t count, std::int32_t frames, double* factors,
            RampSlots slots) {
    const double last = frames - 1;
    std::int32_t j = 0;
    if (hasWideScaling()) {
        j = rampFactors(begin, true, count, last, factors, slots);
    }
    for (; j < count; ++j) {
        placeFactor(factors, j, static_cast<double>(begin + j) / last, slots);
    }
}
void rampDown(std::int32_t begin, std::int32_t count, std::int32_t frames, double* factors,
              RampSlots slots) {
    const double last = frames - 1;
    std::int32_t j = 0;
    if (hasWideScaling()) {
        j = rampFactors(frames - 1 - begin, false, count, last, factors, slots);
    }
    for (; j < count; ++j) {
        placeFactor(factors, j, static_cast<double>(frames - 1 - begin - j) / last, slots);
    }
}

}  // namespace

void muteFrames(std::uint8_t* first, std::int32_t frames, FormatCode layout) {
    std::memset(first, isWide(layout) ? 0 : 128,
                static_cast<std::size_t>(frames) * static_cast<std::size_t>(frameBytes(layout)));
}

void quickFade(std::uint8_t* first, std::int32_t frames, FormatCode layout, bool fadeIn) {
    quickFadePart(first, frames, layout, fadeIn, RangePart{frames, 0});
}

void quickFadePart(std::uint8_t* first, std::int32_t frames, FormatCode layout, bool fadeIn,
                   RangePart part) {
    // A single frame has no ramp; it comes out silent.
    if (part.rangeFrames == 1) {
        muteFrames(first, frames, layout);
        return;
    }
    scaleByLayout(first, frames, layout,
                  [part, fadeIn](std::int32_t begin, std::int32_t count, double* factors,
                                 int channels) {
                      // Both channels of a frame share its factor.
                      (fadeIn ? rampUp : rampDown)(
                          part.firstFrame + begin, count, part.rangeFrames, factors,
                          channels == 2 ? RampSlots::twice : RampSlots::each);
                  });
}

void panFrames(std::uint8_t* first, std::int32_t frames, FormatCode layout, bool leftToRight) {
    panPart(first, frames, layout, leftToRight, RangePart{frames, 0});
}

void panPart(std::uint8_t* first, std::int32_t frames, FormatCode layout, bool leftToRight,
             RangePart part) {
    if (!isStereo(layout)) {
        return;
    }
    if (part.rangeFrames == 1) {
        muteFrames(first, frames, layout);
        return;
    }
    // Channel 0 is left.
    auto factorsOf = [part, leftToRight](std::int32_t begin, std::int32_t count,
                                         double* factors, int) {
        const std::int32_t at = part.firstFrame + begin;
        rampDown(at, count, part.rangeFrames, factors + (leftToRight ? 0 : 1),
                 RampSlots::everyOther);
        rampUp(at, count, part.rangeFrames, factors + (leftToRight ? 1 : 0),
               RampSlots::everyOther);
    };
    if (isWide(layout)) {
        scaleEach<true, true>(first, frames, factorsOf);
    } else {
        scaleEach<false, true>(first, frames, factorsOf);
    }
}

namespace {

// Frames of Frame's size exchanged from both ends towards the middle.
template <typename Frame>
void reverseFramesOf(std::uint8_t* first, std::int32_t frames) {
    std::uint8_t* low = first;
    std::uint8_t* high = first + static_cast<std::int64_t>(frames - 1) * sizeof(Frame);
    for (std::int32_t i = 0; i < frames / 2; ++i) {
        Frame a;
        Frame b;
        std::memcpy(&a, low, sizeof a);
        std::memcpy(&b, high, sizeof b);
        std::memcpy(low, &b, sizeof b);
        std::memcpy(high, &a, sizeof a);
        low += sizeof(Frame);
        high -= sizeof(Frame);
    }
}

}  // namespace

void reverseFrames(std::uint8_t* first, std::int32_t frames, FormatCode layout) {
    switch (frameBytes(layout)) {
        case 1:
            reverseFramesOf<std::uint8_t>(first, frames);
            break;
        case 2:
            reverseFramesOf<std::uint16_t>(first, frames);
            break;
        default:
            reverseFramesOf<std::uint32_t>(first, frames);
            break;
    }
}

namespace {

// Sixteen bytes of frames at a time: the halves of each frame of frameBytes bytes
// change places. Returns the frames done.
std::int32_t swapChannelVectors(std::uint8_t* first, std::int32_t frames, int frameBytes) {
    std::int32_t i = 0;
#if defined(__SSE2__)
    const std::int32_t perVector = 16 / frameBytes;
    for (; i + perVector <= frames; i += perVector) {
        auto* at = reinterpret_cast<__m128i*>(first + std::int64_t{i} * frameBytes);
        const __m128i v = _mm_loadu_si128(at);
        _mm_storeu_si128(at, frameBytes == 4
                                 ? _mm_or_si128(_mm_srli_epi32(v, 16), _mm_slli_epi32(v, 16))
                                 : _mm_or_si128(_mm_srli_epi16(v, 8), _mm_slli_epi16(v, 8)));
    }
#endif
    (void)first;
    (void)frameBytes;
    return i;
}

}  // namespace

void swapChannels(std::uint8_t* first, std::int32_t frames, FormatCode layout) {
    if (!isStereo(layout)) {
        return;
    }
    const int bytes = frameBytes(layout);
    // A frame read as one little-endian word: its two halves change places.
    for (std::int32_t i = swapChannelVectors(first, frames, bytes); i < frames; ++i) {
        if (isWide(layout)) {
            std::uint8_t* p = first + 4 * static_cast<std::int64_t>(i);
            const std::uint32_t frame = loadU32(p);
            storeU32(p, (frame >> 16) | (frame << 16));
        } else {
            std::uint8_t* p = first + 2 * static_cast<std::int64_t>(i);
            std::swap(p[0], p[1]);
        }
    }
}

void scaleFrames(std::uint8_t* first, std::int32_t frames, FormatCode layout, double factor) {
    const std::int32_t count = frames * (isStereo(layout) ? 2 : 1);
    if (isWide(layout)) {
        scaleSamplesByOne<true>(first, count, factor);
    } else {
        scaleSamplesByOne<false>(first, count, factor);
    }
}

void fadeFrames(std::uint8_t* first, std::int32_t frames, FormatCode layout, double startVolume,
                double endVolume) {
    FadeRamp ramp = fadeRampOf(frames, startVolume, endVolume);
    fadePart(first, frames, layout, ramp);
}

FadeRamp fadeRampOf(std::int32_t frames, double startVolume, double endVolume) {
    return {startVolume, (endVolume - startVolume) / frames};
}

void fadePart(std::uint8_t* first, std::int32_t frames, FormatCode layout, FadeRamp& ramp) {
    withLayout(layout, [&]<FormatCode code>() {
        fadeSamples<isWide(code), isStereo(code)>(first, frames, ramp);
    });
}

}  // namespace tessarune
