/*
 * Compares the resampling code with a slow definition that computes each target frame from an
 * untouched copy of the source. The same definition checks three routes: resample, which works
 * inside one buffer, resampleInto, which writes to another block, and ResamplingStream, which is
 * fed pieces. Small tables with hand-worked numbers pin down the length formula and the
 * interpolation first. The interpolation mode is the global antiAliasMode, read by the definition
 * as well as by the tested code, so a test must set it before calling either. Both resample and
 * resampleInto return true when cancelled, hence the many checks for false.
 */
#include "formats/resampling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "formats/sample_cursor.h"
#include "formats/wav_header.h"
#include "platform/progress.h"
#include "support/headless_platform.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes encode(bool wide, const std::vector<int>& values) {
    return tessarune::testing::encodeSamples(wide, values);
}

// The size fields are derived from the layout so that they agree with each other: stereo16 at
// 44100 gives a blockAlign of 4 and a byteRate of 176400.
WavHeader headerOf(FormatCode layout, std::uint32_t rate) {
    WavHeader header = headerTemplate;
    header.channels = isStereo(layout) ? 2 : 1;
    header.bitsPerSample = isWide(layout) ? 16 : 8;
    header.blockAlign = static_cast<std::uint16_t>(frameBytes(layout));
    header.sampleRate = rate;
    header.byteRate = rate * header.blockAlign;
    return header;
}

// antiAliasMode outlives a test, so it is reset on both sides; otherwise a mode set in one test
// would change the results of the next.
class Resampling : public ::testing::Test {
  protected:
    void SetUp() override { resetResampling(); }
    void TearDown() override { resetResampling(); }
};

TEST_F(Resampling, StartsWithParabolicInterpolation) {
    // Moves the mode off its default first, so that the reset has something to restore.
    antiAliasMode = 0;
    resetResampling();
    EXPECT_EQ(antiAliasMode, 2);
}

TEST_F(Resampling, ScaleFloorDividesFirstThenMultipliesThenFloors) {
    struct Case {
        const char* name;
        std::int64_t a, b, c;
        std::int32_t expected;
    };
    // The ratio c / b is taken first, then multiplied by a. For 27, 3, 13 the double nearest 13 /
    // 3 is slightly low, so 27 times it falls just under 117 and the floor is 116; multiplying
    // first would give exactly 117. The length must match this rounding. A zero source rate makes
    // the ratio infinite, which is capped at the largest int, while zero frames give 0 even then.
    const Case cases[] = {
        {"halving", 4, 22050, 11025, 2},
        {"too short for one frame", 3, 44100, 11025, 0},
        {"doubling", 3, 11025, 22050, 6},
        {"division first loses the last frame", 27, 3, 13, 116},
        {"close rates", 44100, 44100, 44101, 44101},
        {"no source rate", 10, 0, 44100, 2147483647},
        {"nothing from no rate", 0, 0, 44100, 0},
        {"beyond the int range", 2000000000, 1, 2, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scaleFloor(c.a, c.b, c.c), c.expected);
    }
}

