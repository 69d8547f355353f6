#include "effects/noise_removal.h"

#include <algorithm>
#include <array>

#include "effects/parameter_block.h"
#include "effects/volume_params.h"
#include "formats/parabola.h"
#include "formats/sample_access.h"
#include "platform/progress.h"

namespace tessarune {

static_assert(noiseRemovalParamsBytes <= std::tuple_size_v<ParameterBlock>);

NoiseRemovalParams noiseRemovalParams = startupNoiseRemovalParams;

void resetNoiseRemovalParams() {
    noiseRemovalParams = startupNoiseRemovalParams;
}

ParameterBlock toParameters(const NoiseRemovalParams& params) {
    return ParameterWriter().int8(params.transition).int32(params.threshold).block();
}

NoiseRemovalParams noiseRemovalParamsFrom(const ParameterBlock& block) {
    ParameterReader reader(block);
    NoiseRemovalParams params{};
    params.transition = reader.int8();
    params.threshold = reader.int32();
    return params;
}

std::int32_t defaultNoiseThreshold(int bitsPerSample) {
    return bitsPerSample == 16 ? 256 : 1;
}

namespace {

// One channel of the range; frames before its first and after its last read as 0. A stride
// known at compile time lets the scan vectorise; 0 stands for one known only at run time.
template <bool wide, int fixedStride>
struct PaddedChannel {
    std::uint8_t* first;
    std::int64_t runStride;
    std::int64_t frames;
    // Never negative, and at most 65536: from 32768 on every value is quiet anyway, and the
    // bound keeps the comparison below within 32 bits.
    std::uint32_t threshold;

    // The scan for quiet frames reads a stereo channel in whole pairs, several to an
    // instruction.
    static constexpr bool paired =
        samplePairsArePlainAccesses && fixedStride == 2 * sampleBytes<wide>;

    std::int64_t stride() const { return fixedStride != 0 ? fixedStride : runStride; }

    int load(std::int64_t frame) const { return loadSample<wide>(first + frame * stride()); }
    // For frames before the last: the pair of the last frame reaches beyond the range when
    // this is the second channel.
    int loadBeforeLast(std::int64_t frame) const {
        if constexpr (paired) {
            return firstSampleOf<wide>(loadSamplePair<wide>(first + frame * stride()));
        } else {
            return load(frame);
        }
    }
    void store(std::int64_t frame, int value) const {
        storeSample<wide>(first + frame * stride(), value);
    }
    int value(std::int64_t frame) const { return frame < 0 || frame >= frames ? 0 : load(frame); }

    // -T <= sample <= T as one comparison without a branch.
    bool quiet(int sample) const {
        return static_cast<std::uint32_t>(sample) + threshold <= 2 * threshold;
    }

    // Values of the fits saturate to the int range, so a weighted sum of two of them truncates
    // safely before it is saturated to the channel's.
    void put(std::int64_t frame, double value) const {
        store(frame, saturatedSample<wide>(static_cast<std::int64_t>(value)));
    }
};

// The first quiet frame from `frame` on, or the range's end. Most frames of real sound are
// loud: blocks of them are counted without a branch per frame and skipped whole.
template <bool wide, int fixedStride>
std::int64_t nextQuiet(const PaddedChannel<wide, fixedStride>& channel, std::int64_t frame) {
    constexpr std::int64_t blockFrames = 32;
    for (; frame + blockFrames < channel.frames; frame += blockFrames) {
        int quietFrames = 0;
        for (std::int64_t i = 0; i < blockFrames; ++i) {
            quietFrames += channel.quiet(channel.loadBeforeLast(frame + i)) ? 1 : 0;
        }
        if (quietFrames != 0) {
            break;
        }
    }
    while (frame < channel.frames && !channel.quiet(channel.load(frame))) {
        ++frame;
    }
    return frame;
}

// The first loud frame from `frame` on, or the range's end.
template <bool wide, int fixedStride>
std::int64_t nextLoud(const PaddedChannel<wide, fixedStride>& channel, std::int64_t frame) {
    while (frame < channel.frames && channel.quiet(channel.load(frame))) {
        ++frame;
    }
    return frame;
}

// The sound on one side of a stretch, continued into it: a fit whose position at the
// stretch's first frame is `origin`, kept on the side of zero of `edge`, the value next to
// the stretch. The constant 0 is the fit with all coefficients 0.
struct Continuation {
    Parabola curve;
    double origin = 0.0;
    int edge = 0;

