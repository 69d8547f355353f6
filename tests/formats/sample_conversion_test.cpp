/*
 * Checks changes of sample width and channel count, from one SampleCursor frame up to whole runs
 * in separate or shared buffers. Tables of worked values fix the rounding and the order of mixing
 * and width change; convertFrames is then compared with a frame-by-frame conversion for all
 * sixteen codes. The in-place functions are in turn compared with convertFrames. Mixing depends on
 * global options and a global scale, which the fixture resets around each test.
 */
#include "formats/sample_conversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "formats/mixing.h"
#include "formats/sample_cursor.h"
#include "formats/wav_header.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes encode(bool wide, const std::vector<int>& values) {
    return tessarune::testing::encodeSamples(wide, values);
}

// Takes the sample rate from headerTemplate and derives the rest from the layout. byteRate comes
// last because it multiplies by the blockAlign set just before.
WavHeader headerOf(FormatCode layout) {
    WavHeader header = headerTemplate;
    header.channels = isStereo(layout) ? 2 : 1;
    header.bitsPerSample = isWide(layout) ? 16 : 8;
    header.blockAlign = static_cast<std::uint16_t>(frameBytes(layout));
    header.byteRate = header.sampleRate * header.blockAlign;
    return header;
}

// The tests overwrite mixOptions and scanning for a peak changes mixScale; without the reset a
// later test would mix with leftovers.
class SampleConversion : public ::testing::Test {
  protected:
    void SetUp() override { resetMixing(); }
    void TearDown() override { resetMixing(); }
};