TEST_F(Resampling, InterpolateFollowsTheAntiAliasMode) {
    struct Case {
        const char* name;
        std::int8_t mode;
        int s0, s1, s2, s3;
        double fraction;
        int expected;
    };
    // The result lies between s1 and s2, with the fraction measured from s1; s0 and s3 matter to
    // the parabolas alone. A line from 10 to 20 at 0.25 is 12.5, cut to 12, and its mirror image
    // is cut to -12, not floored to -13. The square case reads 2.5 squared, 6.25, as 6.
    const Case cases[] = {
        {"nearest, before the middle", 0, 9, 10, 20, 9, 0.49, 10},
        {"nearest, the middle takes the later", 0, 9, 10, 20, 9, 0.5, 20},
        {"line", 1, 0, 10, 20, 0, 0.25, 12},
        {"line truncates toward zero", 1, 0, -10, -20, 0, 0.25, -12},
        {"parabolas at the first sample", 2, 5, -7, 300, 2, 0.0, -7},
        {"parabolas through a square", 2, 1, 4, 9, 16, 0.5, 6},
        // The two parabolas disagree (3.75 and 7.5); each truncates before the average.
        {"parabolas averaged", 2, 0, 0, 10, 0, 0.5, 5},
        {"parabolas averaged, negative", 2, 0, 0, -10, 0, 0.5, -5},
        {"other modes are parabolic", 7, 0, 0, 10, 0, 0.5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        antiAliasMode = c.mode;
        EXPECT_EQ(interpolate(c.s0, c.s1, c.s2, c.s3, c.fraction), c.expected);
    }
}

TEST_F(Resampling, ShortRunsChangeLengthAsTheRatesSay) {
    struct Case {
        const char* name;
        FormatCode layout;
        std::int8_t mode;
        std::uint32_t rate, newRate;
        std::vector<int> source;
        std::vector<int> expected;
    };
    // The last target frame is always the last source frame: halving 1, 2, 3, 4 steps to 1 and 3,
    // but the 3 gives way to 4. In the parabolas case -79 lies halfway between -128 and 0, with
    // silence taken before the first frame: the two curves give -96 and -63.875, cut to -63, and
    // their average of -79.5 is cut to -79.
    const Case cases[] = {
        {"halving ends on the last", mono16, 2, 22050, 11025, {1, 2, 3, 4}, {1, 4}},
        {"halving stereo", stereo8, 2, 22050, 11025, {1, -1, 2, -2, 3, -3, 4, -4}, {1, -1, 4, -4}},
        {"doubling, nearest sample", mono8, 0, 11025, 22050, {10, 20}, {10, 20, 20, 20}},
        {"doubling, line", mono16, 1, 11025, 22050, {10, 20, 40}, {10, 15, 20, 30, 40, 40}},
        // At fraction 0 the result is the source frame, but never the most negative value.
        {"parabolas", mono8, 2, 11025, 22050, {-128, 0, 127}, {-127, -79, 0, 79, 127, 127}},
        {"16-bit, nearest", mono16, 0, 11025, 22050, {-32768, 5}, {-32767, 5, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        antiAliasMode = c.mode;
        Bytes buffer = encode(isWide(c.layout), c.source);
        const Bytes expected = encode(isWide(c.layout), c.expected);
        // The work is done in place, so the buffer must hold the longer of the two runs: the
        // source when thinning, the result when raising.
        buffer.resize(std::max(buffer.size(), expected.size()));
        // Values are counted per channel but lengths per frame, so a stereo list has half as many
        // frames as values.
        const auto frames =
            static_cast<std::int32_t>(c.source.size() / (isStereo(c.layout) ? 2 : 1));
        EXPECT_FALSE(resample(buffer.data(), headerOf(c.layout, c.rate), c.newRate, 0, frames));
        // Only the length of the result is compared; after thinning, what remains behind it is not
        // part of the result.
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
    }
}

TEST_F(Resampling, NothingIsWrittenWhenNoFrameResults) {
    struct Case {
        const char* name;
        std::uint32_t rate, newRate;
        std::int32_t frames;
    };
    // One frame at a quarter of the rate comes to 0.25, which floors to no frame, so not even the
    // closing copy of the last frame may be written. Equal rates leave the run as it is.
    const Case cases[] = {
        {"one frame to a quarter of the rate", 44100, 11025, 1},
        {"no frames", 11025, 44100, 0},
        {"no source rate", 0, 44100, 3},
        {"no new rate", 44100, 0, 3},
        {"equal rates", 22050, 22050, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes buffer{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        const Bytes before = buffer;
        EXPECT_FALSE(resample(buffer.data(), headerOf(stereo16, c.rate), c.newRate, 0, c.frames));
        EXPECT_EQ(buffer, before);
    }
}

// The resampling as defined: every target frame computed from an untouched copy of the source.
Bytes referenceResample(const Bytes& source, FormatCode layout, std::uint32_t rate,
                        std::uint32_t newRate) {
    const int frameSize = frameBytes(layout);
    const std::int64_t n = static_cast<std::int64_t>(source.size()) / frameSize;
    const std::int64_t m = scaleFloor(n, rate, newRate);
    Bytes result(static_cast<std::size_t>(std::max<std::int64_t>(m, 0) * frameSize));
    // Frames before the first and after the last read as silence, which the interpolation needs at
    // both ends since it looks one frame back and two ahead.
    const auto value = [&](std::int64_t j, bool right) {
        if (j < 0 || j >= n) {
            return 0;
        }
        SampleCursor cursor;
        cursor.init(source.data() + j * frameSize, layout);
        return right ? cursor.right : cursor.left;
    };
    // The range is symmetric: -128 and -32768 are raised to -127 and -32767 when interpolating.
    const int limit = isWide(layout) ? 32767 : 127;
    // Source frames advanced for each target frame: 22050 to 44100 gives 0.5.
    const double step = static_cast<double>(rate) / static_cast<double>(newRate);
    double p = 0.0;
    std::int64_t i = 0;
    // The second condition keeps k inside the source. The check after the loop proves that it
    // never ends the run before m frames are made.
    for (; i < m && p < static_cast<double>(n); ++i) {
        const auto k = static_cast<std::int64_t>(std::floor(p));
        // Lowering the rate picks whole frames without blending or limiting, so the most negative
        // value survives here, unlike when the rate is raised.
        if (rate >= newRate) {
            std::copy_n(source.begin() + k * frameSize, frameSize, result.begin() + i * frameSize);
        } else {
            const double fraction = p - static_cast<double>(k);
            int channel[2] = {0, 0};
            for (const bool right : {false, true}) {
                const int v = interpolate(value(k - 1, right), value(k, right), value(k + 1, right),
                                          value(k + 2, right), fraction);
                channel[right ? 1 : 0] = std::clamp(v, -limit, limit);
            }
            SampleCursor{channel[0], channel[1], layout}.store(result.data() + i * frameSize);
        }
        // The position is a running sum, and its rounding is part of the definition: i * step
        // could land on the other side of a whole number and pick a different frame.
        p += step;
    }
    EXPECT_EQ(i, m) << "every target frame is produced";
    if (m > 0) {
        // The last source frame replaces whatever the stepping chose. A positive m implies a
        // source of at least one frame, so there is one to copy.
        std::copy_n(source.end() - frameSize, frameSize, result.end() - frameSize);
    }
    return result;
}

// Random bytes cover the full range of sample values, the most negative included, which the
// limiting has to handle.
Bytes randomFrames(std::mt19937& random, FormatCode layout, std::int32_t frames) {
    Bytes bytes(static_cast<std::size_t>(frames * frameBytes(layout)));
    for (std::uint8_t& byte : bytes) {
        byte = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

// Resamples in place behind a few untouched frames, in a buffer no larger than the longer run.
void expectInPlaceMatchesReference(std::mt19937& random, FormatCode layout, std::uint32_t rate,
                                   std::uint32_t newRate, std::int32_t frames) {
    const Bytes source = randomFrames(random, layout, frames);
    const Bytes expected = referenceResample(source, layout, rate, newRate);
    // A start other than zero shows that the offset is counted in frames and that nothing ahead of
    // it is touched.
    constexpr std::int32_t start = 2;
    const std::size_t before = static_cast<std::size_t>(start * frameBytes(layout));
    // No slack follows the longer run, so the code has no spare room in which to keep source
    // frames it has yet to read.
    Bytes buffer(before + std::max(source.size(), expected.size()), 0x5A);
    std::copy(source.begin(), source.end(), buffer.begin() + static_cast<std::ptrdiff_t>(before));
    ASSERT_FALSE(resample(buffer.data(), headerOf(layout, rate), newRate, start, frames));
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(before),
                            [](std::uint8_t b) { return b == 0x5A; }));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(),
                           buffer.begin() + static_cast<std::ptrdiff_t>(before)));
}

TEST_F(Resampling, InPlaceMatchesAnUntouchedCopyForEveryModeLayoutAndRatePair) {
    struct RatePair {
        std::uint32_t rate, newRate;
    };
    // Whole-number ratios both ways, uneven ones, and pairs so close that reading and writing run
    // almost side by side.
    const RatePair pairs[] = {
        {22050, 44100}, {11025, 44100}, {11025, 22050}, {44100, 22050}, {44100, 11025},
        {44100, 48000}, {48000, 44100}, {44100, 45000}, {44100, 44000}, {44100, 44101},
        {8000, 44100},  {33075, 44100}, {32000, 44100}, {44100, 8000},
    };
    // A fixed seed repeats the same samples on each run, so a failure can be reproduced from its
    // trace.
    std::mt19937 random(21);
    for (std::int8_t mode = 0; mode <= 2; ++mode) {
        antiAliasMode = mode;
        for (FormatCode layout = mono8; layout <= stereo16; ++layout) {
            for (const RatePair& pair : pairs) {
                // One to eight frames are fewer than, or barely more than, the four an
                // interpolation reads; some of them give no target frame at all, such as 3 at a
                // quarter of the rate.
                for (const std::int32_t frames : {1, 2, 3, 5, 8, 67, 2053}) {
                    SCOPED_TRACE(::testing::Message()
                                 << "mode " << int(mode) << " layout " << int(layout) << " "
                                 << pair.rate << " to " << pair.newRate << ", " << frames
                                 << " frames");
                    expectInPlaceMatchesReference(random, layout, pair.rate, pair.newRate, frames);
                }
            }
        }
    }
}

// Long runs at close rates, where the writing overtakes thousands of source frames.
TEST_F(Resampling, LongRunsAtCloseRatesMatchAnUntouchedCopy) {
    struct Case {
        const char* name;
        FormatCode layout;
        std::uint32_t rate, newRate;
        std::int32_t frames;
    };
    // When raising, a target frame is written ahead of the source frame it comes from, so unread
    // source must be saved first. At 44100 to 45000, 300000 frames become 306122, and the writing
    // ends 6122 frames past the source's end. The mode is the parabolic one that SetUp restores.
    const Case cases[] = {
        {"a rise of one in 44100", mono16, 44100, 44101, 200000},
        {"a rise of two per cent", stereo8, 44100, 45000, 300000},
        {"a fall of a quarter per cent", stereo16, 44100, 44000, 300000},
        {"a rise by 48/44.1", mono8, 44100, 48000, 500000},
    };
    std::mt19937 random(33);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectInPlaceMatchesReference(random, c.layout, c.rate, c.newRate, c.frames);
    }
}

// Resamples from an untouched source into another block that holds exactly the result,
// behind and before a few frames that must stay as they were.
void expectIntoMatchesReference(std::mt19937& random, FormatCode layout, std::uint32_t rate,
                                std::uint32_t newRate, std::int32_t frames) {
    const Bytes source = randomFrames(random, layout, frames);
    const Bytes expected = referenceResample(source, layout, rate, newRate);
    // In bytes, not frames: 8 on each side of the target.
    const std::size_t guard = 8;
    Bytes target(guard + expected.size() + guard, 0x5A);
    ASSERT_FALSE(resampleInto(target.data() + guard, source.data(), headerOf(layout, rate), newRate,
                              frames));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(),
                           target.begin() + static_cast<std::ptrdiff_t>(guard)));
    // The middle may contain 0x5A by chance, so those found in the expected result are subtracted.
    // What remains must be the 16 guard bytes, which shows that neither side was overwritten.
    EXPECT_EQ(std::count(target.begin(), target.end(), 0x5A) -
                  std::count(expected.begin(), expected.end(), 0x5A),
              static_cast<std::ptrdiff_t>(2 * guard));
}

