/*
 * Adds source samples to a target run in place and brings each sum back into the channel's range
 * in the way the mode asks. For the modes that depend on loudness, a first pass finds the largest
 * sum, scaleForPeak turns it into a scale, and a second pass applies that scale while adding. The
 * bulk path hands its scales on as arguments but also leaves one in mixScale, which combine and
 * SampleCursor::mixIn read. Code that mixes sample by sample in those modes must therefore scan
 * the same run first.
 */
#include "formats/mixing.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstddef>

namespace tessarune {

MixOptions mixOptions = startupMixOptions;
MixScale mixScale{1.0f, 0.0f};

void resetMixing() {
    mixOptions = startupMixOptions;
    mixScale = {1.0f, 0.0f};
}

namespace {

// These modes fit their scale to the largest sum, so they need the extra pass; the others take a
// fixed scale without reading a sample.
constexpr bool scansSums(MixMode mode) {
    return mode == mixSmart || mode == mixVolumeTweak;
}

// fixedStride 0 takes the stride from the argument; 1 and 2 (mono runs and one channel of a
// stereo run) are the strides the callers use, and the compiler vectorises them.
template <bool wide, int fixedStride>
int peakOfSums(const std::uint8_t* a, const std::uint8_t* b, std::int32_t pairs,
               std::ptrdiff_t stride) {
    if constexpr (fixedStride != 0) {
        stride = fixedStride;
    }
    // Starting at the limit means the result is never below it. A run that fits gives exactly the
    // limit, which scaleForPeak takes as "leave the sums alone", so quiet sounds are not made
    // louder.
    int peak = channelLimit<wide>;
    for (std::ptrdiff_t i = 0; i < pairs; ++i) {
        const int sum = sampleValueAt<wide>(a, i * stride) + sampleValueAt<wide>(b, i * stride);
        peak = std::max(peak, sum < 0 ? -sum : sum);
    }
    return peak;
}

// The stride counts samples, not bytes. In modes without a scan the result is the limit itself.
template <bool wide>
int scanPeak(const std::uint8_t* a, const std::uint8_t* b, std::int32_t pairs, std::int32_t stride,
             MixMode mode) {
    constexpr int limit = channelLimit<wide>;
    int peak = limit;
    if (scansSums(mode)) {
        switch (stride) {
            case 1:
                peak = peakOfSums<wide, 1>(a, b, pairs, 1);
                break;
            case 2:
                peak = peakOfSums<wide, 2>(a, b, pairs, 2);
                break;
            default:
                peak = peakOfSums<wide, 0>(a, b, pairs, stride);
                break;
        }
    }
    // Set in every mode, so that a later combine does not work with the scale of an earlier run.
    mixScale = scaleForPeak(peak, mode, limit);
    return peak;
}

// Clamps in double first, so that any sum and any scale give a value of the range.
int truncateWithin(double v, int limit) {
    // Converting a double outside int's range is undefined, hence the clamp before the cast. The
    // low end reaches one further than the high: a limit of 32767 gives -32768. The cast drops the
    // fraction toward zero.
    const double high = limit;
    const double low = -limit - 1.0;
    return static_cast<int>(v > high ? high : (v < low ? low : v));
}

int combineAtLimit(int sum, MixMode mode, int limit) {
    switch (mode) {
        case mixHalf:
            // The shift rounds down, where a division would round toward zero: -3 gives -2, not
            // -1.
            return sum >> 1;
        case mixSmart:
            // A zero offset is the scale of a run that fits, so its sums go on to the plain
            // saturation below.
            if (mixScale.offset != 0.0f) {
                return truncateWithin(mix_detail::knee(sum, mixScale), limit);
            }
            break;
        case mixVolumeTweak:
            return truncateWithin(mix_detail::scaled(sum, mixScale), limit);
        default:
            break;
    }
    return mix_detail::saturate(sum, limit);
}

// What the mixing loop does to each sum. Smart mode runs as `knee` with a channel that keeps its
// sums given the neutral knee {scale 0, offset 1}, so that one loop serves both channels.
enum class Rule { saturate, halve, knee, factor };

// The rule is a template argument, so the choice is made at compile time and costs nothing per
// sample.
template <Rule rule, bool wide>
int applyRule(int sum, MixScale run) {
    if constexpr (rule == Rule::knee) {
        return mix_detail::truncateToRange(mix_detail::knee(sum, run), channelLimit<wide>);
    } else if constexpr (rule == Rule::factor) {
        return combineAs<mixVolumeTweak, wide>(sum, run);
    } else if constexpr (rule == Rule::halve) {
        return combineAs<mixHalf, wide>(sum, run);
    } else {
        return combineAs<mixRaw, wide>(sum, run);
    }
}

#if defined(__SSE2__)
// The knee and the factor on 16-bit samples, four at a time, with exactly the double
// operations of applyRule: the compiler does not vectorise them itself. Returns the frames
// done; the caller finishes the rest one by one.
template <Rule rule, int channels>
std::ptrdiff_t mixWideFourAtATime(std::uint8_t* target, const std::uint8_t* source,
                                  std::int32_t frames, std::array<MixScale, 2> scales) {
    // One frame of stereo, or two mono samples, per vector of two doubles.
    const MixScale second = scales[channels - 1];
    // _mm_set_pd takes the high lane first, so the left channel's scale lands in the low lane,
    // beside the left sample. For mono, both lanes hold the same scale.
    const __m128d scale = _mm_set_pd(second.scale, scales[0].scale);
    const __m128d offset = _mm_set_pd(second.offset, scales[0].offset);
    // -0.0 has only its sign bit set; masking that bit out of a sum gives its magnitude.
    const __m128d signBit = _mm_set1_pd(-0.0);
    const std::ptrdiff_t samples = std::ptrdiff_t{frames} * channels;
    std::ptrdiff_t k = 0;
    // Converts the two low sums only, which is why the high pair is shuffled down before its call.
    // The result also lies in the two low lanes.
    auto combinePair = [&](__m128i sums) {
        const __m128d sum = _mm_cvtepi32_pd(sums);
        __m128d value;
        if constexpr (rule == Rule::knee) {
            const __m128d magnitude = _mm_andnot_pd(signBit, sum);
            value = _mm_mul_pd(sum, _mm_add_pd(offset, _mm_mul_pd(scale, magnitude)));
        } else {
            value = _mm_mul_pd(sum, scale);
        }
        // The truncating conversion matches a cast to int; the rounding one would differ from the
        // samples finished one by one.
        return _mm_cvttpd_epi32(value);
    };
    for (; k + 4 <= samples; k += 4) {
        const __m128i t = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(target + 2 * k));
        const __m128i s = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + 2 * k));
        // Pairing each sample with itself and shifting right by 16 extends its sign to 32 bits, so
        // 30000 + 30000 adds up to 60000 instead of wrapping.
        const __m128i sums = _mm_add_epi32(_mm_srai_epi32(_mm_unpacklo_epi16(t, t), 16),
                                           _mm_srai_epi32(_mm_unpacklo_epi16(s, s), 16));
        const __m128i low = combinePair(sums);
        const __m128i high = combinePair(_mm_shuffle_epi32(sums, _MM_SHUFFLE(3, 2, 3, 2)));
        // Saturating to 16 bits is the clamp to the channel's range.
        const __m128i packed = _mm_packs_epi32(_mm_unpacklo_epi64(low, high), low);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(target + 2 * k), packed);
    }
    // Four samples are two stereo frames, so the division is exact. Seven mono frames return 4 and
    // leave three to the caller.
    return k / channels;
}
#endif

