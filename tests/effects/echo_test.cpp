/*
 * Checks the echo's arithmetic, its parameters and its behaviour on a document. Most sound tests
 * put plain sample values into an Interleaved buffer, let echoAt run the block effect over its
 * bytes in place, and read the values back. Small cases worked by hand fix the rules for decay,
 * truncation, clipping and odd gains, and random trials then compare the effect with directSum, a
 * slow but simple reference. The remaining tests cover the delay in frames, the packed parameter
 * block, the volume slider and a cancelled run.
 */
#include "effects/echo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "editing/edit_operation.h"
#include "effects/block_effect.h"
#include "platform/progress.h"
#include "support/app_test.h"
#include "support/interleaved_channels.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using testing::Interleaved;
using Values = std::vector<int>;
using Bytes = std::vector<std::uint8_t>;

// Runs the echo over every channel of the samples at that rate, in the steps of long work.
void echoAt(Interleaved& samples, const EchoParams& params, std::uint32_t rate) {
    const WavHeader header =
        testing::headerFor(static_cast<std::uint16_t>(samples.channels()),
                           samples.wide() ? 16 : 8, rate);
    // A reference, so the echo overwrites the buffer of the caller's samples, and that is where
    // the caller finds the result.
    std::vector<std::uint8_t>& bytes = samples.bytes();
    const std::unique_ptr<BlockEffect> effect = echoBlocks(
        header, toParameters(params), {}, static_cast<std::int64_t>(bytes.size() / header.blockAlign));
    // A failure here leaves only echoAt. The calling test goes on and compares samples that were
    // never echoed, so expect a second failure after this one.
    ASSERT_NE(effect, nullptr);
    runOnRange(*effect, bytes, header.blockAlign, Feeding::inSteps);
}

class EchoTest : public ::testing::Test {
  protected:
    // The channel after the echo, at 1000 Hz so that milliseconds are frames.
    static Values echoed(const Values& input, bool wide, const EchoParams& params) {
        // The outer braces make a list of channels with a single entry, so the buffer is mono.
        Interleaved samples(wide, {input});
        echoAt(samples, params, 1000);
        return samples.values(0);
    }
};

