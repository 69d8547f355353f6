/*
 * Follows a typed length of silence from the dialog's text to the document's bytes. confirmSilence
 * reads the text into SilenceParams, resizes the current document's selection and answers whether
 * to insert; insertSilenceAtSelection then puts the silence in at the selection's start, so the
 * tests call them in that order. The last test checks that parameters survive being packed into
 * blocks and read back.
 */
#include "effects/silence_and_filter.h"

#include <gtest/gtest.h>

#include <cstring>

#include "editing/edit_operation.h"
#include "support/app_test.h"

namespace tessarune {
namespace {

using testing::Bytes;

class InsertSilence : public testing::AppTest {};

TEST_F(InsertSilence, ASelectionOf2205FramesAt44100HzIs50Milliseconds) {
    openWav("long.wav", 2, 16, 44100, Bytes(4 * 3000, 0));
    selectFrames(10, 2205);
    EXPECT_EQ(selectionMilliseconds(current(), *documentTable.currentHeader), 50);
    selectFrames(10, 0);
    EXPECT_EQ(selectionMilliseconds(current(), *documentTable.currentHeader), 0);
}

TEST_F(InsertSilence, OkGivesTheSelectionTheTypedLength) {
    struct Case {
        const char* name;
        std::uint16_t channels;
        std::uint16_t bits;
        std::uint32_t rate;
        std::int8_t useTypedLength;
        const char* typed;
        bool insert;
        std::int32_t lengthMs;
        std::int32_t selLength;  // selStart stays at frame 2
        std::int32_t selEnd;
    };
    // selStart, selLength and selEnd are in bytes, and selEnd is the first byte of the last
    // selected frame: 308 bytes from byte 8 in frames of 4 end at 8 + 304. An empty selection has
    // selEnd equal to selStart. In the last case about 1.76 x 10^11 bytes would be needed, so
    // nothing is to be inserted and the three selected frames stay, yet lengthMs keeps the typed
    // number.
    const Case cases[] = {
        {"500 ms at 11025 Hz, 5512.5 bytes rounded away from zero", 1, 8, 11025, 1, "500", true,
         500, 5513, 2 + 5512},
        {"7 ms at 11025 Hz 16-bit stereo: 309 bytes, 77 whole frames", 2, 16, 11025, 1, "7", true,
         7, 308, 8 + 304},
        {"0 ms leaves a cursor", 1, 8, 11025, 1, "0", true, 0, 0, 2},
        {"a negative length is 0", 1, 8, 11025, 1, "-40", true, 0, 0, 2},
        {"the selected length keeps the selection", 1, 8, 11025, 0, "300", true, 300, 3, 4},
        {"a length no document can hold", 2, 16, 44100, 1, "999999999", false, 999999999, 12,
         8 + 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        openWav("sound.wav", c.channels, c.bits, c.rate, Bytes(24, 128));
        selectFrames(2, 3);
        SilenceParams params;
        params.useTypedLength = c.useTypedLength;
        EXPECT_EQ(confirmSilence(params, c.typed, current(), *documentTable.currentHeader),
                  c.insert);
        EXPECT_EQ(params.lengthMs, c.lengthMs);
        EXPECT_EQ(current().selStart, 2 * documentTable.currentHeader->blockAlign);
        EXPECT_EQ(current().selLength, c.selLength);
        EXPECT_EQ(current().selEnd, c.selEnd);
    }
}

TEST_F(InsertSilence, TheTypedLengthOfSilenceGoesInAtTheSelectionStart) {
    openWav("short.wav", 1, 8, 11025, {1, 2, 3});
    selectFrames(1, 0);
    SilenceParams params;
    params.useTypedLength = 1;
    ASSERT_TRUE(confirmSilence(params, "500", current(), *documentTable.currentHeader));
    insertSilenceAtSelection(documentTable.currentIndex, toParameters(params));

    // Silence at 8 bits is 0x80, the middle of the unsigned range; the cursor at frame 1 puts it
    // between the 1 and the 2.
    Bytes expected(3 + 5513, 0x80);
    expected.front() = 1;
    expected[expected.size() - 2] = 2;
    expected.back() = 3;
    EXPECT_EQ(samplesOf(current()), expected);
}

TEST_F(InsertSilence, ATypedLengthFillsAnEmptyDocument) {
    openWav("empty.wav", 2, 16, 44100, {});
    SilenceParams params;
    params.useTypedLength = 1;
    ASSERT_TRUE(confirmSilence(params, "10", current(), *documentTable.currentHeader));
    insertSilenceAtSelection(documentTable.currentIndex, toParameters(params));
    EXPECT_EQ(samplesOf(current()), Bytes(4 * 441, 0));
}

TEST(SilenceAndFilter, ParametersTravelIntact) {
    // 123456 needs more than 16 bits, so a length cut short on the way would show.
    const SilenceParams silence{1, 123456};
    // The insertion carries only the first six bytes of the block.
    ParameterBlock carried{};
    std::memcpy(carried.data(), toParameters(silence).data(), 6);
    EXPECT_EQ(silenceParamsFrom(carried), silence);

    const FilterParams filter{1, 1, 12000.5f, 40.0f};
    EXPECT_EQ(filterParamsFrom(toParameters(filter)), filter);
}

}  // namespace
}  // namespace tessarune
