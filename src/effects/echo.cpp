#include "effects/echo.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "document/document_table.h"
#include "effects/echo_sums.h"
#include "effects/parameter_block.h"
#include "effects/volume_params.h"
#include "formats/sample_access.h"
#include "platform/progress.h"

namespace tessarune {

static_assert(echoParamsBytes <= std::tuple_size_v<ParameterBlock>);

EchoParams echoParams = startupEchoParams;

void resetEchoParams() {
    echoParams = startupEchoParams;
}

ParameterBlock toParameters(const EchoParams& params) {
    return ParameterWriter()
        .float32(params.repeatVolume)
        .int32(params.delayMs)
        .int8(params.linearDecay)
        .block();
}

EchoParams echoParamsFrom(const ParameterBlock& block) {
    ParameterReader reader(block);
    EchoParams params{};
    params.repeatVolume = reader.float32();
    params.delayMs = reader.int32();
    params.linearDecay = reader.int8();
    return params;
}

// The same linear slider as the fade dialog's.
int repeatVolumePosition(float repeatVolume) {
    return fadeSliderPosition(repeatVolume);
}

float repeatVolumeAtPosition(int position) {
    return fadeVolumeAtPosition(position);
}

std::int64_t echoDelayFrames(std::uint32_t sampleRate, std::int32_t delayMs) {
    const std::int64_t product = std::int64_t{sampleRate} * std::max(delayMs, 0);
    return static_cast<std::int64_t>(static_cast<double>(product) * 0.001);
}

namespace {

// Frames are handled in blocks whose running sums and results live in small arrays, so that
// the loops over them vectorise.
constexpr std::int64_t blockFrames = 4096;
using Block = std::array<int, blockFrames>;
using Sums = std::array<double, blockFrames>;

// One channel of the range; a stride known at compile time lets the copies load and store
// whole vectors, 0 stands for one known only at run time.
template <bool wide, int fixedStride>
struct Channel {
    std::uint8_t* first;
    std::int64_t runStride;
    std::int64_t frames;

    // A stereo channel is copied in whole pairs, several to an instruction.
    static constexpr bool paired =
        samplePairsArePlainAccesses && fixedStride == 2 * sampleBytes<wide>;

    std::int64_t stride() const { return fixedStride != 0 ? fixedStride : runStride; }

    // How many of the frames from `frame` on may be read as pairs: the pair of the range's
    // last frame reaches beyond the range when this is the second channel.
    std::int64_t pairedFrames(std::int64_t frame, std::int64_t count) const {
        return paired ? std::clamp<std::int64_t>(frames - 1 - frame, 0, count) : 0;
    }

    void read(std::int64_t frame, std::int64_t count, Block& values) const {
        const std::int64_t step = stride();
        const std::uint8_t* sample = first + frame * step;
        const std::int64_t whole = pairedFrames(frame, count);
        for (std::int64_t i = 0; i < whole; ++i) {
            values[static_cast<std::size_t>(i)] =
                firstSampleOf<wide>(loadSamplePair<wide>(sample + i * step));
        }
        for (std::int64_t i = whole; i < count; ++i) {
            values[static_cast<std::size_t>(i)] = loadSample<wide>(sample + i * step);
        }
    }

    // Replaces each value x of the frames by rule(i, x), i counting from 0 at `frame`.
    template <class Rule>
    void update(std::int64_t frame, std::int64_t count, Rule rule) const {
        const std::int64_t step = stride();
        std::uint8_t* sample = first + frame * step;
        const std::int64_t whole = pairedFrames(frame, count);
        for (std::int64_t i = 0; i < whole; ++i) {
            const SamplePair<wide> pair = loadSamplePair<wide>(sample + i * step);
            const int value = rule(static_cast<std::size_t>(i), firstSampleOf<wide>(pair));
            storeSamplePair<wide>(sample + i * step, withFirstSample<wide>(pair, value));
        }
        for (std::int64_t i = whole; i < count; ++i) {
            std::uint8_t* at = sample + i * step;
            storeSample<wide>(at, rule(static_cast<std::size_t>(i), loadSample<wide>(at)));
        }
    }

