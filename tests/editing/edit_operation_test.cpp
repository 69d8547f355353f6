#include "editing/edit_operation.h"

#include <gtest/gtest.h>

#include "document/command_ids.h"
#include "document/messages.h"
#include "document/sample_block.h"
#include "editing/clipboard.h"
#include "editing/edit_messages.h"
#include "editing/undo_journal.h"
#include "formats/little_endian.h"
#include "formats/mixing.h"
#include "program/document_lifecycle.h"
#include "support/app_test.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::samples16;
using testing::warning;

class EditOperations : public testing::AppTest {
protected:
    static const EditOperation& latestEntry() {
        const EditOperation* latest = nullptr;
        for (const EditOperation& entry : undoJournal.journalSlots) {
            if (entry.opcode != 0 && (latest == nullptr || entry.serial > latest->serial)) {
                latest = &entry;
            }
        }
        return *latest;
    }
};

TEST_F(EditOperations, DeleteKeepsTheSelectionSoTheFramesAfterAreSelected) {
    openWav("delete.wav", 1, 8, 11025, {1, 2, 3, 4, 5, 6, 7, 8});
    selectFrames(2, 3);
    run(command::deleteSelection);
    EXPECT_EQ(samplesOf(current()), (Bytes{1, 2, 6, 7, 8}));
    EXPECT_EQ(current().selStart, 2);
    EXPECT_EQ(current().selEnd, 4);
    EXPECT_TRUE(current().modified);
    const EditOperation& entry = latestEntry();
    EXPECT_EQ(entry.opcode, -opDelete);
    EXPECT_EQ(entry.count2, 0);
    EXPECT_EQ(undoJournal.bytesHeld, 3);
}

