/*
 * Checks SampleCursor, which holds one frame as signed channel values together with its layout,
 * and the numbering of layouts and conversions. Frames are loaded from bytes with init, changed
 * with setValue and written with store. setValue clamps, whereas values placed directly in the
 * cursor are cut to their low bits, and the tests keep these two behaviours apart.
 */
#include "formats/sample_cursor.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tessarune {
namespace {

struct FrameCase {
    const char* name;
    FormatCode layout;
    std::vector<std::uint8_t> bytes;
    int left;
    int right;
};

TEST(SampleCursor, LoadsEachLayoutAndStoresTheSameBytes) {
    const FrameCase cases[] = {
        {"8-bit bottom", mono8, {0}, -128, 0},
        {"8-bit silence", mono8, {128}, 0, 0},
        {"8-bit top", mono8, {255}, 127, 0},
        {"8-bit stereo", stereo8, {0, 255}, -128, 127},
        {"16-bit bottom", mono16, {0x00, 0x80}, -32768, 0},
        {"16-bit top", mono16, {0xFF, 0x7F}, 32767, 0},
        {"16-bit stereo", stereo16, {0x01, 0x00, 0xFF, 0xFF}, 1, -1},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        SampleCursor cursor;
        cursor.init(c.bytes.data(), c.layout);
        EXPECT_EQ(cursor.left, c.left);
        EXPECT_EQ(cursor.value(), c.left);
        // For mono layouts the right value is not compared, so nothing should rely on what init
        // leaves there.
        if (isStereo(c.layout)) {
            EXPECT_EQ(cursor.right, c.right);
        }
        // Has exactly the size of one frame in this layout and a filler unlike most expected
        // bytes, so a short write is noticed.
        std::vector<std::uint8_t> stored(c.bytes.size(), 0xAA);
        cursor.store(stored.data());
        EXPECT_EQ(stored, c.bytes);
    }
}

TEST(SampleCursor, SetValueSaturatesToTheLayoutsRange) {
    struct Case {
        FormatCode layout;
        int assigned;
        int expected;
    };
    const Case cases[] = {
        {mono8, 200, 127},        {mono8, -300, -128},      {mono8, -5, -5},
        {mono16, 40000, 32767},   {mono16, -40000, -32768}, {stereo16, 1234, 1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assigned);
        // The right value starts at 77 to show that setValue changes the left value only, for
        // stereo as well.
        SampleCursor cursor{0, 77, c.layout};
        cursor.setValue(c.assigned);
        EXPECT_EQ(cursor.value(), c.expected);
        EXPECT_EQ(cursor.right, 77);
    }
    std::array<std::uint8_t, 1> byte{};
    SampleCursor cursor{0, 0, mono8};
    // Follows the clamped value into the byte: 200 becomes 127 and is stored as 255, and -300
    // becomes -128 and is stored as 0.
    cursor.setValue(200);
    cursor.store(byte.data());
    EXPECT_EQ(byte[0], 255);
    cursor.setValue(-300);
    cursor.store(byte.data());
    EXPECT_EQ(byte[0], 0);
}

TEST(SampleCursor, UnsaturatedValuesKeepOnlyTheirLowBits) {
    std::array<std::uint8_t, 2> bytes{};
    SampleCursor narrow{200, 0, mono8};
    // Only the low 8 bits count, so 200 reads as 200 - 256 = -56. Code that writes to the cursor
    // without setValue gets this wrap instead of saturation.
    EXPECT_EQ(narrow.value(), -56);
    narrow.store(bytes.data());
    EXPECT_EQ(bytes[0], 72);  // (200 + 128) mod 256

    SampleCursor wide{40000, 0, mono16};
    EXPECT_EQ(wide.value(), 40000 - 65536);
    wide.store(bytes.data());
    // 40000 is 0x9C40, stored as 0x40 and then 0x9C. The bits survive although the value reads as
    // negative.
    EXPECT_EQ(bytes[0] | (bytes[1] << 8), 40000);
}

TEST(SampleCursor, MonoStoreInsideAStereoBufferChangesOneSample) {
    std::array<std::uint8_t, 8> frames{1, 2, 3, 4, 5, 6, 7, 8};
    SampleCursor right;
    // A mono cursor can work on one channel of a stereo buffer when it is pointed at that
    // channel's sample; store then writes 2 bytes and leaves the left channel and the next frame
    // alone.
    right.init(frames.data() + 2, mono16);  // channel 1 of frame 0
    right.setValue(-1);
    right.store(frames.data() + 2);
    EXPECT_EQ(frames, (std::array<std::uint8_t, 8>{1, 2, 0xFF, 0xFF, 5, 6, 7, 8}));
}

// Code 1 stands for stereo and 2 is added for 16 bits. Only exact matches count, so 24 bits is
// coded like 8 and six channels like one; callers have to reject such formats before they trust
// the code. A conversion code adds four times the target: 2-channel 8-bit to 1-channel 16-bit is 1
// + 4 * 2 = 9.
TEST(FormatCodes, OnlyExactDepthsAndCountsCount) {
    EXPECT_EQ(formatCodeOf(2, 16), 3);
    EXPECT_EQ(formatCodeOf(1, 24), 0);
    EXPECT_EQ(formatCodeOf(6, 16), 2);
    EXPECT_EQ(formatCodeOf(2, 8), 1);
    EXPECT_EQ(conversionCodeOf(2, 8, 1, 16), 9);
    EXPECT_EQ(conversionCodeOf(2, 16, 2, 16), 15);
    EXPECT_EQ(conversionCodeOf(1, 8, 1, 8), 0);
}

}  // namespace
}  // namespace tessarune