TEST_F(SampleConversion, CursorLayoutChangesFollowTheMixOptions) {
    enum class Change { wide, narrow, stereo, mono };
    struct Case {
        const char* name;
        SampleCursor before;
        Change change;
        MixOptions options;
        SampleCursor after;
    };
    // The last two members matter here: how two channels are combined into one, and whether a mono
    // sample is halved when it is copied to both channels.
    const MixOptions exact{0, mixRaw, mixRaw, 0};
    const MixOptions halved{0, mixRaw, mixHalf, 1};
    // Widening multiplies by 256, so 127 becomes 32512 and not full scale. Narrowing and halving
    // round down: -1 stays -1 when narrowed, and -3 halved is -2. A raw mix of 30000 and 30000 is
    // 60000, clamped to 32767, while the halved mix is 30000.
    const Case cases[] = {
        {"widen", {127, -128, stereo8}, Change::wide, exact, {32512, -32768, stereo16}},
        {"widen 16-bit", {5, 0, mono16}, Change::wide, exact, {5, 0, mono16}},
        {"narrow", {-1, 32767, stereo16}, Change::narrow, exact, {-1, 127, stereo8}},
        {"narrow lowest", {-32768, 0, mono16}, Change::narrow, exact, {-128, 0, mono8}},
        {"narrow 8-bit", {5, 0, mono8}, Change::narrow, exact, {5, 0, mono8}},
        {"stereo exact", {-3, 0, mono16}, Change::stereo, exact, {-3, -3, stereo16}},
        {"stereo halved", {-3, 0, mono16}, Change::stereo, halved, {-2, -2, stereo16}},
        {"stereo of stereo", {1, 2, stereo8}, Change::stereo, halved, {1, 2, stereo8}},
        {"mono raw", {30000, 30000, stereo16}, Change::mono, exact, {32767, 30000, mono16}},
        {"mono halved", {30000, 30000, stereo16}, Change::mono, halved, {30000, 30000, mono16}},
        {"mono 8-bit", {-128, -128, stereo8}, Change::mono, exact, {-128, -128, mono8}},
        {"mono of mono", {9, 0, mono8}, Change::mono, halved, {9, 0, mono8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cursor's methods take no options and read this global, so it must be set before the
        // change is made.
        mixOptions = c.options;
        SampleCursor cursor = c.before;
        switch (c.change) {
            case Change::wide:
                cursor.toWide();
                break;
            case Change::narrow:
                cursor.toNarrow();
                break;
            case Change::stereo:
                cursor.toStereo();
                break;
            case Change::mono:
                cursor.toMono();
                break;
        }
        EXPECT_EQ(cursor.layout, c.after.layout);
        EXPECT_EQ(cursor.value(), c.after.left);
        // After a change to mono only the left value counts, so the right values listed for mono
        // results in the table are not compared.
        if (isStereo(cursor.layout)) {
            EXPECT_EQ(cursor.right, c.after.right);
        }
    }
}

// The order shows in the results. Raw 8-bit 127 and 127 are clamped to 127 and then widened to
// 32512; widening first would give 65024, clamped to 32767.
TEST_F(SampleConversion, ConvertFramesCombinesAtTheSourceWidthAndHalvesAtTheTargetWidth) {
    struct Case {
        const char* name;
        FormatCode from;
        FormatCode to;
        MixOptions options;
        std::vector<int> source;
        std::vector<int> expected;
    };
    const MixOptions raw{0, mixRaw, mixRaw, 0};
    const MixOptions half{0, mixRaw, mixHalf, 1};
    // For -32768 and -1 mixed to 8 bits, the sum -32769 is halved downwards to -16385, and
    // dividing by 256 downwards gives -65. Halving towards zero would give -64. For 16-bit mono to
    // 8-bit stereo, -32768 is narrowed to -128 first and then halved to -64.
    const Case cases[] = {
        {"widen", mono8, mono16, raw, {-128, 0, 127}, {-32768, 0, 32512}},
        {"narrow", mono16, mono8, raw, {-32768, -1, 0, 32767}, {-128, -1, 0, 127}},
        {"16-bit stereo to mono, raw", stereo16, mono16, raw, {30000, 30000}, {32767}},
        {"16-bit stereo to mono, half", stereo16, mono16, half, {30000, 30000}, {30000}},
        // Combined with the 8-bit limits, then widened.
        {"8-bit stereo to 16-bit mono, raw", stereo8, mono16, raw, {127, 127}, {32512}},
        {"8-bit stereo to 16-bit mono, half", stereo8, mono16, half, {127, 127}, {32512}},
        {"16-bit stereo to 8-bit mono", stereo16, mono8, half, {-32768, -1}, {-65}},
        // Widened, then halved: -3 * 256 / 2.
        {"8-bit mono to 16-bit stereo, half", mono8, stereo16, half, {-3}, {-384, -384}},
        {"8-bit mono to 16-bit stereo, exact", mono8, stereo16, raw, {-3}, {-768, -768}},
        {"16-bit mono to 8-bit stereo, half", mono16, stereo8, half, {-32768}, {-64, -64}},
        {"16-bit mono to 16-bit stereo, half", mono16, stereo16, half, {-3}, {-2, -2}},
        {"each sample narrowed", stereo16, stereo8, half, {256, -257}, {1, -2}},
        {"copy", stereo8, stereo8, half, {1, -2}, {1, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes source = encode(isWide(c.from), c.source);
        // Sized from the expected values and filled with 0xAA, so a frame that is not written
        // fails the comparison.
        Bytes target(c.expected.size() * (isWide(c.to) ? 2 : 1), 0xAA);
        const auto frames = static_cast<std::int32_t>(source.size() / frameBytes(c.from));
        // A conversion code is the source layout plus four times the target layout; stereo8 (1) to
        // mono16 (2) is 9.
        convertFrames(target.data(), source.data(), frames,
                      static_cast<ConversionCode>(c.from + 4 * c.to), c.options);
        EXPECT_EQ(target, encode(isWide(c.to), c.expected));
    }
}

// The conversion as the table of conversion codes gives it, frame by frame through the cursor.
void referenceConvert(std::uint8_t* target, const std::uint8_t* source, std::int32_t frames,
                      ConversionCode code, const MixOptions& options) {
    // SampleCursor mixes by the global options, so the ones passed in have to be installed before
    // the first frame.
    mixOptions = options;
    const auto from = static_cast<FormatCode>(code & 3);
    const auto to = static_cast<FormatCode>(code >> 2);
    // Mixing to mono needs a scale that depends on the whole run, so the peak is scanned before
    // the first frame is converted. The two pointers are the left and right channel, one sample
    // apart, and the stride of 2 skips the other channel.
    if (isStereo(from) && !isStereo(to)) {
        if (isWide(from)) {
            scanPeak16(source, source + 2, frames, 2, options.stereoToMonoMode);
        } else {
            scanPeak8(source, source + 1, frames, 2, options.stereoToMonoMode);
        }
    }
    for (std::int32_t i = 0; i < frames; ++i) {
        SampleCursor cursor;
        cursor.init(source + i * frameBytes(from), from);
        // Mixing comes before the width change and the copy to two channels after it. Swapping
        // these steps would clamp or round at the wrong width.
        if (isStereo(from) && !isStereo(to)) {
            cursor.toMono();
        }
        if (isWide(to)) {
            cursor.toWide();
        } else {
            cursor.toNarrow();
        }
        if (!isStereo(from) && isStereo(to)) {
            cursor.toStereo();
        }
        cursor.store(target + i * frameBytes(to));
    }
}

// Random channel values, loud enough that every mix mode must scale.
Bytes randomFrames(std::mt19937& random, FormatCode layout, std::int32_t frames) {
    Bytes bytes(static_cast<std::size_t>(frames * frameBytes(layout)));
    // Built from raw bytes, so both widths get values over their full range.
    for (std::uint8_t& byte : bytes) {
        byte = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

TEST_F(SampleConversion, EveryCodeAndModeMatchesTheFrameByFrameConversion) {
    std::mt19937 random(3);
    constexpr std::int32_t frames = 2600;  // more than two blocks, and a part block
    // The low two bits are the source layout and the next two the target layout, so 0 to 15 covers
    // every pairing, including the four plain copies.
    for (int code = 0; code < 16; ++code) {
        const auto from = static_cast<FormatCode>(code & 3);
        const auto to = static_cast<FormatCode>(code >> 2);
        for (MixMode mode = mixRaw; mode <= mixVolumeTweak; ++mode) {
            for (std::int8_t monoToStereo = 0; monoToStereo <= 1; ++monoToStereo) {
                SCOPED_TRACE(::testing::Message() << "code " << code << " mode " << int(mode)
                                                  << " mono to stereo " << int(monoToStereo));
                const MixOptions options{0, mixRaw, mode, monoToStereo};
                const Bytes source = randomFrames(random, from, frames);
                Bytes expected(static_cast<std::size_t>(frames * frameBytes(to)));
                referenceConvert(expected.data(), source.data(), frames,
                                 static_cast<ConversionCode>(code), options);
                // Copied now because the convertFrames calls below may set the global scale again.
                const MixScale expectedScale = mixScale;
                // Puts the global options back to their startup values, so convertFrames passes
                // for other modes only if it follows the options it is given.
                mixOptions = startupMixOptions;

                Bytes apart(expected.size(), 0xAA);
                convertFrames(apart.data(), source.data(), frames,
                              static_cast<ConversionCode>(code), options);
                EXPECT_EQ(apart, expected);
                EXPECT_EQ(mixScale.scale, expectedScale.scale);

                // In one buffer: a smaller result from the same start, a larger one from a
                // source moved to the end of the region.
                const std::size_t size = std::max(source.size(), expected.size());
                Bytes shared(size, 0xAA);
                // From mono8 to stereo16 the source takes 2600 bytes and the result 10400, so the
                // source starts at 7800. Frame i is then read at 7800 + i and written at 4 * i,
                // and the writing catches up with the reading only at the end. For a result no
                // larger than the source the offset is 0.
                const std::size_t sourceAt = size - source.size();
                std::copy(source.begin(), source.end(), shared.begin() + sourceAt);
                convertFrames(shared.data(), shared.data() + sourceAt, frames,
                              static_cast<ConversionCode>(code), options);
                EXPECT_TRUE(std::equal(expected.begin(), expected.end(), shared.begin()));
            }
        }
    }
}

TEST_F(SampleConversion, WidenAndNarrowInPlaceKeepTheBytesAroundTheRun) {
    const WavHeader stereo8Header = headerOf(stereo8);
    const WavHeader stereo16Header = headerOf(stereo16);
    // One stereo8 frame to leave alone, two to widen, four filler bytes for the growth and a last
    // guard byte. The samples -128, 0, 127 and -127 become -32768, 0, 32512 and -32512.
    Bytes buffer{7, 7, 0, 128, 255, 1, 0xEE, 0xEE, 0xEE, 0xEE, 0x55};
    widenInPlace(buffer.data(), stereo8Header, 1, 2);
    EXPECT_EQ(buffer, (Bytes{7, 7, 0x00, 0x80, 0x00, 0x00, 0x00, 0x7F, 0x00, 0x81, 0x55}));

    // Passes a moved pointer with start 0, because start counts stereo16 frames of 4 bytes and
    // can't express an offset of 2 bytes. The four bytes freed at the end keep what the widening
    // wrote.
    narrowInPlace(buffer.data() + 2, stereo16Header, 0, 2);
    EXPECT_EQ(buffer, (Bytes{7, 7, 0, 128, 255, 1, 0x00, 0x7F, 0x00, 0x81, 0x55}));
}

// Widening in place grows over its own source: written front to back, the first sample's two bytes
// would cover the second sample before it is read. An odd length of 3001 frames leaves a remainder
// for code that works in even-sized groups.
TEST_F(SampleConversion, WidenAndNarrowInPlaceMatchTheirConversionsOnLongRuns) {
    std::mt19937 random(5);
    constexpr std::int32_t frames = 3001;
    for (const FormatCode narrow : {mono8, stereo8}) {
        // Layout codes differ by 2 between 8 and 16 bits with the same channel count, so mono8 (0)
        // pairs with mono16 (2).
        const auto wide = static_cast<FormatCode>(narrow + 2);
        SCOPED_TRACE(static_cast<int>(narrow));
        const Bytes eightBit = randomFrames(random, narrow, frames);
        Bytes expected(eightBit.size() * 2);
        convertFrames(expected.data(), eightBit.data(), frames,
                      static_cast<ConversionCode>(narrow + 4 * wide), startupMixOptions);
        // Exactly the size of the widened run, with the 8-bit source in its first half.
        Bytes buffer(expected.size());
        std::copy(eightBit.begin(), eightBit.end(), buffer.begin());
        widenInPlace(buffer.data(), headerOf(narrow), 0, frames);
        EXPECT_EQ(buffer, expected);

        const Bytes sixteenBit = randomFrames(random, wide, frames);
        Bytes narrowed(sixteenBit.size() / 2);
        convertFrames(narrowed.data(), sixteenBit.data(), frames,
                      static_cast<ConversionCode>(wide + 4 * narrow), startupMixOptions);
        buffer = sixteenBit;
        narrowInPlace(buffer.data(), headerOf(wide), 0, frames);
        // Only the first half holds the narrowed samples, so the comparison stops there.
        EXPECT_TRUE(std::equal(narrowed.begin(), narrowed.end(), buffer.begin()));
    }
}

TEST_F(SampleConversion, ConvertChannelsConvertsInPlaceUnderTheGlobalOptions) {
    struct Case {
        const char* name;
        FormatCode from;
        FormatCode to;
    };
    const Case cases[] = {
        {"mono to stereo", mono16, stereo16},
        {"8-bit mono to 16-bit stereo", mono8, stereo16},
        {"stereo to mono", stereo16, mono16},
        {"8-bit stereo to 16-bit mono", stereo8, mono16},
    };
    std::mt19937 random(9);
    constexpr std::int32_t frames = 1500;
    constexpr std::int32_t start = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unlike convertFrames, convertChannels gets no options argument, so the global has to
        // hold the same options that the expected result is made with below.
        mixOptions = {0, mixRaw, mixVolumeTweak, 1};
        const Bytes source = randomFrames(random, c.from, frames);
        Bytes expected(static_cast<std::size_t>(frames * frameBytes(c.to)));
        convertFrames(expected.data(), source.data(), frames,
                      static_cast<ConversionCode>(c.from + 4 * c.to), mixOptions);

        // The start counts frames of the source layout, and the result begins at the same byte.
        // For mono16 that is 3 * 2 = 6 bytes, even though the result has 4-byte frames.
        const std::size_t before = start * frameBytes(c.from);
        // Holds the longer of source and result plus one guard byte at the end, so a write past
        // the region changes the final 0x33.
        Bytes buffer(before + std::max(source.size(), expected.size()) + 1, 0x33);
        std::copy(source.begin(), source.end(),
                  buffer.begin() + static_cast<std::ptrdiff_t>(before));
        EXPECT_FALSE(
            convertChannels(buffer.data(), headerOf(c.from), headerOf(c.to), start, frames));
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(),
                               buffer.begin() + static_cast<std::ptrdiff_t>(before)));
        EXPECT_EQ(buffer.front(), 0x33);
        EXPECT_EQ(buffer.back(), 0x33);
    }
}

}  // namespace
}  // namespace tessarune
