/*
 * Exercises the edits that change a document's length: removing a range, inserting bytes or
 * silence, and resizing a range to a new rate. Each test opens or creates a document, builds an
 * EditOperation with range() and calls the edit function directly, then reads samples, sizes and
 * selection back through current(). The operation takes its document from
 * documentTable.currentIndex, so a document must be current before range() is called.
 */
#include "editing/structural_edits.h"

#include <gtest/gtest.h>

#include "document/command_ids.h"
#include "document/sample_block.h"
#include "formats/format_list.h"
#include "program/document_lifecycle.h"
#include "support/app_test.h"

namespace tessarune {
namespace {

using testing::Bytes;

class StructuralEdits : public testing::AppTest {
protected:
    // Start and count are in frames. The second document and range repeat the first, so an edit
    // that reads either half finds the same target.
    static EditOperation range(std::int32_t start, std::int32_t count) {
        EditOperation operation;
        operation.doc = documentTable.currentIndex;
        operation.doc2 = operation.doc;
        operation.start = start;
        operation.count = count;
        operation.start2 = start;
        operation.count2 = count;
        return operation;
    }
};

TEST_F(StructuralEdits, RemovingAndInsertingAtTheEnds) {
    openWav("ends.wav", 1, 8, 11025, {1, 2, 3, 4, 5});
    removeRange(range(3, 2));
    EXPECT_EQ(samplesOf(current()), (Bytes{1, 2, 3}));
    EXPECT_EQ(current().frameCount, 3);

    const Bytes extra{7, 8};
    ASSERT_TRUE(insertBytes(range(3, 0), extra.data(), 2));
    EXPECT_EQ(samplesOf(current()), (Bytes{1, 2, 3, 7, 8}));
    ASSERT_TRUE(insertBytes(range(0, 0), extra.data(), 1));
    EXPECT_EQ(samplesOf(current()), (Bytes{7, 1, 2, 3, 7, 8}));
    EXPECT_EQ(current().windowLength, 6);
}

TEST_F(StructuralEdits, RemovingEverythingClampsTheSelectionToNothing) {
    // 40 bytes at 4 bytes a frame are 10 frames, so range(0, 10) below covers the whole document.
    openWav("all.wav", 2, 16, 44100, Bytes(40, 9));
    selectFrames(2, 5);
    const std::int32_t capacity = current().samples.capacity();
    removeRange(range(0, 10));
    EXPECT_EQ(current().dataBytes, 0);
    EXPECT_EQ(current().selStart, 0);
    EXPECT_EQ(current().selEnd, 0);
    EXPECT_EQ(current().selLength, 0);
    EXPECT_EQ(current().samples.capacity(), capacity);  // the block never shrinks
}

TEST_F(StructuralEdits, ASelectionPastTheNewEndIsClampedAndShown) {
    openWav("clamp.wav", 1, 16, 22050, Bytes(20, 0));
    selectFrames(2, 8);  // bytes 4 .. 18
    platform.delivered.clear();
    removeRange(range(0, 5));
    // Ten bytes remain, so the last frame starts at byte 8. selEnd holds the start of the last
    // selected frame, which makes the length 8 - 4 + 2 = 6 bytes; the end box shows that place as
    // frame 8 / 2 = 4.
    EXPECT_EQ(current().selStart, 4);
    EXPECT_EQ(current().selEnd, 8);  // the new last frame
    EXPECT_EQ(current().selLength, 6);
    EXPECT_EQ(platform.text(control::endBox), "4");
    EXPECT_FALSE(platform.delivered.empty());
}

TEST_F(StructuralEdits, SilenceIsTheLayoutsCentre) {
    struct Case {
        const char* name;
        std::uint16_t channels;
        std::uint16_t bits;
        Bytes expected;
    };
    // 8-bit samples are unsigned around 0x80, 16-bit ones signed around 0. Ten frames of 16-bit
    // stereo take 10 x 2 x 2 = 40 bytes.
    const Case cases[] = {
        {"16-bit stereo", 2, 16, Bytes(40, 0x00)},
        {"8-bit mono", 1, 8, Bytes(10, 0x80)},
        {"8-bit stereo", 2, 8, Bytes(20, 0x80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        newDocument(formatIndexOf([&] {
            WavHeader header = headerTemplate;
            header.channels = c.channels;
            header.bitsPerSample = c.bits;
            header.sampleRate = 22050;
            return header;
        }()));
        ASSERT_TRUE(insertSilence(range(0, 0), 10));
        EXPECT_EQ(samplesOf(current()), c.expected);
    }
}

TEST_F(StructuralEdits, AnInsertionThatCannotGrowTheBlockChangesNothing) {
    openWav("full.wav", 1, 8, 11025, {1, 2, 3});
    const Bytes extra(100, 5);
    // Set once the file is open, so that only the growth from 3 to 103 bytes meets the limit.
    setSampleAllocationLimit(50);
    EXPECT_FALSE(insertBytes(range(1, 0), extra.data(), 100));
    EXPECT_EQ(samplesOf(current()), (Bytes{1, 2, 3}));
    EXPECT_EQ(current().frameCount, 3);
}

TEST_F(StructuralEdits, ResizingToTheSameRateKeepsTheRange) {
    const Bytes samples = testing::samples16({100, -200, 300, -400, 500});
    openWav("same.wav", 1, 16, 22050, samples);
    EditOperation operation = range(1, 3);
    const float rate = 22050.0f;
    // The resize reads its target rate as a float from byte 1 of the parameters.
    storeF32(operation.params.data() + 1, rate);
    const Bytes saved(samples.begin() + 2, samples.begin() + 8);
    ASSERT_TRUE(resizeRange(operation, saved.data(), 3));
    EXPECT_EQ(current().dataBytes, 10);
}

}  // namespace
}  // namespace tessarune
