/*
 * Checks removeNoise against results worked out by hand and against directRemoval, a plain
 * frame-by-frame form of the same rule. Value lists go into an Interleaved buffer, the removal
 * rewrites one channel of it in place, and the values read back are compared. The fixed cases
 * share expectRemoval; the random channels, mono and stereo in both widths, take the direct form
 * as their reference. The last tests cover runEffect on an open document, the parameters and their
 * defaults, and a cancelled run.
 */
#include "effects/noise_removal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "editing/edit_operation.h"
#include "formats/parabola.h"
#include "platform/progress.h"
#include "support/app_test.h"
#include "support/interleaved_channels.h"

namespace tessarune {
namespace {

using testing::Interleaved;
using Values = std::vector<int>;

// The same block goes into params and params2, so a result cannot depend on which of the two is
// read.
EditOperation operationWith(const NoiseRemovalParams& params, std::int32_t frames) {
    EditOperation operation;
    operation.opcode = opNoiseRemoval;
    operation.count = frames;
    operation.params = toParameters(params);
    operation.params2 = operation.params;
    return operation;
}

Values afterRemoval(const Values& input, bool wide, const NoiseRemovalParams& params) {
    Interleaved samples(wide, {input});
    const ChannelRun run = samples.channel(0);
    removeNoise(run, operationWith(params, run.frames));
    return samples.values(0);
}

struct Case {
    const char* name;
    bool wide;
    NoiseRemovalParams params;
    Values input;
    Values expected;
};

void expectRemoval(const Case& c) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(afterRemoval(c.input, c.wide, c.params), c.expected);
}

// In the linear case the left side continues 800, 600 as 400, 200, 0, 0, since it may not cross
// zero. The right side follows the line through 700 and 900 backwards and gives 0, 100, 300, 500.
// Its weight grows from 0 to 1 by thirds: the second frame is 200 * 2/3 + 100 * 1/3 = 166.67, cut
// to 166.
TEST(NoiseRemoval, StretchIsCrossFadedByTransition) {
    // Frames 3 to 6 are quiet.
    const Values input = {1000, 800, 600, 100, 50, -30, 20, 700, 900, 1000};
    // In the parabolic case 1000, 800, 600 lie on a straight line, so the left side falls back to
    // the line. On the right 700, 900, 1000 bend downward and the parabola stays: back from 700 it
    // gives 400, 0, and then negative values that count as 0. The second frame is therefore 133,
    // two thirds of 200.
    const Case cases[] = {
        {"parabolic",
         true,
         {parabolicTransition, 256},
         input,
         {1000, 800, 600, 400, 133, 0, 400, 700, 900, 1000}},
        {"linear",
         true,
         {linearTransition, 256},
         input,
         {1000, 800, 600, 400, 166, 200, 500, 700, 900, 1000}},
        {"none", true, {noTransition, 256}, input, {1000, 800, 600, 0, 0, 0, 0, 700, 900, 1000}},
        {"an unknown transition counts as none",
         true,
         {7, 256},
         input,
         {1000, 800, 600, 0, 0, 0, 0, 700, 900, 1000}},
        {"parabolas that do not bend toward zero give way to lines",
         true,
         {parabolicTransition, 256},
         {1000, 800, 600, 100, 50, -30, 20, 700, 900, 1100},
         {1000, 800, 600, 400, 166, 200, 500, 700, 900, 1100}},
    };
    for (const Case& c : cases) {
        expectRemoval(c);
    }
}

TEST(NoiseRemoval, LoneQuietFrameTakesTheMiddleOfItsNeighbours) {
    // Loud means strictly beyond the threshold on either side. At -5 even 0 is beyond it, so
    // nothing is touched; at 0 the 5 is loud and stays, while the zero at frame 1 becomes 100.
    const Case cases[] = {
        {"rising",
         true,
         {linearTransition, 256},
         {500, 400, 100, 600, 700},
         {500, 400, 500, 600, 700}},
        {"crossing zero",
         true,
         {linearTransition, 256},
         {500, 400, 100, -600, -700},
         {500, 400, -100, -600, -700}},
        {"nothing is quiet below a negative threshold",
         true,
         {linearTransition, -5},
         {100, 0, 100, 0, 0},
         {100, 0, 100, 0, 0}},
        {"only exact zeros are quiet at threshold 0",
         true,
         {linearTransition, 0},
         {100, 0, 100, 5, 100},
         {100, 100, 100, 5, 100}},
    };
    for (const Case& c : cases) {
        expectRemoval(c);
    }
}

// Frames outside the range read as 0. Such a 0 follows the final 100 and is quiet at threshold
// 256, so the last frame is a stretch of its own and is not averaged with a neighbour.
TEST(NoiseRemoval, StretchesAtTheEdgesOfTheRange) {
    // A quiet last frame after a loud one is a stretch of one frame: it takes the left fit.
    const Values endsQuiet = {900, 800, 600, 100};
    const Case cases[] = {
        {"one-frame stretch, parabolic",
         true,
         {parabolicTransition, 256},
         endsQuiet,
         {900, 800, 600, 300}},
        {"one-frame stretch, linear",
         true,
         {linearTransition, 256},
         endsQuiet,
         {900, 800, 600, 400}},
        {"one-frame stretch, none", true, {noTransition, 256}, endsQuiet, {900, 800, 600, 0}},
        {"one-frame range", true, {linearTransition, 256}, {5}, {0}},
        {"an entirely quiet range becomes silence",
         true,
         {parabolicTransition, 256},
         {3, -2, 1, 0},
         {0, 0, 0, 0}},
        {"a stretch at the start grows out of silence",
         true,
         {linearTransition, 256},
         {10, -10, 500, 700, 900},
         {0, 300, 500, 700, 900}},
    };
    for (const Case& c : cases) {
        expectRemoval(c);
    }
}

// The channel is rebuilt from front to back in one buffer, so a later stretch takes its left
// neighbours from finished frames. Reading them from an untouched copy would give other values
// here.
TEST(NoiseRemoval, ContextSeesFramesAlreadyRebuilt) {
    const Case cases[] = {
        // Frame 1 becomes 700 first, so the stretch at 3 continues 700, 400 downward instead of
        // replacing the original 100, 400 by a descent to zero.
        {"repaired lone frame",
         true,
         {linearTransition, 256},
         {1000, 100, 400, 50, 50, 1000, 1000},
         {1000, 700, 400, 100, 0, 1000, 1000}},
        {"8-bit",
         false,
         {linearTransition, 1},
         {60, 40, 20, 1, 0, -1, 30, 50, 60},
         {60, 40, 20, 0, 0, 10, 30, 50, 60}},
    };
    for (const Case& c : cases) {
        expectRemoval(c);
    }
}

// The channels share one interleaved buffer, so each pass is followed by a check that the other
// channel kept its values.
TEST(NoiseRemoval, EachStereoChannelIsGatedOnItsOwn) {
    const Values left = {1000, 800, 600, 100, 50, -30, 20, 700, 900, 1000};
    const Values right = {-20, 30, 0, 0, 40, 0, 0, -10, 0, 0};
    const Values leftAfter = {1000, 800, 600, 400, 166, 200, 500, 700, 900, 1000};
    Interleaved samples(true, {left, right});
    const EditOperation operation = operationWith({linearTransition, 256}, 10);
    removeNoise(samples.channel(0), operation);
    EXPECT_EQ(samples.values(0), leftAfter);
    EXPECT_EQ(samples.values(1), right);
    removeNoise(samples.channel(1), operation);
    EXPECT_EQ(samples.values(1), Values(10, 0));
    EXPECT_EQ(samples.values(0), leftAfter);
}

// The effect as first written down, frame by frame on the channel's values.
Values directRemoval(Values x, int threshold, std::int8_t transition, int lowest, int highest) {
    const auto n = static_cast<std::int64_t>(x.size());
    const auto at = [&](std::int64_t i) {
        return i < 0 || i >= n ? 0 : x[static_cast<std::size_t>(i)];
    };
    const auto loud = [&](int value) { return value > threshold || value < -threshold; };
    const auto channelValue = [&](double value) {
        return static_cast<int>(
            std::clamp<std::int64_t>(static_cast<std::int64_t>(value), lowest, highest));
    };
    // A curve that has crossed zero, seen from its edge frame, counts as silence: with an edge of
    // 600 the value -200 gives 0.
    const auto sided = [](int value, int edge) {
        return (value > 0 && !(edge > 0)) || (value <= 0 && edge > 0) ? 0 : value;
    };
    std::int64_t f = 0;
    while (f < n) {
        if (loud(at(f))) {
            f += 1;
            continue;
        }
        if (loud(at(f + 1))) {
            x[static_cast<std::size_t>(f)] =
                channelValue(at(f - 1) + (at(f + 1) - at(f - 1)) * 0.5);
            f += 1;
            continue;
        }
        int o = at(f - 3);
        int t = at(f - 2);
        const int u = at(f - 1);
        // When t does not lie further out than u, a curve through them would not fall toward zero.
        // The points become 3u, 2u, u, which reach zero in the next frame: u = 400 with t = 100
        // gives 1200, 800, 400.
        if ((u > 0 && t <= u) || (u < 0 && t >= u)) {
            t = 2 * u;
            o = 3 * u;
        }
        Parabola left;
        // Position of frame f on the left curve. Three parabola points occupy 0, 1 and 2, so f
        // stands at 3; two line points occupy 0 and 1, so it stands at 2.
        double leftZero = 2.0;
        if (transition == 0) {
            left.fitPoints(0, o, 1, t, 2, u);
            leftZero = 3.0;
        }
        // A parabola is kept if it bends toward zero from its edge. Switching to the line must
        // also move leftZero back to 2, or the left side would be one frame off.
        if (transition == 0 && !(u > 0 ? left.a < 0 : left.a >= 0)) {
            left.fitLine(t, u);
            leftZero = 2.0;
        } else if (transition == 1) {
            left.fitLine(t, u);
        }
        std::int64_t j = 0;
        // The bound on n is needed because at() answers 0 past the end, which would count as quiet
        // for ever at a threshold of 0 or more.
        while (f + j < n && !loud(at(f + j))) {
            ++j;
        }
        const std::int64_t i = f + j;
        const int v = at(i);
        int w = at(i + 1);
        int z = at(i + 2);
        // Mirrors the left side. The right curve has v at position 0, so the stretch is read at -j
        // to -1 and needs no shift of its own.
        if ((v > 0 && w <= v) || (v < 0 && w >= v)) {
            w = 2 * v;
            z = 3 * v;
        }
        Parabola right;
        if (transition == 0) {
            right.fitPoints(0, v, 1, w, 2, z);
        }
        // With a transition other than 0 and 1 no curve is fitted on either side, and an unfitted
        // Parabola has to evaluate to 0 for the stretch to become silence.
        if ((transition == 0 && !(v > 0 ? right.a < 0 : right.a >= 0)) || transition == 1) {
            right.fitLine(v, w);
        }
        // For j = 4 the weights r are 0, 1/3, 2/3 and 1. One frame alone would divide by zero, so
        // r stays 0 and the left side decides.
        for (std::int64_t q = 0; q < j; ++q) {
            const double r = j > 1 ? static_cast<double>(q) / static_cast<double>(j - 1) : 0.0;
            const int l = sided(left.evaluate(static_cast<double>(q) + leftZero), u);
            const int rr = sided(right.evaluate(static_cast<double>(q - j)), v);
            x[static_cast<std::size_t>(f + q)] = channelValue((1 - r) * l + r * rr);
        }
        f = i + 1;
    }
    return x;
}

TEST(NoiseRemoval, MatchesTheDirectFormOnRandomChannels) {
    std::mt19937 random(24);
    const int thresholds[] = {0, 1, 5, 100, 256, 2000, 100000};
    // Width, transition and channel count follow from the trial modulo 12 and the threshold from
    // it modulo 7, so 84 trials in a row hold each combination once.
    for (int trial = 0; trial < 600; ++trial) {
        const bool wide = trial % 2 == 0;
        const int lowest = wide ? -32768 : -128;
        const int highest = wide ? 32767 : 127;
        // In 8 bits the thresholds become 0, 0, 0, 6, 16, 125 and 6250. The last lies beyond the
        // range, as 100000 does in 16 bits, so whole channels are quiet.
        const int threshold = thresholds[trial % 7] / (wide ? 1 : 16);
        const auto transition = static_cast<std::int8_t>((trial / 2) % 3);
        // Loud bursts between quiet stretches of up to 60 frames, some ending the range; mono,
        // or stereo with a different signal in each channel.
        const auto frames = static_cast<std::size_t>(1 + random() % 250);
        const int channels = 1 + (trial / 6) % 2;
        std::vector<Values> inputs(static_cast<std::size_t>(channels));
        for (Values& input : inputs) {
            while (input.size() < frames) {
                const bool quiet = random() % 2 == 0;
                const int length = 1 + static_cast<int>(random() % (quiet ? 60 : 8));
                const int limit = std::min(threshold, highest);
                for (int k = 0; k < length && input.size() < frames; ++k) {
                    input.push_back(
                        quiet ? std::uniform_int_distribution<int>(-limit, limit)(random)
                              : std::uniform_int_distribution<int>(lowest, highest)(random));
                }
            }
        }
        Interleaved samples(wide, inputs);
        const EditOperation operation =
            operationWith({transition, threshold}, static_cast<std::int32_t>(frames));
        for (int channel = 0; channel < channels; ++channel) {
            removeNoise(samples.channel(channel), operation);
        }
        for (int channel = 0; channel < channels; ++channel) {
            SCOPED_TRACE(::testing::Message() << "trial " << trial << ", channel " << channel);
            EXPECT_EQ(samples.values(channel),
                      directRemoval(inputs[static_cast<std::size_t>(channel)], threshold,
                                    transition, lowest, highest));
        }
    }
}

class NoiseRemovalOnADocument : public testing::AppTest {};

// With nothing selected the effect has to cover all ten frames. The right channel's one quiet
// frame, 100 between 400 and 600, becomes 500.
TEST_F(NoiseRemovalOnADocument, WithoutASelectionBothChannelsOfTheWholeDocument) {
    const Values left = {1000, 800, 600, 100, 50, -30, 20, 700, 900, 1000};
    const Values right = {500, 400, 100, 600, 700, 700, 700, 700, 700, 700};
    openWav("noisy.wav", 2, 16, 22050, Interleaved(true, {left, right}).bytes());
    selectFrames(0, 0);
    const ParameterBlock block = toParameters(NoiseRemovalParams{linearTransition, 256});
    runEffect(documentTable.currentIndex, opNoiseRemoval, block, block);
    EXPECT_EQ(samplesOf(current()),
              Interleaved(true, {{1000, 800, 600, 400, 166, 200, 500, 700, 900, 1000},
                                 {500, 400, 500, 600, 700, 700, 700, 700, 700, 700}})
                  .bytes());
}

TEST(NoiseRemovalParams, StartUpDefaultsComeBackOnReset) {
    noiseRemovalParams = {noTransition, 4000};
    resetNoiseRemovalParams();
    EXPECT_EQ(noiseRemovalParams.transition, parabolicTransition);
    EXPECT_EQ(noiseRemovalParams.threshold, 1);
}

// The transition takes byte 0 and the threshold bytes 1 to 4, without padding. Four different
// bytes in the threshold make a wrong order visible.
TEST(NoiseRemovalParams, TravelPackedLittleEndianInOrder) {
    const NoiseRemovalParams params{linearTransition, 0x01020304};
    const ParameterBlock block = toParameters(params);
    const ParameterBlock expected = {0x01, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(block, expected);
    const NoiseRemovalParams back = noiseRemovalParamsFrom(block);
    EXPECT_EQ(back.transition, params.transition);
    EXPECT_EQ(back.threshold, params.threshold);
}

TEST(NoiseRemovalDialog, ThresholdOfferedByBitDepth) {
    EXPECT_EQ(defaultNoiseThreshold(8), 1);
    EXPECT_EQ(defaultNoiseThreshold(16), 256);
}

// Cancelled at its first step, after 65536 frames, a run leaves the rest of the channel alone.
TEST(NoiseRemoval, ACancelledRunStopsAtItsNextStep) {
    testing::HeadlessPlatform platform;
    platform.install();
    platform.clockStepMs = 1000;
    platform.cancelAtUpdate = 1;
    // Loud frames with a lone quiet one every tenth, each rebuilt from its neighbours.
    Values input(300000, 1000);
    for (std::size_t i = 5; i < input.size(); i += 10) {
        input[i] = 0;
    }
    const LongWork work("Noise Removal");
    const Values output = afterRemoval(input, true, {parabolicTransition, 256});
    EXPECT_TRUE(work.cancelled());
    EXPECT_EQ(output[5], 1000);
    // The check starts well past the first step's 65536 frames; there the zeros must still stand,
    // where a finished run would have put 1000.
    EXPECT_TRUE(std::equal(output.begin() + 100000, output.end(), input.begin() + 100000));
}

}  // namespace
}  // namespace tessarune