    // The other half of each pair is written back as it was read.
    void write(std::int64_t frame, std::int64_t count, const Block& values) const {
        update(frame, count, [&values](std::size_t i, int) { return values[i]; });
    }
};

// The range spans a power of two, so a value lies inside it exactly when its offset from the
// lowest value has no bit beyond the span's.
template <bool wide>
constexpr unsigned offsetInRange(int value) {
    return static_cast<unsigned>(value - lowestSample<wide>);
}
template <bool wide>
constexpr bool offsetsInRange(unsigned offsets) {
    return (offsets & ~static_cast<unsigned>(highestSample<wide> - lowestSample<wide>)) == 0;
}

template <bool wide>
void saturate(Block& values, std::int64_t count) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        values[i] = std::clamp(values[i], lowestSample<wide>, highestSample<wide>);
    }
}

// Whether every value lies strictly inside the range, so that the sums behind them did too.
template <bool wide>
bool strictlyInside(const Block& values, std::int64_t count) {
    constexpr auto innerSpan = static_cast<unsigned>(highestSample<wide> - lowestSample<wide> - 2);
    std::int64_t inside = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        inside += static_cast<unsigned>(values[i] - lowestSample<wide> - 1) <= innerSpan ? 1 : 0;
    }
    return inside == count;
}

// Replaces each value x of the frames by sum(i, x) truncated and saturated, keeping the
// results; true when no sum lay beyond the range (give or take one step). Saturating each
// double costs more than the rest of the arithmetic, so sums known to be `small` (within an
// int) are truncated and written as they are, and only the rare block that reaches beyond the
// range is saturated and written again.
template <bool wide, int fixedStride, class Sum>
bool writeSums(const Channel<wide, fixedStride>& channel, std::int64_t frame, std::int64_t count,
               bool small, Block& results, Sum sum) {
    if (!small) {
        channel.update(frame, count, [&](std::size_t i, int value) {
            results[i] = toChannelValue<wide>(sum(i, value));
            return results[i];
        });
        return strictlyInside<wide>(results, count);
    }
    // The offsets of all results ORed together tell whether any lay outside the range.
    unsigned offsets = 0;
    channel.update(frame, count, [&](std::size_t i, int value) {
        results[i] = static_cast<int>(sum(i, value));
        offsets |= offsetInRange<wide>(results[i]);
        return results[i];
    });
    if (offsetsInRange<wide>(offsets)) {
        return true;
    }
    saturate<wide>(results, count);
    channel.write(frame, count, results);
    return false;
}

// Frame k becomes x[k] + v * S[k - d], where S is the untruncated sum of the frame d earlier:
// the whole geometric series in one multiply-add per frame. The frames k, k + d, k + 2d ...
// form one chain; a block of neighbouring chains is carried at a time, row by row, so that
// their running sums stay in a small array and each row is read in order.
template <bool wide, int fixedStride>
void echoGeometric(const Channel<wide, fixedStride>& channel, std::int64_t delay, double gain) {
    // With |v| <= 1 and every carried sum within the channel's range, the next sums are far
    // too small to overflow an int.
    const bool boundedGain = std::abs(gain) <= 1.0;
    Block values;
    Sums carry;
    WorkMeter meter(channel.frames);
    for (std::int64_t chain = 0; chain < delay; chain += blockFrames) {
        const std::int64_t width = std::min(blockFrames, delay - chain);
        channel.read(chain, width, values);
        for (std::size_t i = 0; i < static_cast<std::size_t>(width); ++i) {
            carry[i] = values[i];
        }
        bool carriesInside = boundedGain;
        for (std::int64_t row = chain + delay; row < channel.frames; row += delay) {
            const std::int64_t count = std::min(width, channel.frames - row);
            carriesInside = writeSums(channel, row, count, carriesInside, values,
                                      [&](std::size_t i, int value) {
                                          double sum = gain * carry[i];
                                          sum = sum + value;
                                          carry[i] = sum;
                                          return sum;
                                      }) &&
                            boundedGain;
            if (!meter.advance(count)) {
                return;
            }
        }
    }
}