template <Rule rule, bool wide, int channels>
void mixSamples(std::uint8_t* target, const std::uint8_t* source, std::int32_t frames,
                std::array<MixScale, 2> scales) {
    std::ptrdiff_t first = 0;
#if defined(__SSE2__)
    if constexpr (wide && (rule == Rule::knee || rule == Rule::factor)) {
        first = mixWideFourAtATime<rule, channels>(target, source, frames, scales);
    }
#endif
    // Starts at 0 for 8-bit samples and for the saturate and halve rules, which have no
    // hand-written vector loop.
    for (std::ptrdiff_t i = first; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            const std::ptrdiff_t k = i * channels + c;
            const int sum = sampleValueAt<wide>(target, k) + sampleValueAt<wide>(source, k);
            storeSampleValue<wide>(target, k, applyRule<rule, wide>(sum, scales[c]));
        }
    }
}

template <bool wide, int channels>
void mixRun(std::uint8_t* target, const std::uint8_t* source, std::int32_t frames, MixMode mode,
            std::array<MixScale, 2> scales) {
    const bool keep = keepsSums(scales[0]) && keepsSums(scales[channels - 1]);
    switch (mode) {
        case mixHalf:
            mixSamples<Rule::halve, wide, channels>(target, source, frames, scales);
            return;
        case mixSmart:
            if (!keep) {
                // The knee is sum * (offset + scale * |sum|), so the scale {1, 0} would square the
                // sums: 3 would become 9. With {0, 1} a channel that fits comes through unchanged
                // beside one that does not.
                for (MixScale& run : scales) {
                    if (keepsSums(run)) {
                        run = {0.0f, 1.0f};
                    }
                }
                mixSamples<Rule::knee, wide, channels>(target, source, frames, scales);
                return;
            }
            break;
        case mixVolumeTweak:
            if (!keep) {
                // No replacement is needed here: a channel that fits has factor 1.
                mixSamples<Rule::factor, wide, channels>(target, source, frames, scales);
                return;
            }
            break;
        default:
            break;
    }
    mixSamples<Rule::saturate, wide, channels>(target, source, frames, scales);
}

