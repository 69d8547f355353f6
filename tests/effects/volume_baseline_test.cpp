/*
 * Checks the loudness settings and the baseline effect from the inside out. The first tests cover
 * the records, their packed form and the arithmetic between typed text, slider positions and
 * factors. The baseline is then tested in layers: baselineFromCandidates decides among given
 * numbers, automaticBaseline collects those numbers from a channel, and adjustBaseline subtracts
 * the result, or the typed value, in place. The last test takes the same road through the editor
 * and back with Undo. The settings are shared globals, so the test that changes them also ends
 * with them reset.
 */
#include "effects/volume_baseline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "document/command_ids.h"
#include "editing/edit_operation.h"
#include "effects/volume_params.h"
#include "support/app_test.h"
#include "support/interleaved_channels.h"

namespace tessarune {
namespace {

using testing::Interleaved;

// The document and range keep their defaults, because adjustBaseline is handed its samples as a
// ChannelRun and needs no more than the parameters from the operation.
EditOperation baselineOperation(const BaselineParams& params) {
    EditOperation operation;
    operation.opcode = opVolumeBaseline;
    operation.params = toParameters(params);
    operation.params2 = operation.params;
    return operation;
}

constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();

// Every field is first set to something other than its default, so a field that a reset forgot
// would show.
TEST(LoudnessRecords, StartWithTheirDefaultsAndResetToThem) {
    volumeParams = {3.0f, 1};
    fadeParams = {0.0f, 0.0f};
    baselineParams = {1, 77};
    resetVolumeAndFadeParams();
    resetBaselineParams();
    EXPECT_EQ(volumeParams.factor, 1.0f);
    EXPECT_EQ(volumeParams.smartFix, 0);
    EXPECT_EQ(fadeParams.startVolume, 1.0f);
    EXPECT_EQ(fadeParams.endVolume, 0.5f);
    EXPECT_EQ(baselineParams.useExactValue, 0);
    EXPECT_EQ(baselineParams.baselineValue, 0);
}

// Fields follow one another without padding, low byte first. 2.0f is 0x40000000, so its 0x40 comes
// fourth, with the flag right behind it. In the baseline block the flag takes one byte and the
// 32-bit value starts at byte 1, unaligned.
TEST(LoudnessRecords, TravelPackedLittleEndianAndComeBackUnchanged) {
    const ParameterBlock volume = toParameters(VolumeParams{2.0f, 1});
    EXPECT_EQ(volume, (ParameterBlock{0, 0, 0, 0x40, 1}));
    EXPECT_EQ(volumeParamsFrom(volume).factor, 2.0f);
    EXPECT_EQ(volumeParamsFrom(volume).smartFix, 1);

    const ParameterBlock fade = toParameters(FadeParams{0.25f, 1.0f});
    EXPECT_EQ(fade, (ParameterBlock{0, 0, 0x80, 0x3E, 0, 0, 0x80, 0x3F}));
    EXPECT_EQ(fadeParamsFrom(fade).startVolume, 0.25f);
    EXPECT_EQ(fadeParamsFrom(fade).endVolume, 1.0f);

    const ParameterBlock baseline = toParameters(BaselineParams{1, 0x01020304});
    EXPECT_EQ(baseline, (ParameterBlock{1, 4, 3, 2, 1}));
    EXPECT_EQ(baselineParamsFrom(baseline).useExactValue, 1);
    EXPECT_EQ(baselineParamsFrom(baseline).baselineValue, 0x01020304);
}

// The box stores a negative factor as typed when it loses the focus; OK is what turns it into 0.
// Numbers too large for a float end at its largest value instead of infinity: 1e39 exceeds the
// limit of about 3.4e38.
TEST(VolumeDialogArithmetic, OkTakesTheTypedFactorWithNegativesAsZero) {
    struct Case {
        const char* name;
        std::string_view text;
        float whenLeft;  // as the box losing the focus stores it
        float onOk;
    };
    const Case cases[] = {
        {"plain", "2.5", 2.5f, 2.5f},
        {"negative", "-2", -2.0f, 0.0f},
        {"empty", "", 0.0f, 0.0f},
        {"beyond the float range", "1e39", std::numeric_limits<float>::max(),
         std::numeric_limits<float>::max()},
        {"far below the float range", "-1e300", -std::numeric_limits<float>::max(), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(typedVolumeFactor(c.text), c.whenLeft);
        EXPECT_EQ(acceptedVolumeFactor(c.text), c.onOk);
        // EXPECT_EQ holds 0.0f and -0.0f equal, so the sign has to be asked for separately.
        EXPECT_FALSE(std::signbit(acceptedVolumeFactor(c.text)));
    }
    // Minus zero is not less than zero, so a plain test for negative numbers would let its sign
    // through.
    EXPECT_FALSE(std::signbit(acceptedVolumeFactor("-0")));
}

// The factor is 2 to the power of position / 4096 - 2: position 0 gives 0.25, 8192 gives 1 and
// 12288 gives 2. A quarter of the way doubles the factor. The chosen positions give powers of two,
// which a float holds exactly, so both directions can be compared with EXPECT_EQ.
TEST(VolumeDialogArithmetic, SliderIsLogarithmicAroundFactorOne) {
    struct Case {
        const char* name;
        int position;
        float factor;
    };
    const Case cases[] = {
        {"bottom", 0, 0.25f},   {"quarter", 4096, 0.5f},
        {"middle", 8192, 1.0f}, {"three quarters", 12288, 2.0f},
        {"top", 16384, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(volumeFactorAtPosition(c.position), c.factor);
        EXPECT_EQ(volumeSliderPosition(c.factor), c.position);
    }
    // Followed past its ends, the curve would give about 0.18 and 5.66; the position is held to 0
    // to 16384 instead.
    EXPECT_EQ(volumeFactorAtPosition(-2048), 0.25f);
    EXPECT_EQ(volumeFactorAtPosition(18432), 4.0f);
}

// 1.5 lies at (log2(1.5) + 2) * 4096, just above 10588. Zero, negatives and nan have no finite
// logarithm, and converting such a result to int is undefined, so they must be caught before the
// conversion; the slider shows them at the bottom. The largest float would land far above the top
// without the limit.
TEST(VolumeDialogArithmetic, FactorsOffTheSliderShowAtItsNearerEnd) {
    struct Case {
        const char* name;
        float factor;
        int position;
    };
    const Case cases[] = {
        {"between ticks, truncated", 1.5f, 10588},
        {"above four", 8.0f, 16384},
        {"below a quarter", 0.1f, 0},
        {"zero", 0.0f, 0},
        {"negative", -2.0f, 0},
        {"largest float", std::numeric_limits<float>::max(), 16384},
        {"nan", std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(volumeSliderPosition(c.factor), c.position);
    }
}

TEST(FadeDialogArithmetic, SlidersAreLinearFromZeroToOne) {
    EXPECT_EQ(fadeSliderPosition(startupFadeParams.startVolume), 16384);
    EXPECT_EQ(fadeSliderPosition(startupFadeParams.endVolume), 8192);
    // Steps of 2048 are eighths of the slider, exact in a float, so a position survives the way to
    // a volume and back.
    for (int position = 0; position <= 16384; position += 2048) {
        SCOPED_TRACE(position);
        EXPECT_EQ(fadeVolumeAtPosition(position), static_cast<float>(position) / 16384.0f);
        EXPECT_EQ(fadeSliderPosition(fadeVolumeAtPosition(position)), position);
    }
    EXPECT_EQ(fadeVolumeAtPosition(-1), 0.0f);
    EXPECT_EQ(fadeVolumeAtPosition(20000), 1.0f);
    // 0.99999 * 16384 is about 16383.8: positions are truncated, so the top is reached at 1 and
    // not by rounding.
    EXPECT_EQ(fadeSliderPosition(0.99999f), 16383);
    EXPECT_EQ(fadeSliderPosition(std::numeric_limits<float>::quiet_NaN()), 0);
}

// Three equal candidates outvote the fourth: 9, 5, 5, 5 gives 5, although the mean is 6. Two pairs
// give the middle of their values, (100 + 50) / 2 = 75. Anything else falls back to the mean, so
// 8, 0, 8, 3 gives 19 / 4, truncated to 4. Truncation is toward zero for either sign: -151 / 2
// gives -75.
TEST(AutomaticBaseline, PicksAmongTheCandidatesByAgreement) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> candidates;
        std::int32_t baseline;
    };
    const Case cases[] = {
        {"two agreeing pairs give their middle", {100, 100, 50, 50}, 75},
        {"negative pairs truncate toward zero", {-100, -100, -51, -51}, -75},
        {"three that agree win", {3, 3, 4, 3}, 3},
        {"the first of three that agree, wherever it is", {9, 5, 5, 5}, 5},
        {"all four agree", {2, 2, 2, 2}, 2},
        {"a single pair falls back to the mean", {7, 7, 1}, 5},
        {"a single pair of two", {4, 4}, 4},
        {"no agreement gives the mean", {1, 2}, 1},
        {"mean truncates toward zero", {-1, -2}, -1},
        {"pair and two loners", {8, 0, 8, 3}, 4},
        {"full-scale values do not overflow", {32767, 32767, -32768, -32768}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(baselineFromCandidates(c.candidates), c.baseline);
    }
}

// Up to four candidates are taken in order: the first and the last frame if they are quiet, the
// middle of the extremes, and the mean. Quiet means a magnitude of at most 4 in 8 bits or 1024 in
// 16 bits. For 1024, 0, 1024 all four count, and with a single pair among them the result is 3242
// / 4 = 810. At 1025 the ends drop out, leaving (512 + 683) / 2 = 597.
TEST(AutomaticBaseline, CollectsQuietEndsExtremesAndMeanFromTheChannel) {
    struct Case {
        const char* name;
        bool wide;
        std::vector<int> values;
        std::int32_t baseline;
    };
    const Case cases[] = {
        // candidates 100, 100, 50, 50
        {"16-bit, two agreeing pairs", true, {100, 0, 0, 100}, 75},
        // candidates 3, 3, 4, 3
        {"8-bit, three agree", false, {3, -1, 10, 0, 3}, 3},
        // candidates 3, 3, 1, 3: the one frame is both first and last
        {"one frame", false, {3}, 3},
        // middle of the extremes -500 and mean 375 only
        {"loud ends leave two candidates", true, {2000, -3000, 500, 2000}, -62},
        // 4 is still quiet in 8 bits: candidates 4, 4, 2, 2
        {"8-bit ends at the quiet limit", false, {4, 0, 4}, 3},
        // 5 is not: candidates 2 and 3
        {"8-bit ends beyond the quiet limit", false, {5, 0, 5}, 2},
        {"8-bit negative end at the quiet limit", false, {-4, 0, -4}, -3},
        // candidates 1024, 1024, 512, 682
        {"16-bit ends at the quiet limit", true, {1024, 0, 1024}, 810},
        // candidates 512 and 683
        {"16-bit ends beyond the quiet limit", true, {1025, 0, 1025}, 597},
        // extremes start from 0, so an all-positive channel has lo = 0: candidates 30 and 50
        {"extremes include 0", false, {40, 60, 50}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Interleaved samples(c.wide, {c.values});
        EXPECT_EQ(automaticBaseline(samples.channel(0)), c.baseline);
    }
}

// The difference needs more than 32 bits before it is clamped: 0 minus the lowest int32 is
// 2147483648, one beyond the int32 range, and wrapped around it would clamp to the bottom instead
// of the top. With useExactValue 0 the stored 999 plays no part and the channel's own 75 is
// subtracted.
TEST(AdjustBaseline, SubtractsTheBaselineAndSaturates) {
    struct Case {
        const char* name;
        bool wide;
        BaselineParams params;
        std::vector<int> values;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"exact baseline clamps at the bottom",
         true,
         {1, 50},
         {-32750, 0, 32767},
         {-32768, -50, 32717}},
        {"exact baseline in 8 bits", false, {1, 10}, {-120, 10, 127}, {-128, 0, 117}},
        {"automatic baseline ignores the typed value",
         true,
         {0, 999},
         {100, 0, 0, 100},
         {25, -75, -75, 25}},
        {"automatic baseline of one frame", false, {0, 0}, {3}, {0}},
        {"largest exact baseline", true, {1, int32Max}, {32767, 0}, {-32768, -32768}},
        // the dialog never stores a negative baseline, but a block may carry one
        {"negative baseline from a block", true, {1, int32Min}, {-32768, 0}, {32767, 32767}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Interleaved samples(c.wide, {c.values});
        adjustBaseline(samples.channel(0), baselineOperation(c.params));
        EXPECT_EQ(samples.values(0), c.expected);
    }
}

// One operation serves both channels, since the automatic baseline is worked out anew in each
// call. After the first call the right channel must still hold its -20s, or the second would start
// from the wrong samples.
TEST(AdjustBaseline, EachStereoChannelFindsItsOwnBaseline) {
    Interleaved samples(true, {{100, 0, 0, 100}, {-20, -20, -20, -20}});
    const EditOperation operation = baselineOperation({0, 0});
    adjustBaseline(samples.channel(0), operation);
    EXPECT_EQ(samples.values(0), (std::vector<int>{25, -75, -75, 25}));
    EXPECT_EQ(samples.values(1), (std::vector<int>{-20, -20, -20, -20}));
    adjustBaseline(samples.channel(1), operation);
    EXPECT_EQ(samples.values(1), (std::vector<int>{0, 0, 0, 0}));
}

// Long enough for whole blocks and a tail; values over the whole range, extremes included.
std::vector<int> spreadValues(bool wide, std::int32_t frames, int seed) {
    const int lowest = wide ? -32768 : -128;
    const int span = wide ? 65536 : 256;
    std::vector<int> values;
    for (std::int32_t i = 0; i < frames; ++i) {
        // 7919 is odd and the span a power of two, so no value repeats within a span's length. The
        // seed shifts the sequence by one from channel to channel, which lets a mix-up of
        // neighbouring channels show.
        values.push_back(lowest + static_cast<int>((i * 7919L + seed) % span));
    }
    values[5] = lowest;
    // The fixed places need more than 700 frames. They make sure both extremes occur whatever the
    // seed, with the highest also in the very last frame, where a tail left out would be noticed.
    values[700] = lowest + span - 1;
    values[static_cast<std::size_t>(frames - 1)] = lowest + span - 1;
    return values;
}

TEST(AdjustBaseline, LongChannelsInEveryLayout) {
    struct Layout {
        const char* name;
        bool wide;
        int channels;
    };
    const Layout layouts[] = {
        {"8-bit mono", false, 1},   {"8-bit stereo", false, 2},          {"16-bit mono", true, 1},
        {"16-bit stereo", true, 2}, {"16-bit, three channels", true, 3},
    };
    // In 8 bits, 300 and -300 exceed the whole range, so every sample ends at one limit; in 16
    // bits they clamp near the ends alone. The int32 extremes push the difference past 32 bits.
    const std::int32_t baselines[] = {300, -300, 1, int32Max, int32Min};
    constexpr std::int32_t frames = 1000;
    for (const Layout& layout : layouts) {
        for (int channel = 0; channel < layout.channels; ++channel) {
            std::vector<std::vector<int>> channels;
            for (int c = 0; c < layout.channels; ++c) {
                channels.push_back(spreadValues(layout.wide, frames, c));
            }
            const std::vector<int>& values = channels[static_cast<std::size_t>(channel)];
            Interleaved levelsOnly(layout.wide, channels);
            const ChannelLevels levels = channelLevels(levelsOnly.channel(channel));
            SCOPED_TRACE(layout.name);
            SCOPED_TRACE(channel);
            EXPECT_EQ(levels.lo, layout.wide ? -32768 : -128);
            EXPECT_EQ(levels.hi, layout.wide ? 32767 : 127);
            std::int64_t sum = 0;
            for (const int v : values) {
                sum += v;
            }
            EXPECT_EQ(levels.sum, sum);
            for (const std::int32_t baseline : baselines) {
                SCOPED_TRACE(baseline);
                // adjustBaseline changes the samples in place, so each baseline starts from a new
                // copy.
                Interleaved samples(layout.wide, channels);
                adjustBaseline(samples.channel(channel), baselineOperation({1, baseline}));
                std::vector<int> expected;
                const std::int64_t lowest = layout.wide ? -32768 : -128;
                const std::int64_t highest = layout.wide ? 32767 : 127;
                for (const int v : values) {
                    // Subtracted in 64 bits, so the expected value is right for the int32 extremes
                    // too.
                    expected.push_back(
                        static_cast<int>(std::clamp(std::int64_t{v} - baseline, lowest, highest)));
                }
                EXPECT_EQ(samples.values(channel), expected);
                for (int other = 0; other < layout.channels; ++other) {
                    if (other != channel) {
                        EXPECT_EQ(samples.values(other), channels[static_cast<std::size_t>(other)]);
                    }
                }
            }
        }
    }
}

// A run of 0 frames has no first or last frame, and its mean would divide by zero. The automatic
// and the exact way must both return without touching the byte behind the pointer.
TEST(AdjustBaseline, AnEmptyChannelIsLeftAlone) {
    std::uint8_t sample = 0x55;
    adjustBaseline(ChannelRun{&sample, 1, 0, false}, baselineOperation({0, 0}));
    adjustBaseline(ChannelRun{&sample, 1, 0, false}, baselineOperation({1, 20}));
    EXPECT_EQ(sample, 0x55);
}

// The automatic baseline through the editor, on a whole 8-bit stereo document: each channel
// moves to its own centre, and Undo brings the bytes back.
class BaselineOnADocument : public testing::AppTest {};

TEST_F(BaselineOnADocument, CentresEachChannelAndUndoes) {
    // left 3, -1, 10, 0, 3 (baseline 3); right -3 throughout (baseline -3)
    const testing::Bytes samples = {131, 125, 127, 125, 138, 125, 128, 125, 131, 125};
    // Less 3, the left channel becomes 0, -4, 7, -3, 0, stored as 128, 124, 135, 125, 128. The
    // right one, less its own -3, is 0 throughout, stored as 128.
    openWav("offset.wav", 2, 8, 11025, samples);
    const ParameterBlock block = toParameters(BaselineParams{0, 0});
    runEffect(documentTable.currentIndex, opVolumeBaseline, block, block);
    EXPECT_EQ(samplesOf(current()),
              (testing::Bytes{128, 128, 124, 128, 135, 128, 125, 128, 128, 128}));
    run(command::undo);
    EXPECT_EQ(samplesOf(current()), samples);
}

}  // namespace
}  // namespace tessarune