// Runs longer than the slices a whole run is fed in, at the exact steps that go by phases and
// at steps that do not, in place and into another block.
TEST_F(Resampling, LongRunsFedInSlicesMatchAnUntouchedCopy) {
    struct Case {
        const char* name;
        FormatCode layout;
        std::int8_t mode;
        std::uint32_t rate, newRate;
        std::int32_t frames;
    };
    // The odd lengths make the closing rule visible. Halving 300001 frames gives 150000, whose
    // last step lands on frame 299998, yet the result must end with frame 300000.
    const Case cases[] = {
        {"halving", mono8, 2, 44100, 22050, 300001},
        {"a quarter", stereo16, 2, 44100, 11025, 300003},
        {"doubling, nearest sample", stereo16, 0, 22050, 44100, 70001},
        {"doubling, line", mono16, 1, 22050, 44100, 70002},
        {"doubling, parabolas", stereo8, 2, 22050, 44100, 70003},
        {"four times, parabolas", mono8, 2, 11025, 44100, 40001},
        {"a rise by 48/44.1, line", stereo16, 1, 44100, 48000, 150000},
    };
    std::mt19937 random(45);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        antiAliasMode = c.mode;
        // Each call draws fresh samples from the shared generator, so the two routes are checked
        // on different data, each against its own reference.
        expectInPlaceMatchesReference(random, c.layout, c.rate, c.newRate, c.frames);
        expectIntoMatchesReference(random, c.layout, c.rate, c.newRate, c.frames);
    }
}

