/*
 * Checks how two runs of samples are added and brought back into range under the raw, half, smart
 * and volume modes. A scan over both runs finds the largest sum and leaves a scale and offset in
 * the global mixScale; combine then reduces each sum with them, so for the smart and volume modes
 * the scan must come first. SampleCursor takes its mode from the global mixOptions, while mixInto
 * is given its options and does scan and combination for whole runs. The last test holds mixInto
 * against a frame-by-frame mix built from the scans and the cursor.
 */
#include "formats/mixing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "formats/sample_cursor.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes encode(bool wide, const std::vector<int>& values) {
    return tessarune::testing::encodeSamples(wide, values);
}

// The mode and scale are globals that the tests overwrite, so they are reset on both sides:
// before, so that a test does not depend on the one run earlier, and after, so that nothing leaks
// into other suites in the same program.
class Mixing : public ::testing::Test {
  protected:
    void SetUp() override { resetMixing(); }
    void TearDown() override { resetMixing(); }
};

TEST_F(Mixing, StartsWithRawGeneralMixingHalvedStereoToMonoAndExactMonoToStereo) {
    // Every field but the reserved one gets a value other than its start value, so a field that
    // the reset missed would show.
    mixOptions = {0, mixVolumeTweak, mixSmart, 1};
    resetMixing();
    EXPECT_EQ(mixOptions.reserved, 0);
    EXPECT_EQ(mixOptions.generalMode, mixRaw);
    EXPECT_EQ(mixOptions.stereoToMonoMode, mixHalf);
    EXPECT_EQ(mixOptions.monoToStereoMode, 0);
}

