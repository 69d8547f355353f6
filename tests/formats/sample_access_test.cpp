/*
 * Pins how single samples and stereo pairs map to bytes: 8-bit samples are stored with an offset
 * of 128, 16-bit ones as two's complement with the low byte first. Each case stores a value into
 * filler bytes, compares the bytes, and loads them back. The static assertions repeat part of this
 * during compilation, so a break there stops the build instead of failing a test.
 */
#include "formats/sample_access.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace tessarune {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(SampleAccess, ValuesAndTheirStoredBytes) {
    struct Case {
        const char* name;
        bool wide;
        int stored;
        Bytes bytes;
        int loaded;
    };
    // Storing doesn't clamp. An 8-bit 128 becomes 128 + 128 = 256, whose low byte is 0, and loads
    // as -128; 0x18000 keeps 0x8000 and loads as -32768. Callers that want saturation have to
    // clamp first.
    const Case cases[] = {
        {"8-bit lowest", false, -128, {0x00}, -128},
        {"8-bit silence", false, 0, {0x80}, 0},
        {"8-bit highest", false, 127, {0xFF}, 127},
        {"8-bit keeps the low bits", false, 128, {0x00}, -128},
        {"16-bit lowest", true, -32768, {0x00, 0x80}, -32768},
        {"16-bit minus one", true, -1, {0xFF, 0xFF}, -1},
        {"16-bit highest", true, 32767, {0xFF, 0x7F}, 32767},
        {"16-bit low byte first", true, 0x1234, {0x34, 0x12}, 0x1234},
        {"16-bit keeps the low bits", true, 0x18000, {0x00, 0x80}, -32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The filler differs from the expected bytes, so a byte that storeSample fails to write
        // shows up in the comparison.
        Bytes bytes(c.bytes.size(), 0xAA);
        storeSample(bytes.data(), c.wide, c.stored);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(loadSample(bytes.data(), c.wide), c.loaded);
    }
}

// Evaluated at compile time, 16-bit samples go byte by byte.
constexpr std::array<std::uint8_t, 2> storedWhileCompiling(int value) {
    std::array<std::uint8_t, 2> bytes{};
    storeSample<true>(bytes.data(), value);
    return bytes;
}
// Evaluated by the compiler, so storeSample and loadSample must stay usable in constant
// expressions; a cast between pointer types in that path would not compile here.
static_assert(storedWhileCompiling(-32768) == std::array<std::uint8_t, 2>{0x00, 0x80});
static_assert(loadSample<true>(storedWhileCompiling(-2).data()) == -2);

// The effects read one channel of stereo frames a pair at a time: the pair's first sample is
// the channel's, and writing it leaves the other channel's sample as it was.
TEST(SampleAccess, APairSplitsIntoItsFirstSampleAndTheRest) {
    struct Case {
        const char* name;
        bool wide;
        Bytes pair;
        int first;
        int written;
        Bytes after;
    };
    // The second sample's bytes are the same in pair and after. In the first case -128 and 127 are
    // loaded, 127 is written over the first, and 0xFF stays in second place.
    const Case cases[] = {
        {"8-bit", false, {0x00, 0xFF}, -128, 127, {0xFF, 0xFF}},
        {"8-bit, negative", false, {0xFF, 0x00}, 127, -1, {0x7F, 0x00}},
        {"16-bit", true, {0x00, 0x80, 0xFF, 0x7F}, -32768, 32767, {0xFF, 0x7F, 0xFF, 0x7F}},
        {"16-bit, negative", true, {0x34, 0x12, 0x00, 0x00}, 0x1234, -1, {0xFF, 0xFF, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = c.pair;
        // The width is a template argument and has to be known when compiling, so the table's flag
        // selects between two written-out branches.
        if (c.wide) {
            const SamplePair<true> pair = loadSamplePair<true>(bytes.data());
            EXPECT_EQ(firstSampleOf<true>(pair), c.first);
            storeSamplePair<true>(bytes.data(), withFirstSample<true>(pair, c.written));
        } else {
            const SamplePair<false> pair = loadSamplePair<false>(bytes.data());
            EXPECT_EQ(firstSampleOf<false>(pair), c.first);
            storeSamplePair<false>(bytes.data(), withFirstSample<false>(pair, c.written));
        }
        EXPECT_EQ(bytes, c.after);
    }
}

}  // namespace
}  // namespace tessarune