TEST_F(EditOperations, CropKeepsOnlyTheSelection) {
    struct Case {
        const char* name;
        std::int32_t first;
        std::int32_t count;
        Bytes expected;
    };
    const Case cases[] = {
        {"at the start: only the tail goes", 0, 2, {1, 2}},
        {"at the end: only the head goes", 4, 2, {5, 6}},
        {"in the middle: both go", 2, 2, {3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        openWav("crop.wav", 1, 8, 11025, {1, 2, 3, 4, 5, 6});
        selectFrames(c.first, c.count);
        run(command::cropToSelection);
        EXPECT_EQ(samplesOf(current()), c.expected);
        EXPECT_EQ(current().selLength, 0);
        EXPECT_EQ(latestEntry().start2, 0);
        EXPECT_EQ(latestEntry().count2, c.count);
    }
}

TEST_F(EditOperations, PasteReplacesTheSelectionOrInsertsAtACursor) {
    openWav("paste.wav", 1, 8, 11025, {1, 2, 3, 4, 5, 6});
    selectFrames(0, 2);
    run(command::copy);

    selectFrames(3, 0);  // a cursor: nothing is saved
    run(command::paste);
    EXPECT_EQ(samplesOf(current()), (Bytes{1, 2, 3, 1, 2, 4, 5, 6}));
    EXPECT_FALSE(latestEntry().savedData.hasBuffer());
    EXPECT_EQ(undoJournal.bytesHeld, 0);

    selectFrames(5, 3);
    run(command::paste);
    EXPECT_EQ(samplesOf(current()), (Bytes{1, 2, 3, 1, 2, 1, 2}));
    EXPECT_EQ(undoJournal.bytesHeld, 3);
}

TEST_F(EditOperations, PastingIntoAnotherRateConvertsTheClipboardForGood) {
    openWav("fast.wav", 1, 16, 44100, Bytes(2000, 0));  // 1000 frames
    run(command::selectAll);
    run(command::copy);
    openWav("slow.wav", 1, 16, 22050, Bytes(20, 0));
    selectFrames(0, 0);
    run(command::paste);
    EXPECT_EQ(clipboard.clipHeader.sampleRate, 22050u);
    EXPECT_EQ(clipboard.clipLength, 1000);  // 500 frames
    EXPECT_EQ(current().frameCount, 510);
    run(command::paste);
    EXPECT_EQ(current().frameCount, 1010);
}

TEST_F(EditOperations, PasteMixStopsAtTheEndOfTheDocument) {
    openWav("source.wav", 1, 16, 22050, samples16({100, 200, 300, 400}));
    run(command::selectAll);
    run(command::copy);
    openWav("target.wav", 1, 16, 22050, samples16({1, 1, 1}));
    selectFrames(1, 0);
    run(command::pasteMix);
    EXPECT_EQ(samplesOf(current()), samples16({1, 101, 201}));
    EXPECT_EQ(latestEntry().count, 2);
}

TEST_F(EditOperations, PasteMixIntoAnEmptyDocumentJournalsAnEmptyEdit) {
    openWav("source.wav", 1, 8, 11025, {10, 20});
    run(command::selectAll);
    run(command::copy);
    newDocument(0);
    run(command::pasteMix);
    EXPECT_EQ(current().dataBytes, 0);
    EXPECT_EQ(undoJournal.entryCount, 1);
    EXPECT_EQ(latestEntry().count, 0);
    EXPECT_TRUE(current().modified);
}

TEST_F(EditOperations, PasteSubtractLeavesTheClipboardAsItWas) {
    openWav("source.wav", 1, 16, 22050, samples16({100, -50}));
    run(command::selectAll);
    run(command::copy);
    openWav("target.wav", 1, 16, 22050, samples16({1000, 1000, 1000}));
    selectFrames(0, 0);
    run(command::pasteSubtract);
    EXPECT_EQ(samplesOf(current()), samples16({900, 1050, 1000}));
    EXPECT_EQ(Bytes(clipboard.clipData.data(), clipboard.clipData.data() + 4), samples16({100, -50}));
}

TEST_F(EditOperations, AChangeOfFrequencyToHalfTheRateDoublesTheRange) {
    openWav("pitch.wav", 1, 16, 44100, Bytes(200, 0));
    selectFrames(10, 20);
    ParameterBlock params{};
    storeF32(params.data() + 1, 22050.0f);
    runEffect(documentTable.currentIndex, opChangeFrequency, params, params);
    EXPECT_EQ(latestEntry().count2, 40);
    EXPECT_EQ(current().frameCount, 120);
}

TEST_F(EditOperations, AnEditWithoutMemoryChangesNothingAndSaysSo) {
    openWav("tight.wav", 1, 8, 11025, Bytes(100, 7));
    run(command::selectAll);
    run(command::copy);
    selectFrames(0, 0);
    setSampleAllocationLimit(150);  // the document cannot grow by 100 bytes to 200
    run(command::paste);
    EXPECT_EQ(platform.messages,
              std::vector{warning(messages::outOfMemoryForSamples, messages::memoryError)});
    EXPECT_EQ(current().dataBytes, 100);
    EXPECT_EQ(undoJournal.entryCount, 0);
    EXPECT_FALSE(current().modified);
}

TEST_F(EditOperations, APartlyLoadedDocumentRefusesEdits) {
    openWav("window.wav", 1, 8, 11025, Bytes(100, 7));
    current().windowLength = 50;  // as when only the file's start fitted in memory
    selectFrames(10, 5);
    run(command::deleteSelection);
    EXPECT_EQ(platform.messages, std::vector{warning(messages::documentTooLargeToEdit,
                                                     messages::memoryError)});
    EXPECT_EQ(current().dataBytes, 100);
    EXPECT_EQ(undoJournal.entryCount, 0);
}

// The executor only says why; the layer above shows it.
TEST_F(EditOperations, ARefusedEditSaysWhyAndShowsNothingItself) {
    openWav("edit.wav", 1, 8, 11025, Bytes(100, 7));
    selectFrames(10, 5);
    setSampleAllocationLimit(4);  // not even the five saved bytes
    EXPECT_EQ(runQuickEffect(documentTable.currentIndex, opInvert), EditOutcome::outOfMemory);
    setSampleAllocationLimit(-1);
    current().windowLength = 50;
    EXPECT_EQ(deleteSelection(documentTable.currentIndex), EditOutcome::partlyLoaded);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(current().dataBytes, 100);
    EXPECT_EQ(undoJournal.entryCount, 0);
    current().windowLength = 100;
    EXPECT_EQ(runQuickEffect(documentTable.currentIndex, opInvert), EditOutcome::done);
}

TEST_F(EditOperations, InsertSilenceAtTheSelectionStartOfItsLength) {
    openWav("silence.wav", 1, 8, 11025, {1, 2, 3});
    selectFrames(1, 2);
    insertSilenceAtSelection(documentTable.currentIndex, ParameterBlock{});
    EXPECT_EQ(samplesOf(current()), (Bytes{1, 0x80, 0x80, 2, 3}));
    EXPECT_EQ(undoJournal.bytesHeld, 0);
}

TEST_F(EditOperations, AnyNewEditEndsEveryRedo) {
    openWav("a.wav", 1, 8, 11025, {1, 2, 3, 4});
    selectFrames(0, 2);
    run(command::deleteSelection);
    run(command::undo);
    openWav("b.wav", 1, 8, 11025, {5, 6, 7, 8});
    selectFrames(0, 2);
    run(command::deleteSelection);
    run(350);
    run(command::redo);
    EXPECT_EQ(samplesOf(current()), (Bytes{1, 2, 3, 4}));
}

}  // namespace
}  // namespace tessarune
