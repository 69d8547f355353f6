// How two sample values become one: the mix modes, the user's mix options, the peak scans that
// prepare the scaling modes, the combination rule and the mixing of one run into another.
#pragma once

#include <cmath>
#include <cstdint>

#include "formats/sample_cursor.h"

namespace tessarune {

using MixMode = std::int8_t;
inline constexpr MixMode mixRaw = 0;          // the sum, saturated
inline constexpr MixMode mixHalf = 1;         // half the sum, rounded down
inline constexpr MixMode mixSmart = 2;        // a soft knee once a sum is beyond the range
inline constexpr MixMode mixVolumeTweak = 3;  // every sum scaled so the largest meets the limit
// Any other value mixes as mixRaw.

struct MixOptions {
    std::int8_t reserved;          // always 0
    MixMode generalMode;           // Paste Mix and Paste Subtract
    MixMode stereoToMonoMode;      // two channels into one
    std::int8_t monoToStereoMode;  // 0 exact copy, 1 half-and-half
};
static_assert(sizeof(MixOptions) == 4);

inline constexpr MixOptions startupMixOptions{0, mixRaw, mixHalf, 0};

// Set by every peak scan for the run that follows it.
struct MixScale {
    float scale;
    float offset;
};

extern MixOptions mixOptions;
extern MixScale mixScale;

// Start-up values: startupMixOptions, and a scale that keeps every sum.
void resetMixing();

// The largest channel value of a layout's width.
template <bool wide>
inline constexpr int channelLimit = wide ? 32767 : 127;

// Sets mixScale for `pairs` pairs of samples at a + i * stride and b + i * stride (stride in
// samples) and returns the peak: the largest |sum| of a pair, at least the limit (127 or 32767).
// Modes other than smart and volume tweak read nothing and return the limit.
int scanPeak8(const std::uint8_t* a, const std::uint8_t* b, std::int32_t pairs, std::int32_t stride,
              MixMode mode);
int scanPeak16(const std::uint8_t* a, const std::uint8_t* b, std::int32_t pairs,
               std::int32_t stride, MixMode mode);

// The scale a scan sets for a run whose largest |sum| is `peak`, at a width's limit (127 or
// 32767): for a run scanned in pieces, from the largest of the pieces' peaks.
MixScale scaleForPeak(int peak, MixMode mode, int limit);

// The channel value for a sum at the width of `layout`, using mixScale for the scaling modes.
int combine(int sum, MixMode mode, FormatCode layout);

// Mixes `frames` frames of `source` into those at `target`, both in `formatCode`'s layout, under
// options.generalMode; the two runs do not overlap unless they are the same. Each channel is
// scanned on its own, so mixScale is left as the last channel's.
void mixInto(std::uint8_t* target, const std::uint8_t* source, std::int32_t frames,
             FormatCode formatCode, const MixOptions& options);

// The combination rule at a fixed mode and width with the run's scale passed in, for loops over
// the sums of one run: `sum` adds two channel values and `run` is what a scan of the run set.
template <MixMode mode, bool wide>
int combineAs(int sum, MixScale run);

// True when the scan found no sum beyond the range: smart and volume tweak then keep every sum.
constexpr bool keepsSums(MixScale run) {
    return run.offset == 0.0f && run.scale == 1.0f;
}

namespace mix_detail {

constexpr int saturate(int v, int limit) {
    return v > limit ? limit : (v < -limit - 1 ? -limit - 1 : v);
}

// sum * (offset + scale * |sum|). The product scale * |sum| is exact in double, so whether a
// compiler fuses the addition into it changes nothing.
inline double knee(int sum, MixScale run) {
    const double magnitude = std::fabs(static_cast<double>(sum));
    const double factor =
        static_cast<double>(run.offset) + static_cast<double>(run.scale) * magnitude;
    return static_cast<double>(sum) * factor;
}

constexpr double scaled(int sum, MixScale run) {
    return static_cast<double>(sum) * static_cast<double>(run.scale);
}

// Truncation toward zero, then saturation. For the values of combineAs, which stay far inside
// the int range: the clamp on integers keeps the loops free of branches.
constexpr int truncateToRange(double v, int limit) {
    return saturate(static_cast<int>(v), limit);
}

}  // namespace mix_detail

template <MixMode mode, bool wide>
inline int combineAs(int sum, MixScale run) {
    constexpr int limit = channelLimit<wide>;
    if constexpr (mode == mixHalf) {
        return sum >> 1;
    } else if constexpr (mode == mixSmart) {
        if (run.offset == 0.0f) {
            return mix_detail::saturate(sum, limit);
        }
        return mix_detail::truncateToRange(mix_detail::knee(sum, run), limit);
    } else if constexpr (mode == mixVolumeTweak) {
        return mix_detail::truncateToRange(mix_detail::scaled(sum, run), limit);
    } else {
        return mix_detail::saturate(sum, limit);
    }
}

}  // namespace tessarune
