/*
 * Checks that StreamedConversion, fed a sample run in blocks, gives the same bytes as the separate
 * steps run in place on the whole buffer. Random frames go through wholeConversion for the
 * expected bytes, then through streamedConversion once for each chosen way of cutting them. Both
 * paths run under the same shared settings, mixOptions and antiAliasMode, which have to be set
 * before either starts. A stream is used in the order begin, scan if needsFirstPass says so, feed,
 * finish. The last two tests cover what begin refuses and how finish reports incomplete input.
 */
#include "formats/streamed_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "formats/format_list.h"
#include "formats/mixing.h"
#include "formats/resampling.h"
#include "formats/sample_conversion.h"
#include "formats/sample_cursor.h"
#include "formats/wav_header.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using Bytes = std::vector<std::uint8_t>;
using tessarune::testing::headerFor;

WavHeader headerOf(FormatCode layout, std::uint32_t rate) {
    return headerFor(isStereo(layout) ? 2 : 1, isWide(layout) ? 16 : 8, rate);
}

WavHeader listedHeader(int index) {
    WavHeader header = headerTemplate;
    formatFromIndex(header, index);
    return header;
}

// Random channel values over the whole range, or a quiet run whose stereo sums all fit.
Bytes randomFrames(FormatCode layout, int frames, bool quiet, std::mt19937& random) {
    const int limit = isWide(layout) ? 32767 : 127;
    // A third of the range leaves room for a sum of two: 32767 / 3 is 10922, so a stereo pair adds
    // up to at most 21844; for 8 bits it is 42 and 84. The loud range goes one lower on the
    // negative side, to -32768 or -128.
    const int reach = quiet ? limit / 3 : limit;
    std::uniform_int_distribution<int> value(-reach - (quiet ? 0 : 1), reach);
    std::vector<int> values(static_cast<std::size_t>(frames * (isStereo(layout) ? 2 : 1)));
    for (int& v : values) {
        v = value(random);
    }
    return tessarune::testing::encodeSamples(isWide(layout), values);
}

// The whole run converted in place, step by step as the document conversion does it: the rate,
// then the bit depth, then the channels.
Bytes wholeConversion(const Bytes& input, const WavHeader& from, const WavHeader& to) {
    const auto frames = static_cast<std::int32_t>(input.size() / from.blockAlign);
    const std::int32_t resultFrames = from.sampleRate == to.sampleRate
                                          ? frames
                                          : scaleFloor(frames, from.sampleRate, to.sampleRate);
    // The largest frame at any step, not just at the two ends. Going from 8-bit stereo to 16-bit
    // mono, both 2 bytes a frame, passes through 16-bit stereo at 4, so 300 frames at one rate
    // need 1200 bytes although input and result take 600.
    const std::size_t largest = std::max<std::size_t>({from.blockAlign, 4u, to.blockAlign});
    // input.size() covers a falling rate, where the result has fewer frames than the input; the 1
    // gives an empty run a real address to pass on.
    Bytes buffer(std::max<std::size_t>(
        {input.size(), static_cast<std::size_t>(resultFrames) * largest, std::size_t{1}}));
    std::copy(input.begin(), input.end(), buffer.begin());
    // Describes what the buffer holds at the moment, so it has to change after a step and before
    // the next one reads it.
    WavHeader header = from;
    std::int32_t count = frames;
    if (to.sampleRate != from.sampleRate) {
        EXPECT_FALSE(resample(buffer.data(), header, to.sampleRate, 0, count));
        count = resultFrames;
        header.sampleRate = to.sampleRate;
    }
    // This step gets the header with the old depth; only afterwards is it rebuilt, with the
    // target's depth and still the source's channels.
    if (header.bitsPerSample < to.bitsPerSample) {
        widenInPlace(buffer.data(), header, 0, count);
    } else if (header.bitsPerSample > to.bitsPerSample) {
        narrowInPlace(buffer.data(), header, 0, count);
    }
    header = headerFor(header.channels, to.bitsPerSample, header.sampleRate);
    if (header.channels != to.channels) {
        convertChannels(buffer.data(), header, to, 0, count);
    }
    buffer.resize(static_cast<std::size_t>(count) * to.blockAlign);
    return buffer;
}

// How the input is cut into blocks: a number of bytes, or random sizes when 0.
struct Split {
    const char* name;
    // Counts whole frames and wins over bytes when not 0; random sizes need both to be 0.
    std::size_t frames;
    std::size_t bytes;
};

// Five bytes cuts through frames of 2 and 4 bytes: with 4, the first block ends one byte into the
// second frame. The huge frame count is clipped to the input, which makes it one block. That entry
// has to stay last, since the long run picks it with last(1).
const Split splits[] = {
    {"one frame", 1, 0},  {"two frames", 2, 0}, {"three frames", 3, 0},     {"seven frames", 7, 0},
    {"five bytes", 0, 5}, {"random", 0, 0},     {"one block", 1u << 30, 0},
};