// Into another block, the target holds the result only: a run that gives no frame writes
// none, and equal rates copy.
TEST_F(Resampling, IntoAnotherBlockWritesOnlyTheResult) {
    struct Case {
        const char* name;
        std::uint32_t rate, newRate;
        std::int32_t frames;
        Bytes expected;
    };
    const Bytes source{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Three frames at a quarter of the rate come to 0.75, so none is written. Halving them comes
    // to 1.5, so one is, and it is the last source frame, bytes 9 to 12. Equal rates must copy
    // here, whereas in place there is nothing to do.
    const Case cases[] = {
        {"one frame to a quarter of the rate", 44100, 11025, 3, {}},
        {"no source rate", 0, 44100, 3, {}},
        {"no new rate", 44100, 0, 3, {}},
        {"no frames", 11025, 44100, 0, {}},
        {"equal rates", 22050, 22050, 3, source},
        {"halving ends on the last frame", 22050, 11025, 3, {9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes target(source.size(), 0x5A);
        EXPECT_FALSE(resampleInto(target.data(), source.data(), headerOf(stereo16, c.rate),
                                  c.newRate, c.frames));
        EXPECT_TRUE(std::equal(c.expected.begin(), c.expected.end(), target.begin()));
        // Bytes behind the result must keep their fill, also where the result is empty and the
        // whole target has to stay untouched.
        EXPECT_TRUE(std::all_of(target.begin() + static_cast<std::ptrdiff_t>(c.expected.size()),
                                target.end(), [](std::uint8_t b) { return b == 0x5A; }));
    }
}

// Cancelled at its first step, after 65536 target frames, a run reports that it did not
// finish and has not written the whole result; thinning leaves the frames it had not reached
// as they were.
TEST_F(Resampling, ACancelledRunStopsAtItsNextStepAndSaysSo) {
    // Declared ahead of the work objects in the loop, so the platform is still there when each of
    // them ends.
    tessarune::testing::HeadlessPlatform platform;
    platform.install();
    platform.clockStepMs = 1000;
    const struct {
        const char* name;
        std::uint32_t newRate;
    } cases[] = {
        {"thinned", 11025},
        {"raised by phases", 44100},
        {"raised by interpolation", 30000},
    };
    constexpr std::int32_t frames = 200000;
    std::vector<int> values(frames);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Values run from -125 to 125 and repeat every 251 frames, so they fit 8 bits and
        // neighbouring frames differ. A run stopped early therefore cannot look like a finished
        // one.
        values[i] = static_cast<int>(i % 251) - 125;
    }
    const Bytes input = encode(false, values);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes whole = input;
        whole.resize(input.size() * 2);
        // This run has no LongWork around it and must finish. From the second case on,
        // cancelAtUpdate still holds 1, so it also shows that the setting does not stop such a
        // run.
        ASSERT_FALSE(resample(whole.data(), headerOf(mono8, 22050), c.newRate, 0, frames));
        Bytes buffer = input;
        // Room for the largest result: 200000 frames at twice the rate are 400000 bytes in mono8.
        buffer.resize(input.size() * 2);
        platform.cancelAtUpdate = 1;
        // Must exist before the call that is to be cancelled, and lasts until the end of this
        // round of the loop.
        const LongWork work("Change Frequency");
        EXPECT_TRUE(resample(buffer.data(), headerOf(mono8, 22050), c.newRate, 0, frames));
        EXPECT_TRUE(work.cancelled());
        EXPECT_NE(buffer, whole);
        // Thinning writes forward from the start, so after 65536 one-byte frames all from 70000 on
        // is still source. A finished run would have written 100000. Raising the rate has no such
        // untouched stretch to compare.
        if (c.newRate < 22050) {
            EXPECT_TRUE(
                std::equal(buffer.begin() + 70000, buffer.begin() + frames, input.begin() + 70000));
        }
    }
}

}  // namespace
}  // namespace tessarune