TEST_F(EchoTest, ImpulseRepeatsEveryDelayByDecayMode) {
    struct Case {
        const char* name;
        std::int8_t linearDecay;
        Values expected;
    };
    // Geometric decay multiplies the gain by v at each repeat: 500, 250, 125. Linear decay
    // subtracts v from it, and since the gain starts at v, it is 0 - and the echo over - after a
    // single repeat.
    const Case cases[] = {
        {"geometric", 0, {1000, 0, 0, 500, 0, 0, 250, 0, 0, 125}},
        {"linear", 1, {1000, 0, 0, 500, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Values impulse = {1000, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(echoed(impulse, true, {0.5f, 3, c.linearDecay}), c.expected);
    }
}

TEST_F(EchoTest, SumsAreTruncatedTowardZeroThenClamped) {
    struct Case {
        const char* name;
        bool wide;
        EchoParams params;
        Values input;
        Values expected;
    };
    // In the first row the second frame is -10 + 0.5 x -5 = -12.5, and dropping the fraction gives
    // -12, where rounding down would give -13. The last row does the same in linear mode: -1 +
    // 0.25 x -10 = -3.5 becomes -3. The 8-bit values are written as signed, from -128 to 127.
    const Case cases[] = {
        {"-12.5 gives -12", true, {0.5f, 1, 0}, {-5, -10}, {-5, -12}},
        {"12.5 gives 12", true, {0.5f, 1, 0}, {5, 10}, {5, 12}},
        {"full repeats clip high",
         true,
         {1.0f, 1, 0},
         {30000, 30000, 30000},
         {30000, 32767, 32767}},
        {"full repeats clip low", true, {1.0f, 1, 0}, {-30000, -30000}, {-30000, -32768}},
        {"8-bit clips high", false, {1.0f, 1, 0}, {100, 100}, {100, 127}},
        {"8-bit clips low", false, {1.0f, 1, 0}, {-100, -100}, {-100, -128}},
        {"linear clips too", true, {1.0f, 1, 1}, {30000, 30000}, {30000, 32767}},
        {"linear truncates", false, {0.25f, 2, 1}, {-10, 0, -1, 0}, {-10, 0, -3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(echoed(c.input, c.wide, c.params), c.expected);
    }
}

TEST_F(EchoTest, WithoutDelay) {
    struct Case {
        const char* name;
        bool wide;
        EchoParams params;
        Values input;
        Values expected;
    };
    // With no delay all repeats fall on the frame itself. Linear mode adds one of them, so 101 x
    // 1.5 = 151.5 gives 151. Geometric mode takes the sum of the series, x / (1 - v): a v of 0.75
    // multiplies by 4, turning 3 into 12 and 50 into 200, which clips to 127. At v = 1 the series
    // has no limit, so any sound goes to the end of the range on its own side and silence stays 0.
    const Case cases[] = {
        {"linear adds the frame itself at v", true, {0.5f, 0, 1}, {10, -10, 101}, {15, -15, 151}},
        {"linear with v = 0 changes nothing", true, {0.0f, 0, 1}, {10, -10}, {10, -10}},
        {"geometric takes the series' limit",
         true,
         {0.5f, 0, 0},
         {10, -10, 20000, 0},
         {20, -20, 32767, 0}},
        {"limit in 8 bits", false, {0.75f, 0, 0}, {3, -3, 50}, {12, -12, 127}},
        {"geometric with v = 1 saturates by sign",
         true,
         {1.0f, 0, 0},
         {5, -5, 0},
         {32767, -32768, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(echoed(c.input, c.wide, c.params), c.expected);
    }
}

TEST_F(EchoTest, GainsNoSliderGivesStayDefined) {
    struct Case {
        const char* name;
        float gain;
        Values input;
        Values expected;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    // The leading 0 matters: 0 times infinity is not a number, yet the 100 that follows must come
    // out unchanged. From the next frame on, the infinite repeat of 100 holds the output at the
    // limit.
    const Case cases[] = {
        {"not a number: no repeats",
         std::numeric_limits<float>::quiet_NaN(),
         {0, 100, -100, 0},
         {0, 100, -100, 0}},
        {"infinite, rising", infinity, {0, 100, 0, 0}, {0, 100, 32767, 32767}},
        {"infinite, falling", infinity, {0, -100, 0, 0}, {0, -100, -32768, -32768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(echoed(c.input, true, {c.gain, 1, 0}), c.expected);
    }
}

TEST_F(EchoTest, RangeNoLongerThanTheDelayIsUnchanged) {
    struct Case {
        const char* name;
        std::uint32_t rate;
        std::int32_t delayMs;
    };
    // Five frames delayed by five would first repeat at frame 5, just past the last one. In the
    // second row the delay is far more than 32 bits of frames, and a wrapped value could fall
    // inside the range.
    const Case cases[] = {
        {"delay equal to the range", 1000, 5},
        {"delay beyond 32 bits of frames", 44100, std::numeric_limits<std::int32_t>::max()},
    };
    for (const Case& c : cases) {
        for (std::int8_t linearDecay : {std::int8_t{0}, std::int8_t{1}}) {
            SCOPED_TRACE(c.name);
            const Values input = {100, -200, 300, -400, 500};
            Interleaved samples(true, {input});
            echoAt(samples, {1.0f, c.delayMs, linearDecay}, c.rate);
            EXPECT_EQ(samples.values(0), input);
        }
    }
}

TEST_F(EchoTest, StereoChannelEchoesOnlyItself) {
    // One frame of delay is two samples apart in interleaved stereo. A delay counted in samples
    // would carry the left impulse into the right channel, which has to stay silent until its own
    // -2000.
    Interleaved samples(true, {{1000, 0, 0, 0}, {0, 0, -2000, 0}});
    echoAt(samples, {0.5f, 1, 0}, 1000);
    EXPECT_EQ(samples.values(0), (Values{1000, 500, 250, 125}));
    EXPECT_EQ(samples.values(1), (Values{0, 0, -2000, -1000}));
}

// The effect as first written down: every frame from the last back sums its own repeats.
Values directSum(Values x, std::int64_t d, double v, bool linear, int lowest, int highest) {
    const std::int64_t n = static_cast<std::int64_t>(x.size());
    // Going backwards keeps every x[j] with j < k at its input value while results are written
    // into the same vector. Going forwards would echo frames that already hold echoes. Frames
    // before d have no repeat and are left as they are.
    for (std::int64_t k = n - 1; k >= d; --k) {
        double s = x[static_cast<std::size_t>(k)];
        double g = v;
        for (std::int64_t j = k - d; j >= 0; j -= d) {
            if (linear) {
                // The gain is v on the first pass and v - v = 0 on the second, so one repeat is
                // added and the loop ends even with d = 0. A v that is negative or 0 adds none.
                if (!(g > 0)) {
                    break;
                }
                s = s + g * x[static_cast<std::size_t>(j)];
                g = g - v;
            } else {
                s = s + g * x[static_cast<std::size_t>(j)];
                g = g * v;
            }
        }
        x[static_cast<std::size_t>(k)] = static_cast<int>(
            std::clamp<std::int64_t>(static_cast<std::int64_t>(s), lowest, highest));
    }
    return x;
}

TEST_F(EchoTest, MatchesTheDirectSumWithinOneStep) {
    // The fixed seed makes a failing trial number reproducible with the same standard library.
    std::mt19937 random(18);
    std::int64_t compared = 0;
    std::int64_t differing = 0;
    for (int trial = 0; trial < 400; ++trial) {
        // Any four trials in a row cover both sample widths in both decay modes.
        const bool wide = trial % 2 == 0;
        const bool linear = trial % 4 >= 2;
        const int lowest = wide ? -32768 : -128;
        const int highest = wide ? 32767 : 127;
        // Delays of 0 only in the linear mode: the direct geometric sum never ends there. Every
        // tenth trial has a delay of thousands of frames, more chains than are carried at once.
        const bool longDelay = trial % 10 == 9;
        // A short delay is 0 to 39 frames in linear mode and 1 to 40 in geometric mode.
        const std::int32_t delayMs =
            longDelay ? 4000 + static_cast<std::int32_t>(random() % 5000)
                      : static_cast<std::int32_t>(random() % 40) + (linear ? 0 : 1);
        // Long ranges run from one delay up to just under four, so a frame has at most three
        // repeats; a range of exactly one delay has none. Short ranges of 1 to 300 frames may end
        // before the first repeat.
        const std::int32_t frames =
            longDelay ? delayMs + static_cast<std::int32_t>(random() % (3 * delayMs))
                      : 1 + static_cast<std::int32_t>(random() % 300);
        // Slider steps, arbitrary gains that round in every repeat, and gains beyond the
        // slider's that a parameter block may still carry.
        float gain = 0.0f;
        switch (trial % 5) {
            case 0:
                // The modulus is one more than the slider's top, so that position 16384 can be
                // drawn.
                gain = repeatVolumeAtPosition(static_cast<int>(random() % 16385));
                break;
            case 3:
                gain = std::uniform_real_distribution<float>(1.0f, 2.0f)(random);
                break;
            case 4:
                gain = std::uniform_real_distribution<float>(-1.0f, 0.0f)(random);
                break;
            default:
                gain = std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
        }
        // Mono, or stereo with a different signal in each channel.
        const int channels = 1 + (trial / 3) % 2;
        std::vector<Values> inputs(static_cast<std::size_t>(channels),
                                   Values(static_cast<std::size_t>(frames)));
        for (Values& input : inputs) {
            for (int& value : input) {
                value = std::uniform_int_distribution<int>(lowest, highest)(random);
            }
        }
        Interleaved samples(wide, inputs);
        echoAt(samples, {gain, delayMs, static_cast<std::int8_t>(linear)}, 1000);
        for (int channel = 0; channel < channels; ++channel) {
            const Values& input = inputs[static_cast<std::size_t>(channel)];
            const Values expected = directSum(input, delayMs, gain, linear, lowest, highest);
            const Values actual = samples.values(channel);
            for (std::size_t i = 0; i < input.size(); ++i) {
                // Linear mode adds a single repeat and must match exactly. In geometric mode the
                // two ways of adding up many repeats may round differently, and when a sum lies
                // close to a whole number, truncation turns that into a difference of one step.
                ASSERT_LE(std::abs(actual[i] - expected[i]), linear ? 0 : 1)
                    << "trial " << trial << ", channel " << channel << ", frame " << i;
                differing += actual[i] != expected[i] ? 1 : 0;
            }
            compared += frames;
        }
    }
    // The counts go into the test report only. They show how often the allowed step is used and
    // fail nothing.
    RecordProperty("framesCompared", static_cast<int>(compared));
    RecordProperty("framesOneStepApart", static_cast<int>(differing));
}

class EchoOnADocument : public testing::AppTest {};

TEST_F(EchoOnADocument, RepeatsComeOnlyFromTheSelection) {
    // 8-bit mono at 1000 Hz, so that 2 ms are 2 frames. The 100 at frame 0 lies before the
    // selection and never echoes into it; the 50 at frame 3 echoes at frames 5 and 7.
    openWav("impulses.wav", 1, 8, 1000, {228, 128, 128, 178, 128, 128, 128, 128});
    selectFrames(1, 7);
    const ParameterBlock block = toParameters(EchoParams{0.5f, 2, 0});
    runEffect(documentTable.currentIndex, opEcho, block, block);
    // Silence is 128 in 8-bit samples, so 178 stands for 50. Its repeats are 25, stored as 153,
    // and 12.5, truncated to 12 and stored as 140. Frame 2 would hold 178 if the 100 before the
    // selection echoed into it.
    EXPECT_EQ(samplesOf(current()), (Bytes{228, 128, 128, 178, 128, 153, 128, 140}));
}

TEST(EchoDelay, FramesAreRateTimesMillisecondsTruncated) {
    struct Case {
        const char* name;
        std::uint32_t rate;
        std::int32_t delayMs;
        std::int64_t frames;
    };
    // 11025 x 100 / 1000 is 1102.5, and the half frame is dropped. In the last row even the
    // quotient needs more than 32 bits, so the multiplication has to be done in 64.
    const Case cases[] = {
        {"44100 Hz, 50 ms", 44100, 50, 2205},
        {"11025 Hz, 100 ms", 11025, 100, 1102},
        {"no delay", 44100, 0, 0},
        {"a negative delay counts as none", 44100, -5, 0},
        {"the product does not wrap", 44100, 2147483647, 94704028832},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(echoDelayFrames(c.rate, c.delayMs), c.frames);
    }
}

TEST(EchoParams, StartUpDefaultsComeBackOnReset) {
    // All three values differ from the defaults, so a field that the reset forgets shows up.
    echoParams = {0.125f, 900, 1};
    resetEchoParams();
    EXPECT_EQ(echoParams.repeatVolume, 0.5f);
    EXPECT_EQ(echoParams.delayMs, 50);
    EXPECT_EQ(echoParams.linearDecay, 0);
}

TEST(EchoParams, TravelPackedLittleEndianInOrder) {
    const EchoParams params{0.25f, 300, 1};
    const ParameterBlock block = toParameters(params);
    // 0.25f is 0x3E800000 and 300 is 0x012C, each with its lowest byte first. The decay flag
    // follows directly as the ninth byte, with no padding in between.
    const ParameterBlock expected = {0x00, 0x00, 0x80, 0x3E, 0x2C, 0x01, 0x00, 0x00, 0x01};
    EXPECT_EQ(block, expected);
    const EchoParams back = echoParamsFrom(block);
    EXPECT_EQ(back.repeatVolume, params.repeatVolume);
    EXPECT_EQ(back.delayMs, params.delayMs);
    EXPECT_EQ(back.linearDecay, params.linearDecay);
}

TEST(EchoDialog, RepeatVolumeSlider) {
    struct Case {
        const char* name;
        int position;
        float volume;
    };
    // The volume is the position divided by 16384. These volumes are exact in a float, so both
    // directions can be compared for equality.
    const Case cases[] = {
        {"bottom", 0, 0.0f},
        {"one step", 2048, 0.125f},
        {"default", 8192, 0.5f},
        {"top", 16384, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(repeatVolumeAtPosition(c.position), c.volume);
        EXPECT_EQ(repeatVolumePosition(c.volume), c.position);
    }
    // Positions and volumes beyond the slider's ends are held at the nearest end.
    EXPECT_EQ(repeatVolumeAtPosition(-2048), 0.0f);
    EXPECT_EQ(repeatVolumeAtPosition(18432), 1.0f);
    EXPECT_EQ(repeatVolumePosition(0.3f), 4915);  // 4915.2, truncated
    EXPECT_EQ(repeatVolumePosition(2.0f), 16384);
}

// Cancelled at its first step, after 65536 frames, a run leaves the rest of the range alone.
TEST_F(EchoTest, ACancelledRunStopsAtItsNextStep) {
    testing::HeadlessPlatform platform;
    platform.install();
    platform.clockStepMs = 1000;
    platform.cancelAtUpdate = 1;
    const struct {
        const char* name;
        EchoParams params;
    } cases[] = {
        {"geometric", {0.5f, 50, 0}},
        {"linear", {0.5f, 50, 1}},
        {"without delay", {0.5f, 0, 0}},
    };
    // Long enough for several steps of 65536 frames, and constant, so that a repeat changes any
    // frame it reaches.
    const Values input(300000, 1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to exist before the echo runs, as it is the work that gets cancelled, and a new one
        // is made for each case.
        const LongWork work("Echo");
        const Values output = echoed(input, true, c.params);
        EXPECT_TRUE(work.cancelled());
        // Frame 100 lies in the first step and past the 50-frame delay, so it has been echoed:
        // 1000 + 500 + 250 = 1750 in the geometric case. Frame 100000 lies in the second step, so
        // a run that went one step too far would be noticed.
        EXPECT_NE(output[100], input[100]);
        EXPECT_TRUE(std::equal(output.begin() + 100000, output.end(), input.begin() + 100000));
    }
}

}  // namespace
}  // namespace tessarune
