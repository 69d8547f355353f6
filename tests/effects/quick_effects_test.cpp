/*
 * Checks the quick effects on raw sample bytes first and through the commands afterwards. The
 * byte-level tests hand a buffer, a frame count and a layout to an effect that rewrites the buffer
 * in place, then compare it with fixed values or, sample by sample, with scaledValue and the
 * factor that the frame should get. The command tests open a document, run commands on it and look
 * at its samples, and between them they also cover undo, the selection, the modified flag and the
 * journal's entry count.
 */
#include "effects/quick_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "document/command_ids.h"
#include "editing/undo_journal.h"
#include "effects/invert.h"
#include "effects/sample_scaling.h"
#include "formats/sample_access.h"
#include "support/app_test.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::samples16;

// 8-bit samples are stored unsigned around 128, so the value 0 becomes byte 128 and 100 becomes
// 228. This lets the cases be written as signed values in both widths.
Bytes eightBit(std::initializer_list<int> values) {
    return testing::encodeSamples(false, values);
}

// The effects are called through one plain function pointer. quickFade and panFrames take a fourth
// argument, so lambdas wrap them, and these must capture nothing to convert to that pointer.
TEST(QuickEffects, FrameWiseResultsOnSmallRanges) {
    struct Case {
        const char* name;
        FormatCode layout;
        Bytes samples;
        void (*effect)(std::uint8_t*, std::int32_t, FormatCode);
        Bytes expected;
    };
    // With three frames the ramp is 0, 1/2, 1. Rounding goes down, not toward zero: 101 * 0.5 =
    // 50.5 gives 50, and -101 * 0.5 = -50.5 gives -51. A single frame has no ramp, as the divisor
    // frames - 1 would be 0, and goes to silence in fades and pans alike. Panning left to right,
    // the left factors are 1, 1/2, 0 and the right ones 0, 1/2, 1.
    const Case cases[] = {
        {"quick fade in over 3 frames rounds down", mono8, eightBit({100, 101, 100}),
         [](std::uint8_t* p, std::int32_t n, FormatCode l) { quickFade(p, n, l, true); },
         eightBit({0, 50, 100})},
        {"a negative value rounds down too", mono8, eightBit({100, -101, 100}),
         [](std::uint8_t* p, std::int32_t n, FormatCode l) { quickFade(p, n, l, true); },
         eightBit({0, -51, 100})},
        {"quick fade out", mono8, eightBit({100, 100, 100}),
         [](std::uint8_t* p, std::int32_t n, FormatCode l) { quickFade(p, n, l, false); },
         eightBit({100, 50, 0})},
        {"one frame fades to silence", stereo16, samples16({1000, -1000}),
         [](std::uint8_t* p, std::int32_t n, FormatCode l) { quickFade(p, n, l, true); },
         samples16({0, 0})},
        {"one frame pans to silence", stereo8, eightBit({50, 60}),
         [](std::uint8_t* p, std::int32_t n, FormatCode l) { panFrames(p, n, l, true); },
         eightBit({0, 0})},
        {"pan left to right", stereo16, samples16({100, 100, 100, 100, 100, 100}),
         [](std::uint8_t* p, std::int32_t n, FormatCode l) { panFrames(p, n, l, true); },
         samples16({100, 0, 50, 50, 0, 100})},
        {"pan right to left", stereo16, samples16({100, 100, 100, 100, 100, 100}),
         [](std::uint8_t* p, std::int32_t n, FormatCode l) { panFrames(p, n, l, false); },
         samples16({0, 100, 50, 50, 100, 0})},
        {"pans leave mono alone", mono16, samples16({100, 100}),
         [](std::uint8_t* p, std::int32_t n, FormatCode l) { panFrames(p, n, l, true); },
         samples16({100, 100})},
        {"reverse keeps the middle frame", stereo8, eightBit({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
         reverseFrames, eightBit({9, 10, 7, 8, 5, 6, 3, 4, 1, 2})},
        {"swap channels", stereo16, samples16({1, 2, 3, 4}), swapChannels, samples16({2, 1, 4, 3})},
        {"swap leaves mono alone", mono8, eightBit({1, 2}), swapChannels, eightBit({1, 2})},
        {"mute 8-bit stereo", stereo8, Bytes{1, 2, 3, 4, 5, 6}, muteFrames, Bytes(6, 128)},
        {"mute 16-bit", mono16, samples16({5, -5}), muteFrames, samples16({0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes samples = c.samples;
        // Bytes are turned into frames here: six 16-bit stereo samples are 12 bytes at 4 bytes a
        // frame, so 3 frames.
        c.effect(samples.data(), static_cast<std::int32_t>(samples.size()) / frameBytes(c.layout),
                 c.layout);
        EXPECT_EQ(samples, c.expected);
    }
}

TEST(QuickEffects, RampsEndExactlyOnFullAndSilence) {
    // With a step of 1 / 49 added up, the last factor would be just under 1 and 100 would
    // come out as 99.
    Bytes samples(50, 100 + 128);
    quickFade(samples.data(), 50, mono8, true);
    EXPECT_EQ(samples.back(), 100 + 128);
    EXPECT_EQ(samples.front(), 128);
}

TEST(QuickEffects, VolumeAndFadeScaleWithClampingAndRoundingDown) {
    Bytes loud = samples16({10000, -10000, 3, -3});
    scaleFrames(loud.data(), 4, mono16, 4.0);
    EXPECT_EQ(loud, samples16({32767, -32768, 12, -12}));
    Bytes half = samples16({3, -3});
    scaleFrames(half.data(), 2, mono16, 0.5);
    EXPECT_EQ(half, samples16({1, -2}));

    Bytes fade = samples16({1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000});
    // This fade divides by the frame count and not by one less: four frames from 0 to 1 get 0,
    // 1/4, 1/2 and 3/4, and the end factor itself is not reached. Both channels of a frame share
    // one factor.
    fadeFrames(fade.data(), 4, stereo16, 0.0, 1.0);
    EXPECT_EQ(fade, samples16({0, 0, 250, 250, 500, 500, 750, 750}));
}

// The block-wise paths against the rule for one sample, on random values and factors that
// reach both limits and negative fractions.
TEST(QuickEffects, BlockScalingAgreesWithTheSampleRule) {
    std::mt19937 random(17);
    for (FormatCode layout : {mono8, stereo8, mono16, stereo16}) {
        SCOPED_TRACE(static_cast<int>(layout));
        const bool wide = isWide(layout);
        const int channels = isStereo(layout) ? 2 : 1;
        // 3001 is one more than a multiple of 8, so mono leaves one sample and stereo two behind
        // blocks of eight.
        const std::int32_t frames = 3001;
        Bytes samples(static_cast<std::size_t>(frames * frameBytes(layout)));
        for (auto& byte : samples) {
            byte = static_cast<std::uint8_t>(random());
        }
        for (double factor : {0.3, -0.7, 1.0, 2.5, -3.0, 1.0 / 3.0}) {
            Bytes scaled = samples;
            scaleFrames(scaled.data(), frames, layout, factor);
            Bytes faded = samples;
            quickFade(faded.data(), frames, layout, true);
            for (std::int32_t i = 0; i < frames * channels; ++i) {
                SampleCursor original;
                SampleCursor expectedScale;
                const std::size_t at = static_cast<std::size_t>(i) * (wide ? 2 : 1);
                // The cursors get a mono layout even for stereo data, because the address already
                // points at one single sample.
                original.init(&samples[at], wide ? mono16 : mono8);
                expectedScale.init(&scaled[at], wide ? mono16 : mono8);
                ASSERT_EQ(expectedScale.value(), scaledValue(original.value(), factor, wide))
                    << "sample " << i << " factor " << factor;
                SampleCursor fadedValue;
                fadedValue.init(&faded[at], wide ? mono16 : mono8);
                const double ramp = static_cast<double>(i / channels) / (frames - 1);
                ASSERT_EQ(fadedValue.value(), scaledValue(original.value(), ramp, wide));
            }
        }
    }
}

Bytes randomSamples(std::mt19937& random, std::int32_t frames, FormatCode layout) {
    Bytes samples(static_cast<std::size_t>(frames * frameBytes(layout)));
    for (auto& byte : samples) {
        byte = static_cast<std::uint8_t>(random());
    }
    return samples;
}

// Each sample against scaledValue with the factor its frame should have had.
template <typename FactorOf>
void expectScaledPerSample(const Bytes& original, const Bytes& scaled, FormatCode layout,
                           FactorOf factorOf) {
    const bool wide = isWide(layout);
    const int channels = isStereo(layout) ? 2 : 1;
    // Counts samples, not frames. Dividing the index by channels gives the frame: stereo samples 6
    // and 7 both belong to frame 3.
    const auto count = static_cast<std::int32_t>(original.size()) / (wide ? 2 : 1);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * (wide ? 2 : 1);
        // A failed ASSERT leaves just this helper, at the first wrong sample; the calling test
        // goes on with its next case.
        ASSERT_EQ(loadSample(&scaled[at], wide),
                  scaledValue(loadSample(&original[at], wide), factorOf(i / channels), wide))
            << "sample " << i;
    }
}

// Every 16-bit value, an odd count of them, through each vector path: one factor, and the
// ramps of the quick fades and pans, whose divisions are made four at a time.
TEST(QuickEffects, EveryWideValueScalesAsTheSampleRuleSays) {
    std::vector<int> values;
    for (int v = -32768; v <= 32767; ++v) {
        values.push_back(v);
    }
    // The three extra values make 65539, so groups of four or eight leave exactly these three
    // over, and the tail sees both limits and -1.
    values.insert(values.end(), {-32768, 32767, -1});
    const Bytes original = testing::encodeSamples(true, values);
    const auto frames = static_cast<std::int32_t>(values.size());
    // The tiny factors give products next to zero: -1 * 1e-300 lies just below 0, where rounding
    // down and cutting off the fraction differ by one. 1e6 drives each value but 0 past the
    // limits, and -1.0 turns -32768 into 32768, one too many for 16 bits.
    for (const double factor : {0.0, 1e-300, -1e-300, 0x1p-30, 0.5, 0.999999, 1.0, 1.7, 1e6, -1.0}) {
        SCOPED_TRACE(factor);
        Bytes scaled = original;
        scaleFrames(scaled.data(), frames, mono16, factor);
        expectScaledPerSample(original, scaled, mono16, [factor](std::int32_t) { return factor; });
    }
    const double last = frames - 1;
    for (const bool fadeIn : {true, false}) {
        SCOPED_TRACE(fadeIn ? "quick fade in" : "quick fade out");
        Bytes faded = original;
        quickFade(faded.data(), frames, mono16, fadeIn);
        expectScaledPerSample(original, faded, mono16, [&](std::int32_t i) {
            return (fadeIn ? i : frames - 1 - i) / last;
        });
    }
    // As stereo: left falls while right rises.
    const std::int32_t pairs = frames / 2;
    Bytes panned = original;
    // An odd count of values makes no whole number of stereo frames, so the last one is dropped:
    // 65539 values give 32769 frames of 4 bytes.
    panned.resize(static_cast<std::size_t>(pairs) * 4);
    const Bytes before = panned;
    panFrames(panned.data(), pairs, stereo16, true);
    for (std::int32_t i = 0; i < 2 * pairs; ++i) {
        const std::int32_t frame = i / 2;
        const double factor = (i % 2 == 0 ? pairs - 1 - frame : frame) / double(pairs - 1);
        ASSERT_EQ(loadSample(&panned[2 * static_cast<std::size_t>(i)], true),
                  scaledValue(loadSample(&before[2 * static_cast<std::size_t>(i)], true), factor,
                              true))
            << "sample " << i;
    }
}

// Enough frames for the sixteen-byte groups and a tail after them.
TEST(QuickEffects, SwapChannelsExchangesEveryFramesHalves) {
    std::mt19937 random(5);
    for (const FormatCode layout : {stereo8, stereo16}) {
        const int sampleBytes = isWide(layout) ? 2 : 1;
        // 37 frames are 74 bytes in 8-bit stereo, four groups of sixteen and 10 bytes over, and
        // 148 bytes in 16-bit stereo, nine groups and 4 over.
        const std::int32_t frames = 37;
        const Bytes original = randomSamples(random, frames, layout);
        Bytes expected = original;
        for (std::int32_t i = 0; i < frames; ++i) {
            std::uint8_t* frame = &expected[static_cast<std::size_t>(i) * 2 * sampleBytes];
            std::swap_ranges(frame, frame + sampleBytes, frame + sampleBytes);
        }
        Bytes swapped = original;
        swapChannels(swapped.data(), frames, layout);
        EXPECT_EQ(swapped, expected) << (isWide(layout) ? "16-bit" : "8-bit");
    }
}

// Short and odd lengths reach every tail of the eight-sample groups.
TEST(QuickEffects, VolumeAndFadeAgreeWithTheSampleRuleAtEveryLength) {
    struct Case {
        const char* name;
        double from;
        double to;
    };
    // Rows with equal ends mean one constant factor, so they go through scaleFrames as well as
    // through the fade, whose step is then 0.
    const Case cases[] = {
        {"quieter", 0.5, 0.5},
        {"louder past both limits", 3.7, 3.7},
        {"negative", -0.3, -0.3},
        {"fade out", 1.0, 0.0},
        {"fade up past the limits", 0.2, 4.0},
    };
    std::mt19937 random(23);
    for (FormatCode layout : {mono8, stereo8, mono16, stereo16}) {
        for (std::int32_t frames : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33, 1025}) {
            const Bytes original = randomSamples(random, frames, layout);
            for (const Case& c : cases) {
                SCOPED_TRACE(::testing::Message() << c.name << ", layout " << int{layout} << ", "
                                                  << frames << " frames");
                if (c.from == c.to) {
                    Bytes scaled = original;
                    scaleFrames(scaled.data(), frames, layout, c.from);
                    expectScaledPerSample(original, scaled, layout,
                                          [&c](std::int32_t) { return c.from; });
                }
                // The running sum, added up frame by frame as the fade always has.
                std::vector<double> ramp;
                // The factor is a running sum, not from + i * step. The two can differ in the last
                // bit, and rounding down can turn that into a whole unit of the sample, so the
                // reference has to add in the same way.
                double factor = c.from;
                for (std::int32_t i = 0; i < frames; ++i) {
                    ramp.push_back(factor);
                    factor += (c.to - c.from) / frames;
                }
                Bytes faded = original;
                fadeFrames(faded.data(), frames, layout, c.from, c.to);
                expectScaledPerSample(original, faded, layout,
                                      [&ramp](std::int32_t frame) { return ramp[frame]; });
                // In two parts cut at an odd frame, the ramp carried across.
                Bytes inParts = original;
                // The ramp is set up for the full length, not for the first part, because its step
                // depends on the total number of frames. Both calls share this one object, and the
                // parts must be done in order for the second to start where the first left off.
                FadeRamp carried = fadeRampOf(frames, c.from, c.to);
                // The division binds tighter than |, so this is half the length with its lowest
                // bit set: 8 frames are cut at 5 and 2 at 1. A single frame is cut at 1, which
                // leaves an empty second part.
                const std::int32_t cut = frames / 2 | 1;
                const std::int32_t head = std::min(cut, frames);
                fadePart(inParts.data(), head, layout, carried);
                fadePart(inParts.data() + head * frameBytes(layout), frames - head, layout,
                         carried);
                EXPECT_EQ(inParts, faded);
            }
        }
    }
}

class QuickEffectCommands : public testing::AppTest {};

// selEnd is the last selected frame, not the one after it: three frames from 0 end at 2.
TEST_F(QuickEffectCommands, NothingSelectedMeansTheWholeDocumentWhichStaysSelected) {
    openWav("whole.wav", 1, 8, 11025, eightBit({100, 100, 100}));
    run(command::quickFadeOut);
    EXPECT_EQ(samplesOf(current()), eightBit({100, 50, 0}));
    EXPECT_EQ(current().selStart, 0);
    EXPECT_EQ(current().selLength, 3);
    EXPECT_EQ(current().selEnd, 2);
}

// Known frames among random ones: the range's first (7) and last (106), and at 50 to 56 a
// run cut off at the loudest value, for Fix Distortion to redraw.
Bytes withKnownFrames(Bytes samples, int channels, bool wide) {
    // For mono just the left value is stored; writing the right one would hit the next frame.
    const auto put = [&](std::size_t frame, int left, int right) {
        const std::size_t width = wide ? 2 : 1;
        storeSample(&samples[frame * channels * width], wide, left);
        if (channels == 2) {
            storeSample(&samples[frame * channels * width + width], wide, right);
        }
    };
    put(7, 100, -60);
    put(106, -30, 90);
    const int loudest = wide ? 32767 : 127;
    const int clipped[] = {10, 20, loudest, loudest, loudest, 20, 10};
    for (std::size_t i = 0; i < std::size(clipped); ++i) {
        put(50 + i, clipped[i], clipped[i]);
    }
    return samples;
}

TEST_F(QuickEffectCommands, EveryQuickEffectUndoesToTheExactBytes) {
    struct Frame {
        std::int32_t frame;
        int left;
        int right;
    };
    struct Case {
        const char* name;
        CommandWord command;
        std::vector<Frame> after;
        bool stereoOnly = false;  // a mono document keeps its frames
    };
    // The expected values follow from withKnownFrames. Frame 7 has factor 0 in the quick fade in
    // and frame 106 factor 1; reverse exchanges the two. For fix distortion, a parabola with 10,
    // 20 before the run and 20, 10 after it peaks at 28 in the middle, at frame 53.
    const Case cases[] = {
        {"mute", command::mute, {{7, 0, 0}, {106, 0, 0}}},
        {"quick fade in", command::quickFadeIn, {{7, 0, 0}, {106, -30, 90}}},
        {"quick fade out", command::quickFadeOut, {{7, 100, -60}, {106, 0, 0}}},
        {"fix distortion", command::fixDistortion, {{53, 28, 28}}},
        {"invert", command::invert, {{7, -100, 60}, {106, 30, -90}}},
        {"pan left to right", command::panLeftToRight, {{7, 100, 0}, {106, 0, 90}}, true},
        {"pan right to left", command::panRightToLeft, {{7, 0, -60}, {106, -30, 0}}, true},
        {"reverse", command::reverse, {{7, -30, 90}, {106, 100, -60}}},
        {"swap channels", command::swapChannels, {{7, -60, 100}, {106, 90, -30}}, true},
    };
    std::mt19937 random(5);
    Bytes randomBytes(4 * 500);
    for (auto& byte : randomBytes) {
        byte = static_cast<std::uint8_t>(random());
    }
    for (std::uint16_t channels : {1, 2}) {
        for (std::uint16_t bits : {8, 16}) {
            const bool wide = bits == 16;
            const Bytes samples = withKnownFrames(randomBytes, channels, wide);
            resetProgramState();
            // The document is opened once per layout and the commands run on it one after another.
            // Each relies on the undo before it having restored the samples, and on frames 7 to
            // 106 still being selected.
            openWav("random.wav", channels, bits, 22050, samples);
            selectFrames(7, 100);
            const auto valueAt = [&](std::int32_t frame, int channel) {
                return loadSample(
                    current().samples.data() + (frame * channels + channel) * (bits / 8), wide);
            };
            for (const Case& c : cases) {
                SCOPED_TRACE(::testing::Message()
                             << c.name << ", " << channels << " channels, " << bits << " bits");
                run(c.command);
                for (const Frame& f : c.after) {
                    SCOPED_TRACE(::testing::Message() << "frame " << f.frame);
                    // In mono the pans and the swap must leave the frame as it was, so the
                    // expected value comes from the original bytes instead of the table.
                    const bool unchanged = c.stereoOnly && channels == 1;
                    const int left =
                        unchanged ? loadSample(&samples[f.frame * (bits / 8)], wide) : f.left;
                    EXPECT_EQ(valueAt(f.frame, 0), left);
                    if (channels == 2) {
                        EXPECT_EQ(valueAt(f.frame, 1), f.right);
                    }
                }
                run(command::undo);
                EXPECT_EQ(samplesOf(current()), samples);
            }
        }
    }
}

// Every value of both widths, an odd count of them so that the vector loops leave a tail.
TEST(Invert, TurnsEveryValueAroundItsCentreTheLoudestNegativeBecomingTheLoudestPositive) {
    for (const bool wide : {false, true}) {
        const int lowest = wide ? -32768 : -128;
        const int highest = wide ? 32767 : 127;
        std::vector<int> values;
        std::vector<int> expected;
        // -128 negated is 128, one more than 8 bits hold, so the lowest value becomes 127 and, in
        // 16 bits, 32767. An int counter can step past the highest value without wrapping.
        for (int v = lowest; v <= highest; ++v) {
            values.push_back(v);
            expected.push_back(v == lowest ? highest : -v);
        }
        // The lowest value once more makes 257 or 65537 samples and puts the limited case into the
        // tail too.
        values.push_back(lowest);
        expected.push_back(highest);
        Bytes samples = testing::encodeSamples(wide, values);
        const WavHeader header = testing::headerFor(1, wide ? 16 : 8, 22050);
        invertSamples(samples.data(), header, static_cast<std::int32_t>(values.size()));
        EXPECT_EQ(samples, testing::encodeSamples(wide, expected)) << (wide ? "16-bit" : "8-bit");
    }
}

// Neither command has a second channel to work with in mono, yet each counts as an edit with a
// journal entry of its own.
TEST_F(QuickEffectCommands, AMonoDocumentIsUnchangedByPanAndSwapButTheEditIsRecorded) {
    openWav("mono.wav", 1, 16, 22050, samples16({1, 2, 3}));
    run(command::panLeftToRight);
    run(command::swapChannels);
    EXPECT_EQ(samplesOf(current()), samples16({1, 2, 3}));
    EXPECT_EQ(undoJournal.entryCount, 2);
    EXPECT_TRUE(current().modified);
}

}  // namespace
}  // namespace tessarune