namespace tessarune {
namespace {

// The stream fed in pieces of every size against the sample-at-a-time definition, over every
// mode and layout, at rises by phases, by added and by multiplied positions, and extreme ones.
TEST(ResamplingStreamPieces, EverySplitGivesTheFramesOfTheDefinition) {
    struct RatePair {
        std::uint32_t rate, newRate;
    };
    // The extreme pairs turn one source frame into 441 or 800 target frames, or keep one in ten,
    // where a short source may give no output at all.
    const RatePair pairs[] = {{4410, 44100}, {44099, 44100}, {22050, 44100}, {11025, 44100},
                              {100, 44100},  {60, 48000},    {44100, 4410}, {32000, 44100}};
    std::mt19937 random(77);
    for (std::int8_t mode = 0; mode <= 2; ++mode) {
        antiAliasMode = mode;
        for (FormatCode layout = mono8; layout <= stereo16; ++layout) {
            for (const RatePair& pair : pairs) {
                // Between 1 and 150 frames, so that the ends of the sound, where silence stands in
                // for missing neighbours, make up a large share of it.
                const std::int32_t frames = 1 + static_cast<std::int32_t>(random() % 150);
                const Bytes source = randomFrames(random, layout, frames);
                const Bytes expected = referenceResample(source, layout, pair.rate, pair.newRate);
                const std::size_t frameSize = frameBytes(layout);
                // Pieces of one to three frames are shorter than the four an interpolation needs,
                // so the stream has to carry frames over from one feed to the next.
                for (std::size_t piece = 1; piece <= 9; ++piece) {
                    SCOPED_TRACE(::testing::Message()
                                 << "mode " << int(mode) << " layout " << int(layout) << " "
                                 << pair.rate << " to " << pair.newRate << ", " << frames
                                 << " frames in pieces of " << piece);
                    ResamplingStream stream;
                    // The total is given in advance, and a fresh stream is begun for each piece
                    // size.
                    stream.begin(headerOf(layout, pair.rate), pair.newRate, frames);
                    std::vector<std::uint8_t> out;
                    // Each piece holds whole frames; the last may be shorter. Output gathers in
                    // the same vector across the calls, and only the sum of all feeds is compared.
                    for (std::size_t at = 0; at < source.size(); at += piece * frameSize) {
                        const std::size_t size = std::min(piece * frameSize, source.size() - at);
                        stream.feed(std::span<const std::uint8_t>(source.data() + at, size), out);
                    }
                    ASSERT_TRUE(Bytes(out.begin(), out.end()) == expected);
                }
            }
        }
    }
    // This test does not use the fixture that resets the mode, so it puts the default back itself.
    resetResampling();
}

}  // namespace
}  // namespace tessarune