TEST_F(Mixing, ScanFindsThePeakAndSetsTheScaleOfEachMode) {
    struct Case {
        const char* name;
        bool wide;
        std::vector<int> a;
        std::vector<int> b;
        MixMode mode;
        int peak;
        float scale;
        float offset;
    };
    // Smart scale is (limit / peak - 1) / peak, worked out in double and rounded to float once.
    // The scales are compared exactly, so rounding at an earlier step could fail the test in the
    // last bit.
    const float smart128 = static_cast<float>((127.0 / 128 - 1) / 128);
    const float smart244 = static_cast<float>((127.0 / 244 - 1) / 244);
    const float v65536 = static_cast<float>(32767.0 / 65536);
    // The peak is never reported below the limit: sums within the range give 127 or 32767 and a
    // scale of 1. That also keeps silence from dividing by zero. Beyond the range, volume mode
    // takes limit / peak, so 127 + 127 = 254 gives 0.5, and smart mode sets its offset to 1 as
    // well.
    const Case cases[] = {
        {"raw", true, {30000}, {30000}, mixRaw, 32767, 1.0f, 0.0f},
        {"half", false, {100}, {100}, mixHalf, 127, 0.5f, 0.0f},
        {"smart within", true, {-16384, 16383}, {16383, 16384}, mixSmart, 32767, 1.0f, 0.0f},
        // The peak is a magnitude, so the lowest sum of the range already counts as beyond it.
        {"smart, lowest sum", false, {60, -64}, {67, -64}, mixSmart, 128, smart128, 1.0f},
        {"smart beyond", false, {122, 0}, {122, 0}, mixSmart, 244, smart244, 1.0f},
        {"volume, full-scale pair", false, {127, 3}, {127, 1}, mixVolumeTweak, 254, 0.5f, 0.0f},
        {"volume, lowest", true, {-32768, 5}, {-32768, 5}, mixVolumeTweak, 65536, v65536, 0.0f},
        {"volume within", true, {1000, -1000}, {-2000, 2000}, mixVolumeTweak, 32767, 1.0f, 0.0f},
        {"silence", false, {0, 0, 0}, {0, 0, 0}, mixVolumeTweak, 127, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes a = encode(c.wide, c.a);
        const Bytes b = encode(c.wide, c.b);
        const auto pairs = static_cast<std::int32_t>(c.a.size());
        const int peak = c.wide ? scanPeak16(a.data(), b.data(), pairs, 1, c.mode)
                                : scanPeak8(a.data(), b.data(), pairs, 1, c.mode);
        EXPECT_EQ(peak, c.peak);
        EXPECT_EQ(mixScale.scale, c.scale);
        EXPECT_EQ(mixScale.offset, c.offset);
    }
}

TEST_F(Mixing, RawAndHalfScansReadNothing) {
    // Null pointers with a count of 1000 show that these modes return the limit without touching
    // the samples. The scale is still set, as the half mode's 0.5 shows.
    EXPECT_EQ(scanPeak16(nullptr, nullptr, 1000, 1, mixRaw), 32767);
    EXPECT_EQ(scanPeak8(nullptr, nullptr, 1000, 1, mixHalf), 127);
    EXPECT_EQ(mixScale.scale, 0.5f);
}

TEST_F(Mixing, ScanLooksOnlyAtSamplesOneStrideApart) {
    // Pairs at 0 and 2; the loud samples at 1 and 3 belong to the other channel.
    const Bytes a = encode(false, {10, 127, -20, 127});
    const Bytes b = encode(false, {10, 127, -20, 127});
    // The count is of pairs, not of samples: 2 pairs at stride 2 span four samples. Here the
    // largest sum is 20 + 20 = 40 in magnitude, within the range; one sample further on it is 127
    // + 127 = 254.
    EXPECT_EQ(scanPeak8(a.data(), b.data(), 2, 2, mixVolumeTweak), 127);
    EXPECT_EQ(scanPeak8(a.data() + 1, b.data() + 1, 2, 2, mixVolumeTweak), 254);
}

TEST_F(Mixing, CombineReducesASumByEachMode) {
    struct Case {
        const char* name;
        FormatCode layout;
        MixMode mode;
        MixScale run;
        int sum;
        int expected;
    };
    // Smart mode multiplies a sum by offset + scale * |sum|. With this scale 254 becomes 254 * 0.5
    // = 127, 127 becomes 127 * 0.75 = 95.25 and so 95, and 10 becomes about 9.8 and so 9: quiet
    // sums are hardly changed while loud ones are pressed down.
    const float smartScale8 = static_cast<float>((127.0 / 254 - 1) / 254);
    // The modes round differently. Half rounds down, so -3 gives -2, while volume cuts toward
    // zero, so -1.5 gives -1. Raw clamps to the range of the layout. A run of {1, 0} is what a
    // scan leaves when the sums fit, and it must pass them unchanged in smart mode too.
    const Case cases[] = {
        {"raw above", mono16, mixRaw, {1, 0}, 40000, 32767},
        {"raw below", stereo16, mixRaw, {1, 0}, -40000, -32768},
        {"raw 8-bit", mono8, mixRaw, {1, 0}, 244, 127},
        {"raw within", mono8, mixRaw, {1, 0}, -128, -128},
        {"half rounds down", mono16, mixHalf, {0.5f, 0}, 201, 100},
        {"half of a negative", mono16, mixHalf, {0.5f, 0}, -3, -2},
        {"half of the lowest sum", mono8, mixHalf, {0.5f, 0}, -256, -128},
        {"volume truncates toward zero", mono8, mixVolumeTweak, {0.5f, 0}, -3, -1},
        {"volume at the peak", mono8, mixVolumeTweak, {0.5f, 0}, 254, 127},
        {"volume keeping sums", mono16, mixVolumeTweak, {1, 0}, -32767, -32767},
        {"smart keeping sums", mono8, mixSmart, {1, 0}, -100, -100},
        {"smart at the peak", mono8, mixSmart, {smartScale8, 1}, 254, 127},
        {"smart at the negative peak", mono8, mixSmart, {smartScale8, 1}, -254, -127},
        {"smart, a middle sum", mono8, mixSmart, {smartScale8, 1}, 127, 95},
        {"smart, a small sum", mono8, mixSmart, {smartScale8, 1}, 10, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set by hand in place of a scan, because combine takes the scale from this global and not
        // as an argument.
        mixScale = c.run;
        EXPECT_EQ(combine(c.sum, c.mode, c.layout), c.expected);
    }
}

// For every 8-bit peak a run can have, smart mode keeps each sum of the run in the range, keeps
// its sign and brings the largest |sum| to the limit (within the float scale's rounding).
TEST_F(Mixing, SmartKneeKeepsEveryPossibleSumInTheRange) {
    // From the first peak beyond the limit of 127 up to 256, the magnitude of -128 + -128.
    for (int peak = 128; peak <= 256; ++peak) {
        SCOPED_TRACE(peak);
        // Two positive samples reach at most 254, so the last two peaks need negative ones: 130 is
        // 127 + 3, but 255 is -128 + -127.
        const Bytes a = encode(false, {peak > 254 ? -128 : 127});
        const Bytes b = encode(false, {peak > 254 ? 128 - peak : peak - 127});
        ASSERT_EQ(scanPeak8(a.data(), b.data(), 1, 1, mixSmart), peak);
        // All sums are tried, not just the ends, because the curve need not be highest at the
        // peak. For a peak of 256 it tops out near a sum of 254, at about 127.008, which still
        // truncates to 127.
        for (int sum = -peak; sum <= peak; ++sum) {
            const int v = combine(sum, mixSmart, mono8);
            ASSERT_GE(v, -128);
            ASSERT_LE(v, 127);
            // A zero result is allowed for a nonzero sum, since a sum of 1 scaled slightly down
            // truncates to 0.
            ASSERT_TRUE(sum == 0 || v == 0 || (v < 0) == (sum < 0));
        }
        // 126 is accepted because a float result a little under 127 truncates to it.
        EXPECT_GE(combine(peak, mixSmart, mono8), 126);
        EXPECT_LE(combine(-peak, mixSmart, mono8), -126);
    }
}

TEST_F(Mixing, MixInAddsAFrameUnderTheGeneralMode) {
    // No scan is run in this test; raw and half do not depend on the sums of the run.
    mixOptions.generalMode = mixRaw;
    const Bytes frame = encode(true, {10000, -10000});
    SampleCursor cursor{30000, -30000, stereo16};
    cursor.mixIn(frame.data());
    EXPECT_EQ(cursor.left, 32767);
    EXPECT_EQ(cursor.right, -32768);

    mixOptions.generalMode = mixHalf;
    const Bytes small = encode(false, {101});
    // A mono cursor mixes the left value alone: 100 + 101 = 201 halves to 100, and the 55 on the
    // right stays.
    SampleCursor narrow{100, 55, mono8};
    narrow.mixIn(small.data());
    EXPECT_EQ(narrow.left, 100);
    EXPECT_EQ(narrow.right, 55);
}

TEST_F(Mixing, MixIntoCombinesTheRunsUnderTheGivenMode) {
    struct Case {
        const char* name;
        FormatCode layout;
        MixMode mode;
        std::vector<int> target;
        std::vector<int> source;
        std::vector<int> expected;
    };
    // The scale belongs to a whole channel run, so one loud pair changes the quiet ones too. In
    // the per-channel case the left sums 254 and 5 become 127 and 2, while the right sums 18 and
    // -7 are kept. In the case of the lowest sum the peak is 128, so -128 becomes -127 and even
    // the small sum 6 falls just under 6 and truncates to 5.
    const Case cases[] = {
        {"raw", mono16, mixRaw, {30000, -30000, 5}, {9000, -9000, 6}, {32767, -32768, 11}},
        {"raw 8-bit", mono8, mixRaw, {122, -3}, {122, 2}, {127, -1}},
        {"half", stereo16, mixHalf, {100, -1}, {101, -2}, {100, -2}},
        // The largest sum is 254, so the scale is 0.5 and -3 truncates to -1.
        {"volume halves", mono8, mixVolumeTweak, {127, -3}, {127, 0}, {127, -1}},
        {"volume within", mono16, mixVolumeTweak, {20000, -3}, {12767, 0}, {32767, -3}},
        // Only the left channel exceeds the range, so only it is scaled.
        {"per channel", stereo8, mixVolumeTweak, {127, 9, 5, -7}, {127, 9, 0, 0}, {127, 18, 2, -7}},
        {"smart within", stereo8, mixSmart, {60, -63, 1, 2}, {67, -64, 3, 4}, {127, -127, 4, 6}},
        {"smart at the lowest sum", mono8, mixSmart, {-64, 2}, {-64, 4}, {-127, 5}},
        {"smart at the peak", mono8, mixSmart, {127, 5}, {127, 5}, {127, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes target = encode(isWide(c.layout), c.target);
        const Bytes source = encode(isWide(c.layout), c.source);
        // The vectors hold interleaved samples, while mixInto counts frames, so stereo halves the
        // count.
        const auto frames =
            static_cast<std::int32_t>(c.target.size() / (isStereo(c.layout) ? 2 : 1));
        mixInto(target.data(), source.data(), frames, c.layout, MixOptions{0, c.mode, mixHalf, 0});
        EXPECT_EQ(target, encode(isWide(c.layout), c.expected));
    }
}

TEST_F(Mixing, SilenceMixedWithSilenceStaysSilentInEveryMode) {
    for (MixMode mode = mixRaw; mode <= mixVolumeTweak; ++mode) {
        SCOPED_TRACE(static_cast<int>(mode));
        // 8-bit samples are unsigned with silence at 128, so zero bytes would be full negative
        // swing here.
        Bytes target(6, 128);
        const Bytes source(6, 128);
        mixInto(target.data(), source.data(), 3, stereo8, MixOptions{0, mode, mixHalf, 0});
        EXPECT_EQ(target, Bytes(6, 128));
        // Half mode has a fixed scale of 0.5, even for silence.
        if (mode != mixHalf) {
            EXPECT_EQ(mixScale.scale, 1.0f);
        }
    }
}

// The mix as the cursor does it: each channel on its own, scanned first, then frame by frame.
void referenceMixInto(std::uint8_t* target, const std::uint8_t* source, std::int32_t frames,
                      FormatCode layout, const MixOptions& options) {
    // cursor.mixIn takes no mode and reads this global, so it must be set before the loop.
    mixOptions = options;
    const bool wide = isWide(layout);
    const int channels = isStereo(layout) ? 2 : 1;
    const int sampleBytes = wide ? 2 : 1;
    const int frameSize = frameBytes(layout);
    for (int c = 0; c < channels; ++c) {
        std::uint8_t* t = target + c * sampleBytes;
        const std::uint8_t* s = source + c * sampleBytes;
        // The whole channel is scanned before its first store, because storing overwrites the
        // target samples that the scan has to see. The scans leave their result in mixScale, so
        // the channels cannot be scanned together up front: the second would replace the scale of
        // the first.
        if (wide) {
            scanPeak16(t, s, frames, channels, options.generalMode);
        } else {
            scanPeak8(t, s, frames, channels, options.generalMode);
        }
        for (std::int32_t i = 0; i < frames; ++i) {
            SampleCursor cursor;
            // A mono cursor picks one channel out of the frame, while the step of frameSize still
            // passes over the other.
            cursor.init(t + i * frameSize, wide ? mono16 : mono8);
            cursor.mixIn(s + i * frameSize);
            cursor.store(t + i * frameSize);
        }
    }
}

TEST_F(Mixing, MixIntoMatchesTheFrameByFrameMixOnRandomRuns) {
    // A fixed seed gives the same generator sequence on each run, so a failure can be repeated
    // with the same standard library.
    std::mt19937 random(7);
    // An odd count, so a mono run taken in even-sized blocks leaves a remainder to be mixed as
    // well.
    constexpr std::int32_t frames = 1037;
    for (FormatCode layout = mono8; layout <= stereo16; ++layout) {
        // Goes one past the last named mode, so both ways of mixing must also agree on a mode
        // value outside the list.
        for (MixMode mode = mixRaw; mode <= mixVolumeTweak + 1; ++mode) {
            // Loud samples exceed the range when mixed; quiet ones (a quarter of full scale)
            // never do. The third run has a loud left channel and a quiet right one.
            for (const int run : {0, 1, 2}) {
                SCOPED_TRACE(::testing::Message() << "layout " << int(layout) << " mode "
                                                  << int(mode) << " run " << run);
                const bool wide = isWide(layout);
                const int full = wide ? 32767 : 127;
                std::uniform_int_distribution<int> loud(-full - 1, full);
                std::uniform_int_distribution<int> quiet(-full / 4, full / 4);
                std::vector<int> targetValues(
                    static_cast<std::size_t>(frames * (isStereo(layout) ? 2 : 1)));
                std::vector<int> sourceValues(targetValues.size());
                for (std::size_t i = 0; i < targetValues.size(); ++i) {
                    // Run 0 is all loud and run 1 all quiet. In run 2 the even positions are loud:
                    // the left channel in stereo, every other sample in mono.
                    const bool isLoud = run == 0 || (run == 2 && i % 2 == 0);
                    targetValues[i] = isLoud ? loud(random) : quiet(random);
                    sourceValues[i] = isLoud ? loud(random) : quiet(random);
                }
                Bytes target = encode(wide, targetValues);
                const Bytes source = encode(wide, sourceValues);
                const MixOptions options{0, mode, mixHalf, 0};
                // Copied before any mixing, since both ways of mixing write over their target.
                Bytes expected = target;
                referenceMixInto(expected.data(), source.data(), frames, layout, options);
                // Saved now because mixInto writes the same global. For stereo it holds the scale
                // of the right channel, which is scanned last, so mixInto must finish with that
                // one too.
                const MixScale expectedScale = mixScale;
                // Spoils what the reference left behind, so mixInto cannot pass by using a
                // leftover scale or mode; it has to work from its own argument and scans.
                mixScale = {7.0f, 7.0f};
                mixOptions = startupMixOptions;
                mixInto(target.data(), source.data(), frames, layout, options);
                EXPECT_EQ(target, expected);
                EXPECT_EQ(mixScale.scale, expectedScale.scale);
                EXPECT_EQ(mixScale.offset, expectedScale.offset);
            }
        }
    }
}

}  // namespace
}  // namespace tessarune