// Without a delay the series never ends: each frame takes its limit, x * 1 / (1 - v), or for
// v >= 1 the limit of its sign.
template <bool wide, int fixedStride>
void echoWithoutDelay(const Channel<wide, fixedStride>& channel, double gain) {
    Block results;
    WorkMeter meter(channel.frames);
    for (std::int64_t frame = 0; frame < channel.frames && meter.advance(blockFrames);
         frame += blockFrames) {
        const std::int64_t count = std::min(blockFrames, channel.frames - frame);
        if (gain >= 1.0) {
            writeSums(channel, frame, count, true, results,
                      [](std::size_t, int value) { return endlessRepeatsOf<wide>(value); });
        } else {
            const double factor = 1.0 / (1.0 - gain);
            // At most 2^14 times a channel value cannot overflow an int.
            writeSums(channel, frame, count, factor <= 16384.0, results,
                      [factor](std::size_t, int value) { return value * factor; });
        }
    }
}

// The second linear repeat would have gain v - v = 0, so there is exactly one, at gain v: each
// frame adds the frame d earlier as it was before the echo. The frames run in chains as in the
// geometric mode, each row keeping the previous row's original values.
template <bool wide, int fixedStride>
void echoLinear(const Channel<wide, fixedStride>& channel, std::int64_t delay, double gain) {
    if (!(gain > 0.0)) {
        return;
    }
    // Two channel values at gain <= 1 cannot overflow an int.
    const bool small = gain <= 1.0;
    Block first;
    Block second;
    Block results;
    WorkMeter meter(channel.frames);
    if (delay == 0) {
        for (std::int64_t frame = 0; frame < channel.frames && meter.advance(blockFrames);
             frame += blockFrames) {
            const std::int64_t count = std::min(blockFrames, channel.frames - frame);
            writeSums(channel, frame, count, small, results,
                      [&](std::size_t, int value) { return value + gain * value; });
        }
        return;
    }
    for (std::int64_t chain = 0; chain < delay; chain += blockFrames) {
        const std::int64_t width = std::min(blockFrames, delay - chain);
        Block* earlier = &first;
        Block* originals = &second;
        channel.read(chain, width, *earlier);
        for (std::int64_t row = chain + delay; row < channel.frames; row += delay) {
            const std::int64_t count = std::min(width, channel.frames - row);
            writeSums(channel, row, count, small, results, [&](std::size_t i, int value) {
                (*originals)[i] = value;
                return value + gain * (*earlier)[i];
            });
            std::swap(earlier, originals);
            if (!meter.advance(count)) {
                return;
            }
        }
    }
}

template <bool wide, int fixedStride>
void echoChannelWith(const ChannelRun& run, std::int64_t delay, double gain, bool linear) {
    const Channel<wide, fixedStride> channel{run.first, run.stride, run.frames};
    if (linear) {
        echoLinear(channel, delay, gain);
    } else if (delay == 0) {
        echoWithoutDelay(channel, gain);
    } else {
        echoGeometric(channel, delay, gain);
    }
}

// The channel's samples lie one sample or one pair of samples apart: mono or stereo.
template <bool wide>
void echoChannel(const ChannelRun& run, std::int64_t delay, double gain, bool linear) {
    constexpr int bytes = sampleBytes<wide>;
    if (run.stride == bytes) {
        echoChannelWith<wide, bytes>(run, delay, gain, linear);
    } else if (run.stride == 2 * bytes) {
        echoChannelWith<wide, 2 * bytes>(run, delay, gain, linear);
    } else {
        echoChannelWith<wide, 0>(run, delay, gain, linear);
    }
}

}  // namespace

void echo(const ChannelRun& channel, const EditOperation& operation) {
    const EchoParams params = echoParamsFrom(operation.params);
    const std::uint32_t rate =
        documentTable.headers[static_cast<std::size_t>(operation.doc)].sampleRate;
    const std::int64_t delay = echoDelayFrames(rate, params.delayMs);
    if (delay >= channel.frames) {
        return;
    }
    const double gain = finiteGain(params.repeatVolume);
    const bool linear = params.linearDecay != 0;
    if (channel.wide) {
        echoChannel<true>(channel, delay, gain, linear);
    } else {
        echoChannel<false>(channel, delay, gain, linear);
    }
}

}  // namespace tessarune