    int valueAt(std::int64_t q) const {
        const int value = curve.evaluate(origin + static_cast<double>(q));
        return (value > 0) == (edge > 0) ? value : 0;
    }
};

// Sound leaving zero, or level, as it meets the stretch would never die away inside it: it is
// replaced by a straight descent to zero.
void descendIfLeaving(int edge, int& next, int& after) {
    if ((edge > 0 && next <= edge) || (edge < 0 && next >= edge)) {
        next = 2 * edge;
        after = 3 * edge;
    }
}

// A parabola is only used while it bends back toward zero.
bool bendsTowardZero(const Parabola& curve, int edge) {
    return edge > 0 ? curve.a < 0.0 : curve.a >= 0.0;
}

// The parabolas go through three frames in a row. Fitted through positions 1, 2 and 3 rather
// than 0, 1 and 2 they are the same curve, one position on: for values of channel size the
// coefficients and the values at whole positions are exact either way, and the equally spaced
// fit is far cheaper than the general one.
//
// Context o, t, u are the three frames before the stretch, u next to it.
template <bool wide, int fixedStride>
Continuation leftContinuation(const PaddedChannel<wide, fixedStride>& channel, std::int64_t first,
                              std::int8_t transition) {
    int o = channel.value(first - 3);
    int t = channel.value(first - 2);
    const int u = channel.value(first - 1);
    descendIfLeaving(u, t, o);
    Continuation left;
    left.edge = u;
    if (transition == parabolicTransition) {
        left.curve.fitEqualSpaced(o, t, u);
        left.origin = 4.0;
        if (bendsTowardZero(left.curve, u)) {
            return left;
        }
    }
    if (transition == parabolicTransition || transition == linearTransition) {
        left.curve.fitLine(t, u);
        left.origin = 2.0;
    }
    return left;
}

// Context v, w, z are the three frames from `after` on, v next to the stretch; the fit's
// position 0 is frame `after`, so the stretch of `length` frames lies at negative positions.
template <bool wide, int fixedStride>
Continuation rightContinuation(const PaddedChannel<wide, fixedStride>& channel, std::int64_t after,
                               std::int64_t length, std::int8_t transition) {
    const int v = channel.value(after);
    int w = channel.value(after + 1);
    int z = channel.value(after + 2);
    descendIfLeaving(v, w, z);
    Continuation right;
    right.edge = v;
    if (transition == parabolicTransition) {
        right.curve.fitEqualSpaced(v, w, z);
        right.origin = 1.0 - static_cast<double>(length);
        if (bendsTowardZero(right.curve, v)) {
            return right;
        }
    }
    if (transition == parabolicTransition || transition == linearTransition) {
        right.curve.fitLine(v, w);
        right.origin = -static_cast<double>(length);
    }
    return right;
}

// The first frame takes the left fit alone and the last the right fit alone. A stretch of one
// frame has no defined weight; it takes the left fit, as the first frame of any stretch does.
//
// Each fit heads toward zero from its edge and is cut to 0 once it crosses, so the left fit is
// non-zero only on a run of the stretch's first frames and the right fit only on a run of its
// last ones. Between the two runs the cross-fade of two zeros is 0, which long quiet stretches
// (silence) are filled with without evaluating anything.
template <bool wide, int fixedStride>
void crossFade(const PaddedChannel<wide, fixedStride>& channel, std::int64_t first,
               std::int64_t length, const Continuation& left, const Continuation& right) {
    if (length == 1) {
        channel.put(first, left.valueAt(0));
        return;
    }
    if (length == 2) {
        // The commonest stretch in real sound: its weights are exactly 0 and 1.
        channel.put(first, left.valueAt(0));
        channel.put(first + 1, right.valueAt(1));
        return;
    }
    const double span = static_cast<double>(length - 1);
    const auto fade = [&](std::int64_t q, int leftValue, int rightValue) {
        const double weight = static_cast<double>(q) / span;
        double value = (1.0 - weight) * leftValue;
        value = value + weight * rightValue;
        channel.put(first + q, value);
    };
    std::int64_t q = 0;
    for (; q < length; ++q) {
        const int leftValue = left.valueAt(q);
        if (leftValue == 0) {
            break;
        }
        fade(q, leftValue, right.valueAt(q));
    }
    std::int64_t rightStart = length;
    for (; rightStart > q; --rightStart) {
        const int rightValue = right.valueAt(rightStart - 1);
        if (rightValue == 0) {
            break;
        }
        fade(rightStart - 1, 0, rightValue);
    }
    for (; q < rightStart; ++q) {
        channel.store(first + q, 0);
    }
}

// A lone quiet frame before a loud one becomes the middle of its neighbours.
template <bool wide, int fixedStride>
void fillBetweenNeighbours(const PaddedChannel<wide, fixedStride>& channel, std::int64_t frame) {
    const int before = channel.value(frame - 1);
    const int after = channel.value(frame + 1);
    channel.put(frame, before + (after - before) * 0.5);
}

// Rebuilds the quiet stretch starting at `first`; returns the frame after it, which is loud
// (or the range's end).
template <bool wide, int fixedStride>
std::int64_t rebuildStretch(const PaddedChannel<wide, fixedStride>& channel, std::int64_t first,
                            std::int8_t transition) {
    const Continuation left = leftContinuation(channel, first, transition);
    const std::int64_t after = nextLoud(channel, first);
    const Continuation right = rightContinuation(channel, after, after - first, transition);
    crossFade(channel, first, after - first, left, right);
    return after;
}

template <bool wide, int fixedStride>
void removeNoiseFrom(const PaddedChannel<wide, fixedStride>& channel, std::int8_t transition) {
    WorkMeter meter(channel.frames);
    std::int64_t counted = 0;
    std::int64_t frame = nextQuiet(channel, 0);
    while (frame < channel.frames) {
        if (!meter.advance(frame - counted)) {
            return;
        }
        counted = frame;
        if (!channel.quiet(channel.value(frame + 1))) {
            fillBetweenNeighbours(channel, frame);
            frame = nextQuiet(channel, frame + 1);
        } else {
            frame = nextQuiet(channel, rebuildStretch(channel, frame, transition) + 1);
        }
    }
}

template <bool wide, int fixedStride>
void removeNoiseWith(const ChannelRun& run, std::uint32_t threshold, std::int8_t transition) {
    removeNoiseFrom(PaddedChannel<wide, fixedStride>{run.first, run.stride, run.frames, threshold},
                    transition);
}

// The channel's samples lie one sample or one pair of samples apart: mono or stereo.
template <bool wide>
void removeNoiseAt(const ChannelRun& run, std::uint32_t threshold, std::int8_t transition) {
    constexpr int bytes = sampleBytes<wide>;
    if (run.stride == bytes) {
        removeNoiseWith<wide, bytes>(run, threshold, transition);
    } else if (run.stride == 2 * bytes) {
        removeNoiseWith<wide, 2 * bytes>(run, threshold, transition);
    } else {
        removeNoiseWith<wide, 0>(run, threshold, transition);
    }
}

}  // namespace

void removeNoise(const ChannelRun& channel, const EditOperation& operation) {
    const NoiseRemovalParams params = noiseRemovalParamsFrom(operation.params);
    if (params.threshold < 0) {
        return;  // no value lies within a negative threshold, so nothing is quiet
    }
    const auto threshold = static_cast<std::uint32_t>(std::min(params.threshold, 65536));
    if (channel.wide) {
        removeNoiseAt<true>(channel, threshold, params.transition);
    } else {
        removeNoiseAt<false>(channel, threshold, params.transition);
    }
}

}  // namespace tessarune