// Hands over the input in order as views into it, without empty blocks; an empty input makes no
// call at all.
void forEachBlock(const Bytes& input, const Split& split, std::size_t frameSize,
                  const std::function<void(std::span<const std::uint8_t>)>& take) {
    // Seeded anew in each call, so scan and feed see the same random cuts.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> randomBytes(1, 3000);
    for (std::size_t at = 0; at < input.size();) {
        std::size_t bytes = split.frames != 0 ? split.frames * frameSize : split.bytes;
        if (bytes == 0) {
            bytes = randomBytes(random);
        }
        bytes = std::min(bytes, input.size() - at);
        take(std::span(input).subspan(at, bytes));
        at += bytes;
    }
}

Bytes streamedConversion(const Bytes& input, const WavHeader& from, const WavHeader& to,
                         const Split& split) {
    StreamedConversion conversion;
    EXPECT_TRUE(
        conversion.begin(from, to, static_cast<std::int64_t>(input.size() / from.blockAlign)));
    // The first pass has to see the whole input before the first feed, so the input is walked
    // twice.
    if (conversion.needsFirstPass()) {
        forEachBlock(input, split, from.blockAlign,
                     [&](std::span<const std::uint8_t> block) { conversion.scan(block); });
    }
    Bytes out;
    forEachBlock(input, split, from.blockAlign,
                 [&](std::span<const std::uint8_t> block) { conversion.feed(block, out); });
    EXPECT_TRUE(conversion.finish(out));
    EXPECT_EQ(out.size(), static_cast<std::size_t>(conversion.outputFrames()) * to.blockAlign);
    return out;
}

struct MixCase {
    MixMode stereoToMono;
    std::int8_t monoToStereo;
    bool quiet;
};

// Only the options that the conversion reads, each once.
bool isReadBy(const MixCase& mix, FormatCode from, FormatCode to) {
    // Stands for the options a conversion ignores, so that it runs with one value of them. Of the
    // 20 cases, stereo to mono keeps 10 (five modes, loud and quiet), mono to stereo keeps 2 and
    // an unchanged channel count keeps 1.
    const bool plain = mix.stereoToMono == mixHalf && !mix.quiet;
    if (isStereo(from) && !isStereo(to)) {
        return mix.monoToStereo == 0;
    }
    if (!isStereo(from) && isStereo(to)) {
        return plain;
    }
    return plain && mix.monoToStereo == 0;
}

std::vector<MixCase> mixCases() {
    std::vector<MixCase> cases;
    for (MixMode stereoToMono : {mixRaw, mixHalf, mixSmart, mixVolumeTweak, MixMode{4}}) {
        for (std::int8_t monoToStereo : {0, 1}) {
            for (bool quiet : {false, true}) {
                cases.push_back({stereoToMono, monoToStereo, quiet});
            }
        }
    }
    return cases;
}

// The tests write to mixOptions and antiAliasMode, which outlive a test, so both resets run before
// and after each one.
class StreamedConversionTest : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        resetResampling();
        resetMixing();
    }
};