// Both channel peaks of a stereo mix in one pass over the two runs.
template <bool wide>
std::array<int, 2> stereoPeaks(const std::uint8_t* target, const std::uint8_t* source,
                               std::int32_t frames) {
    int left = channelLimit<wide>;
    int right = channelLimit<wide>;
    for (std::ptrdiff_t i = 0; i < frames; ++i) {
        const int l = sampleValueAt<wide>(target, 2 * i) + sampleValueAt<wide>(source, 2 * i);
        const int r =
            sampleValueAt<wide>(target, 2 * i + 1) + sampleValueAt<wide>(source, 2 * i + 1);
        left = std::max(left, l < 0 ? -l : l);
        right = std::max(right, r < 0 ? -r : r);
    }
    return {left, right};
}

template <bool wide>
void mixLayout(std::uint8_t* target, const std::uint8_t* source, std::int32_t frames, bool stereo,
               MixMode mode) {
    constexpr int limit = channelLimit<wide>;
    if (!stereo) {
        // Called for its effect on mixScale, which the next line passes on; the peak itself is not
        // needed.
        scanPeak<wide>(target, source, frames, 1, mode);
        mixRun<wide, 1>(target, source, frames, mode, {mixScale, mixScale});
        return;
    }
    // The channels are scanned and scaled independently, as two mono runs would be.
    std::array<int, 2> peaks{limit, limit};
    if (scansSums(mode)) {
        peaks = stereoPeaks<wide>(target, source, frames);
    }
    const std::array<MixScale, 2> scales{scaleForPeak(peaks[0], mode, limit),
                                         scaleForPeak(peaks[1], mode, limit)};
    // The right channel's scale stays behind, as if the right run had been scanned last.
    mixScale = scales[1];
    mixRun<wide, 2>(target, source, frames, mode, scales);
}

}  // namespace

// The peak must not be zero in the scanning modes, as it is a divisor; the scans above return at
// least the limit. With limit 32767 and peak 65534, volume tweak gives the factor 0.5 for every
// sum. Smart gives offset 1 and scale -0.5 / 65534, which halves the peak but takes 32767 only to
// 24575 and 1000 to 992, so quiet sums stay nearly as they were.
MixScale scaleForPeak(int peak, MixMode mode, int limit) {
    if (mode == mixHalf) {
        return {0.5f, 0.0f};
    }
    if (!scansSums(mode) || peak == limit) {
        return {1.0f, 0.0f};
    }
    const double x = peak;
    const double l = limit;
    if (mode == mixSmart) {
        return {static_cast<float>((l / x - 1.0) / x), 1.0f};
    }
    return {static_cast<float>(l / x), 0.0f};
}

int scanPeak8(const std::uint8_t* a, const std::uint8_t* b, std::int32_t pairs, std::int32_t stride,
              MixMode mode) {
    return scanPeak<false>(a, b, pairs, stride, mode);
}

int scanPeak16(const std::uint8_t* a, const std::uint8_t* b, std::int32_t pairs,
               std::int32_t stride, MixMode mode) {
    return scanPeak<true>(a, b, pairs, stride, mode);
}

// The layout only selects the limit; the scale is whatever the last scan or mix left in mixScale.
int combine(int sum, MixMode mode, FormatCode layout) {
    return combineAtLimit(sum, mode, isWide(layout) ? channelLimit<true> : channelLimit<false>);
}

// Both runs are read in the one format code, and the length counts frames, not samples. With zero
// frames nothing is written, yet mixScale is still set.
void mixInto(std::uint8_t* target, const std::uint8_t* source, std::int32_t frames,
             FormatCode formatCode, const MixOptions& options) {
    if (isWide(formatCode)) {
        mixLayout<true>(target, source, frames, isStereo(formatCode), options.generalMode);
    } else {
        mixLayout<false>(target, source, frames, isStereo(formatCode), options.generalMode);
    }
}

// The mode comes from the global mixOptions, not from an argument as in mixInto, and both channels
// share the one mixScale. The sums go into the cursor's own fields; for mono, right is left alone.
void SampleCursor::mixIn(const std::uint8_t* frame) {
    SampleCursor other;
    other.init(frame, layout);
    const MixMode mode = mixOptions.generalMode;
    left = combine(value() + other.value(), mode, layout);
    if (isStereo(layout)) {
        right = combine(wrapped(right, layout) + wrapped(other.right, layout), mode, layout);
    }
}

}  // namespace tessarune
