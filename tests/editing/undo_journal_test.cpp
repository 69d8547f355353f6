/*
 * Checks the undo journal through the commands a user would run: edits are made on opened WAV
 * files, undone and redone, and the sample bytes compared. One journal serves all open documents,
 * and undo and redo act on the entries of the current one. It is bounded by a number of entries
 * and by a byte budget, and the tests step exactly onto both limits and just past them. The rest
 * covers what hangs on the history: the modified flag, the greyed menu items and the closing of a
 * document.
 */
#include "editing/undo_journal.h"

#include <gtest/gtest.h>

#include <random>

#include "document/command_ids.h"
#include "editing/clipboard.h"
#include "program/document_files.h"
#include "support/app_test.h"

namespace tessarune {
namespace {

using testing::Bytes;

// Both helpers act on whichever document is current, so a test with several documents has to
// switch first.
class UndoJournalTest : public testing::AppTest {
protected:
    void undoCurrent() { run(command::undo); }
    void redoCurrent() { run(command::redo); }
};

TEST_F(UndoJournalTest, DeleteUndoRedoUndo) {
    openWav("delete.wav", 1, 8, 11025, {1, 2, 3, 4, 5});
    selectFrames(1, 2);
    run(command::deleteSelection);
    undoCurrent();
    EXPECT_EQ(samplesOf(current()), (Bytes{1, 2, 3, 4, 5}));
    redoCurrent();
    EXPECT_EQ(samplesOf(current()), (Bytes{1, 4, 5}));
    undoCurrent();
    EXPECT_EQ(samplesOf(current()), (Bytes{1, 2, 3, 4, 5}));
    // An undone edit stays in the journal for redo, so the same single entry has served all three
    // steps.
    EXPECT_EQ(undoJournal.entryCount, 1);
}

TEST_F(UndoJournalTest, PasteAndCropComeBackExactly) {
    // A frame is 4 bytes here, so this is 3 frames. Pasting the copied first frame over the other
    // two leaves 2 frames, or 8 bytes.
    openWav("edit.wav", 2, 16, 22050, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const Bytes original = samplesOf(current());
    selectFrames(0, 1);
    run(command::copy);
    selectFrames(1, 2);
    run(command::paste);
    const Bytes pasted = samplesOf(current());
    EXPECT_EQ(pasted, (Bytes{1, 2, 3, 4, 1, 2, 3, 4}));
    undoCurrent();
    EXPECT_EQ(samplesOf(current()), original);
    redoCurrent();
    EXPECT_EQ(samplesOf(current()), pasted);

    // The crop is made on top of the redone paste, so its undo must stop at the pasted state and
    // not at the original.
    selectFrames(1, 1);
    run(command::cropToSelection);
    EXPECT_EQ(samplesOf(current()), (Bytes{1, 2, 3, 4}));
    undoCurrent();
    EXPECT_EQ(samplesOf(current()), pasted);
    redoCurrent();
    EXPECT_EQ(samplesOf(current()), (Bytes{1, 2, 3, 4}));
}

TEST_F(UndoJournalTest, UndoAndRedoGoInStackOrderPerDocument) {
    openWav("a.wav", 1, 8, 11025, {1, 2, 3, 4, 5, 6});
    selectFrames(0, 1);
    run(command::deleteSelection);  // 2 3 4 5 6
    selectFrames(0, 2);
    run(command::deleteSelection);  // 4 5 6
    openWav("b.wav", 1, 8, 11025, {9, 9, 9});
    selectFrames(0, 2);
    run(command::deleteSelection);

    // Makes a.wav current again. The newest entry now belongs to b.wav, so the two undos must pass
    // over it and leave that document at its single 9.
    run(350);
    undoCurrent();
    undoCurrent();
    EXPECT_EQ(samplesOf(current()), (Bytes{1, 2, 3, 4, 5, 6}));
    redoCurrent();  // the one undone last comes first
    EXPECT_EQ(samplesOf(current()), (Bytes{2, 3, 4, 5, 6}));
    EXPECT_EQ(samplesOf(document(1)), (Bytes{9}));
}

TEST_F(UndoJournalTest, TheHundredAndFirstEditEvictsTheOldest) {
    openWav("a.wav", 1, 8, 11025, Bytes(200, 1));
    selectFrames(0, 1);
    run(command::deleteSelection);  // the oldest, on document 0
    openWav("b.wav", 1, 8, 11025, Bytes(200, 2));
    // With the deletion on a.wav this makes journalCapacity + 1 edits, one more than the journal
    // holds. The entry pushed out is the oldest of all documents, not the oldest of the one being
    // edited.
    for (int i = 0; i < journalCapacity; ++i) {
        selectFrames(0, 1);
        run(command::deleteSelection);
    }
    EXPECT_EQ(undoJournal.entryCount, journalCapacity);
    run(command::firstDocument);
    // Nothing is left to undo for this document, so it keeps the 199 bytes the deletion left.
    undoCurrent();
    EXPECT_EQ(current().dataBytes, 199);  // its entry is gone
}

TEST_F(UndoJournalTest, TheBudgetIsAQuarterOfTheMemoryUpToOneGibibyte) {
    // The budget here comes from the machine running the test, so just its bounds can be checked;
    // the exact figures are tested on journalBudgetFor below.
    EXPECT_GT(undoJournal.byteBudget, 0);
    EXPECT_LE(undoJournal.byteBudget, journalByteCeiling);
}

TEST(JournalBudget, IsAQuarterOfThePhysicalMemoryUpToTheCeiling) {
    // The 64-bit type matters: 1024 * gibibyte is 2 to the power of 40 and would overflow 32 bits.
    constexpr std::int64_t mebibyte = 1 << 20;
    constexpr std::int64_t gibibyte = 1024 * mebibyte;
    const struct {
        const char* machine;
        std::int64_t physicalBytes;
        std::int64_t budget;
    } cases[] = {
        {"2 GiB: a quarter", 2 * gibibyte, 512 * mebibyte},
        {"3 GiB: a quarter", 3 * gibibyte, 768 * mebibyte},
        {"4 GiB: a quarter is the ceiling", 4 * gibibyte, journalByteCeiling},
        {"8 GiB: the ceiling", 8 * gibibyte, journalByteCeiling},
        {"1 TiB: the ceiling", 1024 * gibibyte, journalByteCeiling},
        {"4 KiB: a quarter", 4096, 1024},
        {"3 bytes: nothing", 3, 0},
        {"not known (0): the ceiling", 0, journalByteCeiling},
        {"not known (-1): the ceiling", -1, journalByteCeiling},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(journalBudgetFor(c.physicalBytes), c.budget) << c.machine;
    }
}

TEST_F(UndoJournalTest, TenSecondsOfCdAudioDeletedComeBackExactly) {
    // Ten seconds of 4-byte frames plus 100 more frames. Deleting 441,000 frames from frame 50
    // leaves 50 at either end, which is the 400 bytes expected below.
    Bytes samples(10 * 44100 * 4 + 400);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The first term alone would repeat every 256 bytes. Adding i / 256 makes neighbouring
        // blocks differ, so a block restored in the wrong place is noticed.
        samples[i] = static_cast<std::uint8_t>(i * 13 + i / 256);
    }
    openWav("long.wav", 2, 16, 44100, samples);
    selectFrames(50, 441'000);
    run(command::deleteSelection);
    EXPECT_EQ(current().dataBytes, 400);
    undoCurrent();
    EXPECT_EQ(samplesOf(current()), samples);
    // Undoing back to the state that was opened also clears the modified flag.
    EXPECT_FALSE(current().modified);
}

TEST_F(UndoJournalTest, AnEditTooLargeToUndoAsksFirst) {
    openWav("small.wav", 1, 8, 11025, {1, 2, 3});
    // Puts one small entry of another document into the journal, to show below what happens to it
    // after each answer.
    selectFrames(0, 1);
    run(command::deleteSelection);
    openWav("big.wav", 1, 8, 44100, Bytes(1001, 3));
    // Lowered after the first edit, so that deleting 1001 bytes exceeds the budget by one on any
    // machine.
    undoJournal.byteBudget = 1000;
    run(command::selectAll);

    // The answer is queued before the command because the question is asked while the command
    // runs.
    platform.answers.push_back(Answer::no);
    run(command::deleteSelection);
    EXPECT_EQ(platform.messages, (std::vector<testing::ShownMessage>{
                                     {testing::ShownMessage::Kind::question,
                                      "This change is too large to be undone. Make it anyway?",
                                      "Undo"}}));
    // Refusing leaves the data, the journal and the modified flag as they were. The selection
    // stays too, since the next deletion empties the document without selecting again.
    EXPECT_EQ(current().dataBytes, 1001);
    EXPECT_EQ(undoJournal.entryCount, 1);
    EXPECT_FALSE(current().modified);

    // Yes: done, and nothing is left to undo anywhere.
    platform.answers.push_back(Answer::yes);
    run(command::deleteSelection);
    EXPECT_EQ(current().dataBytes, 0);
    EXPECT_TRUE(current().modified);
    // The entry of small.wav is gone as well: going ahead with such an edit clears the history of
    // all documents.
    EXPECT_EQ(undoJournal.entryCount, 0);
    EXPECT_EQ(undoJournal.bytesHeld, 0);
}

// Both limits keep what reaches them exactly; TheHundredAndFirstEditEvictsTheOldest and
// AnEditTooLargeToUndoAsksFirst go one past them.
TEST_F(UndoJournalTest, EditsExactlyAtTheLimitsAreKeptAndUndoable) {
    struct Case {
        const char* name;
        std::int64_t byteBudget;  // 0: the machine's
        int edits;
        std::int32_t bytesEach;
    };
    const Case cases[] = {
        {"journalCapacity entries", 0, journalCapacity, 1},
        {"one edit saving the whole budget", 1000, 1, 1000},
        {"two edits filling the budget together", 1000, 2, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case an empty journal and message list. The budget has to be set after it, or
        // the reset would put back the machine's own.
        resetProgramState();
        const Bytes samples(1000, 7);
        openWav("limit.wav", 1, 8, 44100, samples);
        if (c.byteBudget != 0) {
            undoJournal.byteBudget = c.byteBudget;
        }
        for (int i = 0; i < c.edits; ++i) {
            selectFrames(0, c.bytesEach);
            run(command::deleteSelection);
        }
        EXPECT_TRUE(platform.messages.empty()) << "no question before an edit that fits";
        EXPECT_EQ(undoJournal.entryCount, c.edits);
        // The file is 8-bit mono, so a frame is one byte and an entry is charged exactly the bytes
        // it deleted: two edits of 500 fill the budget of 1000.
        EXPECT_EQ(undoJournal.bytesHeld, std::int64_t{c.edits} * c.bytesEach);
        for (int i = 0; i < c.edits; ++i) {
            undoCurrent();
        }
        EXPECT_EQ(samplesOf(current()), samples);
    }
}

TEST_F(UndoJournalTest, UndoAndRedoAreGreyedWithNothingToTakeBackOrRepeat) {
    const auto greyed = [this](CommandWord item) {
        return platform.greyedMenuItems.count(item) == 1;
    };
    openWav("a.wav", 1, 8, 11025, {1, 2, 3});
    EXPECT_TRUE(greyed(command::undo));
    EXPECT_TRUE(greyed(command::redo));
    selectFrames(0, 1);
    run(command::deleteSelection);
    EXPECT_FALSE(greyed(command::undo));
    EXPECT_TRUE(greyed(command::redo));
    undoCurrent();
    EXPECT_TRUE(greyed(command::undo));
    EXPECT_FALSE(greyed(command::redo));
    // Another document has its own history.
    openWav("b.wav", 1, 8, 11025, {4, 5, 6});
    // Redo was available for a.wav a moment ago, so the menu must be brought up to date when the
    // current document changes.
    EXPECT_TRUE(greyed(command::redo));
}

TEST_F(UndoJournalTest, SavingKeepsTheHistoryAndTheSavedStateIsUnmodified) {
    openWav("saved.wav", 1, 8, 11025, {1, 2, 3});
    selectFrames(0, 1);
    run(command::deleteSelection);
    run(command::save);
    EXPECT_EQ(undoJournal.entryCount, 1);
    EXPECT_FALSE(current().modified);
    // The modified flag compares the present state with the saved one, so undoing past the save
    // sets it and redoing up to the save clears it again.
    undoCurrent();
    EXPECT_EQ(samplesOf(current()), (Bytes{1, 2, 3}));
    EXPECT_TRUE(current().modified);
    redoCurrent();
    EXPECT_EQ(samplesOf(current()), (Bytes{2, 3}));
    EXPECT_FALSE(current().modified);
    // A new edit after an undo past the save can never come back to it.
    undoCurrent();
    // Leaves 1 2, which is as long as the saved 2 3 and also one edit away from the opened file.
    // Neither the length nor the number of edits may be taken for the saved state.
    selectFrames(2, 1);
    run(command::deleteSelection);
    EXPECT_TRUE(current().modified);
}

TEST_F(UndoJournalTest, ClosingForgetsTheDocumentAndTheMovedOneKeepsItsHistory) {
    openWav("a.wav", 1, 8, 11025, {1, 2, 3});
    selectFrames(0, 1);
    run(command::deleteSelection);
    openWav("b.wav", 1, 8, 11025, {4, 5, 6});
    openWav("c.wav", 1, 8, 11025, {7, 8, 9});
    selectFrames(0, 1);
    run(command::deleteSelection);

    run(350);
    // Answers the question that closing the modified a.wav brings up.
    platform.answers.push_back(Answer::no);
    run(command::close);  // c moves into slot 0
    ASSERT_STREQ(fileNameOfPath(current().path.data()), "c.wav");
    // The entry of a.wav went with it. The entry of c.wav was made while that document was in slot
    // 2 and must now apply to slot 0, which the undo below proves.
    EXPECT_EQ(undoJournal.entryCount, 1);
    undoCurrent();
    EXPECT_EQ(samplesOf(current()), (Bytes{7, 8, 9}));
    EXPECT_EQ(samplesOf(document(1)), (Bytes{4, 5, 6}));
}

// Random edits on two documents, then everything undone and redone: each step must give
// back exactly the bytes it had.
TEST_F(UndoJournalTest, RandomEditsUndoAndRedoToTheExactBytes) {
    // The fixed seed gives the same sequence on every run, so a failure can be repeated.
    std::mt19937 random(11);
    auto randomBytes = [&](std::size_t count) {
        Bytes bytes(count);
        for (auto& byte : bytes) {
            byte = static_cast<std::uint8_t>(random());
        }
        return bytes;
    };
    openWav("a.wav", 2, 16, 22050, randomBytes(4 * 300));
    openWav("b.wav", 2, 16, 22050, randomBytes(4 * 200));

    for (int doc = 0; doc < 2; ++doc) {
        run(350 + static_cast<CommandWord>(doc));
        // Holds the bytes before the first edit and after each recorded one, so states[i] is the
        // document after i edits.
        std::vector<Bytes> states{samplesOf(current())};
        for (int step = 0; step < 10; ++step) {
            const std::int32_t frames = current().frameCount;
            // Can equal the frame count, which puts the selection at the very end.
            const std::int32_t first = static_cast<std::int32_t>(random() % (frames + 1));
            // Yields 0 or a length from 2 up to all the frames that remain, never 1. With 300
            // frames and a start of 298, the remainder is taken by 1 and the length is 2. The test
            // for fewer than 2 also keeps the divisor from becoming 0.
            const std::int32_t count =
                frames - first < 2 ? 0 : 2 + static_cast<std::int32_t>(random() % (frames - first - 1));
            selectFrames(first, count);
            const CommandWord commands[] = {command::deleteSelection, command::paste,
                                            command::pasteMix, command::copy};
            // The counter tells whether a command was recorded as an edit. Copying is not, and
            // storing a state for it would put the list out of step with the undos below.
            const std::int32_t serialBefore = undoJournal.serialCounter;
            run(commands[random() % 4]);
            if (undoJournal.serialCounter != serialBefore) {
                states.push_back(samplesOf(current()));
            }
        }
        // The index is unsigned, so the loop stops at 1 and compares with i - 1 instead of
        // counting down past 0.
        for (std::size_t i = states.size() - 1; i > 0; --i) {
            undoCurrent();
            ASSERT_EQ(samplesOf(current()), states[i - 1]) << "undo to state " << i - 1;
        }
        // Starts from the original bytes, which the undos above have just restored, and must end
        // on the last state recorded.
        for (std::size_t i = 1; i < states.size(); ++i) {
            redoCurrent();
            ASSERT_EQ(samplesOf(current()), states[i]) << "redo to state " << i;
        }
    }
}

}  // namespace
}  // namespace tessarune