TEST_F(StreamedConversionTest, GivesTheWholeRunsBytesForEveryBlockSplit) {
    const FormatCode layouts[] = {mono8, stereo8, mono16, stereo16};
    // Exact steps of 2 and 4 both ways, steps that are not exact, and close rates.
    const std::uint32_t rates[] = {8000, 11025, 22050, 44000, 44100, 48000};
    // The longest runs past the stream's pieces of target frames and the blocks of its phases,
    // in one block and at one anti-alias mode only: those loops do not depend on the mode.
    struct Length {
        int frames;
        // How many entries of splits to use, counted from its end.
        std::size_t splitCount;
        bool everyMode;
    };
    const std::size_t all = std::size(splits);
    const Length lengths[] = {{0, all, true}, {1, all, true}, {2, all, true},   {3, all, true},
                              {4, all, true}, {7, all, true}, {300, all, true}, {20000, 1, false}};
    // One generator with a fixed seed feeds all cases in turn: runs repeat exactly, but adding or
    // removing a case changes the data of those after it.
    std::mt19937 random(1);
    for (const FormatCode layout : layouts) {
        for (const std::uint32_t rate : rates) {
            const WavHeader from = headerOf(layout, rate);
            for (int index = 0; index < static_cast<int>(formatList.size()); ++index) {
                const WavHeader to = listedHeader(index);
                const FormatCode toLayout = formatCodeOf(to.channels, to.bitsPerSample);
                for (const MixCase& mix : mixCases()) {
                    if (!isReadBy(mix, layout, toLayout)) {
                        continue;
                    }
                    // Set before either conversion runs, as the expected and the streamed bytes
                    // must come from the same options.
                    mixOptions = {0, mixRaw, mix.stereoToMono, mix.monoToStereo};
                    for (const auto [length, splitCount, everyMode] : lengths) {
                        const Bytes input = randomFrames(layout, length, mix.quiet, random);
                        // Only a rising rate interpolates.
                        const std::int8_t firstMode = everyMode && to.sampleRate > rate ? 0 : 2;
                        // Goes through modes 0, 1 and 2 for a short run at a rising rate, such as
                        // 8000 to 44100 Hz, and mode 2 alone otherwise.
                        for (std::int8_t mode = firstMode; mode <= 2; ++mode) {
                            antiAliasMode = mode;
                            const Bytes expected = wholeConversion(input, from, to);
                            for (const Split& split : std::span(splits).last(splitCount)) {
                                SCOPED_TRACE(std::to_string(frameBytes(layout)) + "-byte " +
                                             (isStereo(layout) ? "stereo" : "mono") + " at " +
                                             std::to_string(rate) + " Hz to " +
                                             std::string(formatList[index].name) + ", " +
                                             std::to_string(length) + " frames, mix " +
                                             std::to_string(mix.stereoToMono) + "/" +
                                             std::to_string(mix.monoToStereo) +
                                             (mix.quiet ? " quiet" : "") + ", anti-alias " +
                                             std::to_string(mode) + ", blocks of " + split.name);
                                ASSERT_EQ(streamedConversion(input, from, to, split), expected);
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST_F(StreamedConversionTest, RefusesWhatTheWholeConversionRefuses) {
    struct Case {
        const char* name;
        WavHeader from;
        WavHeader to;
        std::int64_t frames;
    };
    const WavHeader cd = headerOf(stereo16, 44100);
    WavHeader threeChannels = headerFor(3, 16, 44100);
    WavHeader wrongAlign = cd;
    wrongAlign.blockAlign = 3;
    // The size cases in numbers: 600000000 Hz at 4 bytes a frame is 2400000000 bytes a second,
    // more than a signed 32-bit value holds. 1 << 31 frames of one byte are one more than its
    // maximum. 1 << 28 frames fit at the source, but four times the rate and four times the frame
    // size make 1 << 32 bytes.
    const Case cases[] = {
        {"three channels", threeChannels, cd, 10},
        {"24 bits", headerFor(2, 24, 44100), cd, 10},
        {"block size of no layout", wrongAlign, cd, 10},
        {"no source rate", headerOf(mono8, 0), cd, 10},
        {"no target rate", cd, headerOf(mono8, 0), 10},
        {"a rate whose byte rate does not fit", cd, headerOf(stereo16, 600000000), 10},
        {"a negative length", cd, cd, -1},
        {"more frames than a document holds", headerOf(mono8, 11025), headerOf(mono8, 11025),
         std::int64_t{1} << 31},
        {"a result past the largest block", headerOf(mono8, 11025), headerOf(stereo16, 44100),
         std::int64_t{1} << 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamedConversion conversion;
        EXPECT_FALSE(conversion.begin(c.from, c.to, c.frames));
    }
}

TEST_F(StreamedConversionTest, FinishReportsAnInputThatIsNotThePromisedFrames) {
    struct Case {
        const char* name;
        MixMode stereoToMono;
        int fedFrames;
        int extraBytes;
        bool scanned;
        // What finish should return; it also decides how much a first pass gets to see.
        bool complete;
    };
    const Case cases[] = {
        {"all of it", mixHalf, 10, 0, false, true},
        {"all of it after the first pass", mixVolumeTweak, 10, 0, true, true},
        {"frames missing", mixHalf, 7, 0, false, false},
        {"frames past the end", mixHalf, 12, 0, false, false},
        {"a partial frame at the end", mixHalf, 10, 1, false, false},
        {"no first pass", mixVolumeTweak, 10, 0, false, false},
        {"a first pass over too little", mixVolumeTweak, 10, 0, true, false},
    };
    std::mt19937 random(3);
    const WavHeader from = headerOf(stereo16, 22050);
    // Double the rate at one byte a frame: the promised 10 frames make 20 bytes.
    const WavHeader to = headerOf(mono8, 44100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mixOptions.stereoToMonoMode = c.stereoToMono;
        Bytes input = randomFrames(stereo16, c.fedFrames, false, random);
        input.resize(input.size() + static_cast<std::size_t>(c.extraBytes));
        StreamedConversion conversion;
        ASSERT_TRUE(conversion.begin(from, to, 10));
        ASSERT_EQ(conversion.needsFirstPass(), c.stereoToMono == mixVolumeTweak);
        if (c.scanned) {
            // 4 bytes are one stereo frame out of the ten.
            conversion.scan(std::span(input).first(c.complete ? input.size() : 4));
        }
        Bytes out;
        conversion.feed(input, out);
        EXPECT_EQ(conversion.finish(out), c.complete);
        // The output has its promised length even when the input falls short or runs over, so only
        // the return value of finish tells these cases apart.
        EXPECT_EQ(out.size(), 20u);
    }
}

}  // namespace
}  // namespace tessarune
