/*
 * Checks how documents enter, move within and leave the document table as they are created,
 * opened, saved and closed. A test queues the user's replies in the platform object (files chosen,
 * save names, answers), then runs a command or calls a helper, and finally compares the table,
 * menu entries, window title, messages and files on disk. Replies have to be queued before the
 * command that uses them, and a save chooser with no queued result counts as cancelled. Records
 * such as messages and chooser calls pile up, so tests clear them before the step whose effect
 * they compare exactly.
 */
#include "program/document_lifecycle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "document/command_ids.h"
#include "document/messages.h"
#include "document/sample_block.h"
#include "support/app_test.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::MenuItem;
using testing::question;
using testing::warning;

// Messages are compared as whole strings, so the two spaces before "Save now?" matter. The
// long-name test spells out the same ending itself and has to change together with this text.
std::string saveQuestion(const std::string& name) {
    return "The file \"" + name + "\" was not saved.  Save now?";
}

// Adds to the application fixture a guard for the working directory, a standard set of four open
// files and a builder for the expected menu entries. Slots count from 0, so the document in slot i
// is picked by command 350 + i and shown with number i + 1.
class DocumentLifecycle : public testing::AppTest {
protected:
    // Runs the test's file writes relative to the temporary directory, as a new document
    // is saved to its bare name.
    class WorkingDirectory {
    public:
        // The old directory is captured in the initializer list, before the body switches away
        // from it. Reversing that order would make the destructor return to the temporary
        // directory.
        explicit WorkingDirectory(const std::filesystem::path& path)
            : previous_(std::filesystem::current_path()) {
            std::filesystem::current_path(path);
        }
        // Runs when the test body ends, also after a failed ASSERT returns early, so later tests
        // in the same process don't inherit the changed directory.
        ~WorkingDirectory() { std::filesystem::current_path(previous_); }

    private:
        std::filesystem::path previous_;
    };

    // Leaves a, b, c and d in slots 0 to 3 with d, the last opened, current. Tests that need
    // another current document select it with its menu command, such as 351 for b.
    std::vector<std::string> openFour() {
        std::vector<std::string> paths;
        for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"}) {
            paths.push_back(openNew(name));
        }
        return paths;
    }

    // Builds the expected entries from names in slot order: {"a.wav", "d.wav"} gives {350, "1 -
    // a.wav"} and {351, "2 - d.wav"}. The number follows the slot, not the document, so it changes
    // when a close moves a document. A modified document is expected with "*" after its name.
    static std::vector<MenuItem> entries(std::initializer_list<const char*> names) {
        std::vector<MenuItem> items;
        CommandWord command = 350;
        int number = 1;
        for (const char* name : names) {
            items.push_back({command++, std::to_string(number++) + " - " + name});
        }
        return items;
    }
};

TEST_F(DocumentLifecycle, NewDocumentsAreNumberedOnAndNeverReuseANumber) {
    newDocument(3);
    ASSERT_EQ(documentTable.documentCount, 1);
    EXPECT_STREQ(current().path.data(), "Untitled1");
    // Length and capacity are checked apart: a new document holds no sample bytes yet, but its
    // buffer is already reserved.
    EXPECT_EQ(current().dataBytes, 0);
    EXPECT_EQ(current().samples.capacity(), 176400);
    EXPECT_EQ(current().formatIndex, 3);
    EXPECT_EQ(current().blockAlign, 4);
    EXPECT_EQ(documentTable.currentHeader->sampleRate, 11025u);
    EXPECT_EQ(platform.windowEntries(), entries({"Untitled1"}));
    EXPECT_EQ(platform.posted.back(), command::refreshAll);

    // The document is unmodified, so it closes without a question and empties the table. The next
    // name is still Untitled2, which shows that the number doesn't come from the document count.
    run(command::close);
    // An index of -1 stands for no particular format and ends up as format 11, here 44100 Hz, 16
    // bits and two channels.
    newDocument(-1);
    EXPECT_STREQ(current().path.data(), "Untitled2");
    EXPECT_EQ(current().formatIndex, 11);
    EXPECT_EQ(documentTable.currentHeader->sampleRate, 44100u);
    EXPECT_EQ(documentTable.currentHeader->bitsPerSample, 16);
    EXPECT_EQ(documentTable.currentHeader->channels, 2);

    newDocument(0);
    // 8-bit WAV samples are unsigned, so silence lies at 128 and not at 0. The block of one byte
    // confirms a single 8-bit channel.
    EXPECT_EQ(std::int32_t{current().attributes.baseline}, 128);
    EXPECT_EQ(current().blockAlign, 1);
    EXPECT_EQ(platform.windowEntries(), entries({"Untitled2", "Untitled3"}));
}

TEST_F(DocumentLifecycle, ANewDocumentWithoutMemoryIsAddedConsistentAndEmpty) {
    // Makes the buffer allocation for format 4 fail. The document is still added and named, with
    // its header and block size in agreement, so being in the table doesn't guarantee that a
    // document has a sample buffer.
    setSampleAllocationLimit(1000);
    newDocument(4);
    EXPECT_EQ(platform.messages,
              std::vector{warning(messages::outOfMemoryForSamples, messages::memoryError)});
    ASSERT_EQ(documentTable.documentCount, 1);
    EXPECT_FALSE(current().samples.hasBuffer());
    EXPECT_EQ(current().blockAlign, documentTable.currentHeader->blockAlign);
    EXPECT_EQ(current().formatIndex, 4);
    EXPECT_EQ(std::int32_t{current().attributes.baseline}, 128);
    EXPECT_EQ(platform.windowEntries(), entries({"Untitled1"}));
}

TEST_F(DocumentLifecycle, FiftyDocumentsIsTheLimitForNewAndOpen) {
    for (int i = 0; i < maxDocuments; ++i) {
        newDocument(11);
    }
    platform.posted.clear();
    // The table is full here, so both this call and the open after it are refused. The count and
    // the current index must stay as they were.
    newDocument(11);
    openNew("one-more.wav");
    EXPECT_EQ(documentTable.documentCount, maxDocuments);
    EXPECT_EQ(documentTable.currentIndex, maxDocuments - 1);
    // Each refusal says why.
    EXPECT_EQ(platform.messages,
              (std::vector{warning(messages::tooManyDocuments, messages::newCaption),
                           warning(messages::tooManyDocuments, messages::openCaption)}));
    EXPECT_EQ(platform.windowEntries().size(), std::size_t{maxDocuments});
    // Fifty entries take the commands 350 to 399, as 350 + 49 = 399, so the last document still
    // has a command of its own.
    EXPECT_EQ(platform.windowEntries().back(), (MenuItem{399, "50 - Untitled50"}));
}

TEST_F(DocumentLifecycle, OpenTakesSeveralFilesInTheOrderChosenUpToTheLimit) {
    // Leaves two free slots, so that three chosen files overflow the table by exactly one.
    for (int i = 0; i < maxDocuments - 2; ++i) {
        newDocument(11);
    }
    const std::string first = put("first.wav", testing::canonicalWav(1, 8, 11025, {1}));
    const std::string second = put("second.wav", testing::canonicalWav(1, 8, 11025, {2}));
    const std::string third = put("third.wav", testing::canonicalWav(1, 8, 11025, {3}));
    // The order differs from both the alphabetical order and the order in which the files were
    // written. Finding second.wav in slot 48 and first.wav in slot 49 therefore proves that the
    // chooser's order is kept.
    platform.openResults.push_back({second, first, third});
    run(command::open);
    EXPECT_EQ(documentTable.documentCount, maxDocuments);
    EXPECT_STREQ(document(maxDocuments - 2).path.data(), second.c_str());
    EXPECT_STREQ(document(maxDocuments - 1).path.data(), first.c_str());
    // Several files are in play, so the warning says which one was left out.
    EXPECT_EQ(platform.messages, std::vector{warning("third.wav: " + std::string(messages::tooManyDocuments),
                                                     messages::openCaption)});
    EXPECT_TRUE(platform.chooserCalls.back().multiSelect);
}

// A refused file among several names itself, and the window shows the document that is
// current, not the refused one's empty slot.
TEST_F(DocumentLifecycle, ARefusedFileAmongSeveralIsNamedAndTheCurrentDocumentShows) {
    const std::string speech = put("speech.wav", testing::canonicalWav(1, 8, 11025, {1, 2, 3}));
    // A FLAC stream begins with the marker "fLaC", so 64 bytes of 0x21 can't be read as one
    // despite the extension. The file comes second, after a good one, so the title check would
    // notice if the refused file took over the window.
    const std::string cut = put("cut.flac", testing::Bytes(64, 0x21));
    platform.openResults.push_back({speech, cut});
    run(command::open);
    EXPECT_EQ(documentTable.documentCount, 1);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_TRUE(platform.messages[0].text.starts_with("cut.flac: ")) << platform.messages[0].text;
    EXPECT_EQ(platform.title, "speech.wav - Tessarune");

    // One file alone needs no name.
    platform.messages.clear();
    openPath(cut);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_FALSE(platform.messages[0].text.starts_with("cut.flac: "));
}

TEST_F(DocumentLifecycle, AnOpenPathOnlyBecomesCurrentButAnotherCaseOpensAgain) {
    const std::string path = openNew("Loop.wav");
    openNew("other.wav");
    openPath(path);
    EXPECT_EQ(documentTable.documentCount, 2);
    EXPECT_EQ(documentTable.currentIndex, 0);

    // Needs a file system that tells upper from lower case. Elsewhere LOOP.wav names the existing
    // file and the copy throws. With two distinct files, the open has to compare paths by exact
    // case and add a third document.
    std::filesystem::copy_file(path, directory.file("LOOP.wav"));
    openPath(directory.file("LOOP.wav"));
    EXPECT_EQ(documentTable.documentCount, 3);
    EXPECT_EQ(platform.windowEntries(), entries({"Loop.wav", "other.wav", "LOOP.wav"}));
}

TEST_F(DocumentLifecycle, AFileThatCannotBeOpenedChangesNothing) {
    openFour();
    // Moves the current index from 3 to 1. A failed open that reset the index to the first or last
    // slot would then be noticed.
    run(351);
    platform.messages.clear();
    openPath(directory.file("missing.wav"));
    EXPECT_EQ(platform.messages, std::vector{warning("The file missing.wav does not exist.",
                                                     messages::errorLoadingFile)});
    EXPECT_EQ(documentTable.documentCount, 4);
    EXPECT_EQ(documentTable.currentIndex, 1);
    EXPECT_EQ(platform.windowEntries(), entries({"a.wav", "b.wav", "c.wav", "d.wav"}));
}

TEST_F(DocumentLifecycle, CloseMovesTheLastDocumentIntoTheFreedSlot) {
    openFour();
    run(351);  // b
    run(command::close);
    EXPECT_EQ(documentTable.documentCount, 3);
    EXPECT_EQ(documentTable.currentIndex, 1);
    // Slot 1 is filled by d from slot 3, while c stays in slot 2. The resulting order is a, d, c,
    // so slot numbers held across a close may refer to another document.
    EXPECT_STREQ(fileNameOfPath(current().path.data()), "d.wav");
    EXPECT_TRUE(current().samples.hasBuffer());
    // Reads the slot beyond the new count on purpose: the buffer has to move along with the
    // document and not remain in the vacated slot.
    EXPECT_FALSE(document(3).samples.hasBuffer());
    EXPECT_EQ(platform.windowEntries(), entries({"a.wav", "d.wav", "c.wav"}));
    EXPECT_EQ(platform.title, "d.wav - Tessarune");
}

TEST_F(DocumentLifecycle, ClosingTheLastSlotMakesTheOneBeforeCurrent) {
    openFour();
    // The current document d is itself in the last slot, so nothing moves into its place and the
    // index has to drop from 3 to 2 to stay within the table.
    run(command::close);
    EXPECT_EQ(documentTable.currentIndex, 2);
    EXPECT_EQ(platform.windowEntries(), entries({"a.wav", "b.wav", "c.wav"}));
    EXPECT_EQ(platform.title, "c.wav - Tessarune");
}

TEST_F(DocumentLifecycle, ClosingTheOnlyDocumentLeavesAnEmptyTable) {
    openNew("only.wav");
    run(command::close);
    EXPECT_EQ(documentTable.documentCount, 0);
    EXPECT_EQ(documentTable.currentIndex, 0);
    // With no documents, index 0 still refers to a slot that can be read. It has to be blank, so
    // that nothing of the closed document shows through.
    EXPECT_STREQ(current().path.data(), "");
    EXPECT_EQ(current().dataBytes, 0);
    EXPECT_TRUE(platform.windowEntries().empty());
    EXPECT_EQ(platform.title, "Tessarune");

    platform.messages.clear();
    run(command::close);  // nothing open: nothing happens
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(DocumentLifecycle, TheSaveQuestionDecidesWhatCloseDoes) {
    struct Case {
        const char* name;
        Answer answer;
        bool written;
        bool closed;
    };
    const Case cases[] = {
        {"yes writes and closes", Answer::yes, true, true},
        {"no closes without writing", Answer::no, false, true},
        {"cancel keeps the document", Answer::cancel, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        platform.messages.clear();
        // The case answered with no relies on this writing the file afresh. Otherwise the 0x11
        // saved by the case before would still be in it.
        const std::string path = openNew("tune.wav");
        current().samples.data()[0] = 0x11;
        current().modified = true;
        platform.answers.push_back(c.answer);

        run(command::close);
        EXPECT_EQ(platform.messages,
                  std::vector{question(saveQuestion("tune.wav"), messages::confirmSave)});
        // The samples start after the 44-byte WAV header, so offset 44 holds the byte changed
        // above and tells whether the file was written.
        EXPECT_EQ(testing::readFileBytes(path)[44] == 0x11, c.written);
        EXPECT_EQ(documentTable.documentCount, c.closed ? 0 : 1);
        if (!c.closed) {
            EXPECT_TRUE(current().modified);
            EXPECT_EQ(platform.windowEntries(), entries({"tune.wav*"}));
        }
    }
}

TEST_F(DocumentLifecycle, ADocumentWhoseSaveFailsAfterYesStaysOpen) {
    const std::string path = openNew("kept.wav");
    current().modified = true;
    std::filesystem::remove(path);
    // A folder can't be opened for writing as a file, whatever rights the test runs with, so the
    // save fails reliably. The document must then stay open, since closing it would lose the
    // edits.
    std::filesystem::create_directory(path);  // the name is now taken by a folder
    platform.answers.push_back(Answer::yes);

    run(command::close);
    EXPECT_EQ(platform.messages.back(), warning(messages::cannotWrite, messages::errorSavingFile));
    EXPECT_EQ(documentTable.documentCount, 1);
    EXPECT_TRUE(current().modified);
    EXPECT_TRUE(current().samples.hasBuffer());
}

TEST_F(DocumentLifecycle, ALongNameIsShortenedSoTheQuestionStaysWhole) {
    // The name has 244 characters, which still fits the usual limit of 255 for a file name. The
    // fixed text adds 37, making 281, so at least 22 characters of the name have to go to stay
    // within 259.
    const std::string name = std::string(240, 'n') + ".wav";
    openNew(name);
    current().modified = true;
    platform.answers.push_back(Answer::cancel);
    run(command::close);
    const std::string& text = platform.messages.back().text;
    EXPECT_LE(text.size(), std::size_t{259});
    EXPECT_TRUE(text.ends_with("\" was not saved.  Save now?")) << text;
    EXPECT_TRUE(text.starts_with("The file \"nnnn")) << text;
}

TEST_F(DocumentLifecycle, CloseAllFromTheMenuAsksLastFirstAndGoesOnAfterCancel) {
    openFour();
    for (int i : {1, 3}) {
        document(i).modified = true;
    }
    platform.answers = {Answer::cancel, Answer::no};  // d, then b

    // Only b and d are modified, so a and c close without a question. Going from the last slot
    // down suits the way a close refills the freed slot: the document moved there has already been
    // asked about. The kept d thus ends up in slot 0.
    run(command::closeAll);
    EXPECT_EQ(platform.messages,
              (std::vector{question(saveQuestion("d.wav"), messages::confirmSave),
                           question(saveQuestion("b.wav"), messages::confirmSave)}));
    ASSERT_EQ(documentTable.documentCount, 1);
    EXPECT_STREQ(fileNameOfPath(current().path.data()), "d.wav");
    EXPECT_EQ(platform.windowEntries(), entries({"d.wav*"}));
}

TEST_F(DocumentLifecycle, CloseAllForTheExitStopsAtTheFirstDocumentKept) {
    openFour();
    for (int i : {1, 3}) {
        document(i).modified = true;
    }
    platform.answers = {Answer::no, Answer::cancel};  // d closes, b is kept

    // The unmodified a would have closed without a question, but it stays because the pass ends at
    // b. The false result tells the caller that documents remain. The second call asks about b
    // again, as its edits are still unsaved.
    EXPECT_FALSE(closeAllDocuments(CloseAllMode::stopAtFirstKept));
    EXPECT_EQ(documentTable.documentCount, 2);
    EXPECT_EQ(platform.windowEntries(), entries({"a.wav", "b.wav*"}));

    platform.answers = {Answer::no};
    EXPECT_TRUE(closeAllDocuments(CloseAllMode::stopAtFirstKept));
    EXPECT_EQ(documentTable.documentCount, 0);
}

TEST_F(DocumentLifecycle, SaveAllWritesOnlyTheModifiedDocumentsANewOneWhereChosen) {
    const WorkingDirectory inTemporary(directory.path());
    const std::string changed = openNew("changed.wav");
    current().samples.data()[0] = 0x22;
    current().modified = true;
    const std::string unchanged = openNew("unchanged.wav");
    const Bytes unchangedBytes = testing::readFileBytes(unchanged);
    // Rewriting the unchanged file would produce the same bytes, so its contents alone can't show
    // that it was left alone. A fixed modification time can, since any write would replace it.
    // Whole hours survive file systems with coarse timestamps.
    const auto stamp = std::filesystem::file_time_type(std::chrono::hours(24 * 365 * 30));
    std::filesystem::last_write_time(unchanged, stamp);
    newDocument(0);
    current().modified = true;
    newDocument(0);  // never edited: nothing to save
    // Selects the first document so that the index check at the end shows that saving the others
    // leaves the current one in place.
    run(350);
    platform.chooserCalls.clear();
    platform.saveResults.push_back(directory.file("named.wav"));

    run(command::saveAll);
    EXPECT_TRUE(platform.messages.empty());
    ASSERT_EQ(platform.chooserCalls.size(), std::size_t{1});
    EXPECT_EQ(platform.chooserCalls[0].initialPath, "Untitled1");
    EXPECT_EQ(testing::readFileBytes(changed)[44], 0x22);
    EXPECT_EQ(testing::readFileBytes(unchanged), unchangedBytes);
    EXPECT_EQ(std::filesystem::last_write_time(unchanged), stamp);
    // A new document without samples is written as just the 44-byte header.
    EXPECT_EQ(testing::readFileBytes(directory.file("named.wav")).size(), std::size_t{44});
    EXPECT_FALSE(std::filesystem::exists(directory.file("Untitled1")));
    EXPECT_FALSE(std::filesystem::exists(directory.file("Untitled2")));
    EXPECT_FALSE(document(0).modified);
    EXPECT_FALSE(document(2).modified);
    EXPECT_EQ(documentTable.currentIndex, 0);
    EXPECT_EQ(platform.windowEntries(),
              entries({"changed.wav", "unchanged.wav", "named.wav", "Untitled2"}));
}

// Each way a new document is saved asks where; a cancel there leaves it unsaved and open.
TEST_F(DocumentLifecycle, ANewDocumentIsWrittenOnlyWhereTheUserChooses) {
    // Declared ahead of the routes because the exit route stores its result here through a
    // captured reference.
    bool exitGoesOn = false;
    struct Route {
        const char* name;
        std::function<void()> save;
        bool closes;
    };
    const Route routes[] = {
        {"Save", [this] { run(command::save); }, false},
        {"Save All", [this] { run(command::saveAll); }, false},
        {"Yes at Close",
         [this] {
             platform.answers.push_back(Answer::yes);
             run(command::close);
         },
         true},
        {"Yes at the exit",
         [this, &exitGoesOn] {
             platform.answers.push_back(Answer::yes);
             exitGoesOn = closeAllDocuments(CloseAllMode::stopAtFirstKept);
         },
         true},
    };
    const WorkingDirectory inTemporary(directory.path());
    const std::string chosen = directory.file("tone.wav");
    for (const Route& route : routes) {
        // Leaving the result queue empty makes the chooser report a cancel, so each route runs
        // once with a name and once without.
        for (const bool choose : {true, false}) {
            SCOPED_TRACE(std::string(route.name) + (choose ? ", a name chosen" : ", cancelled"));
            resetProgramState();
            // An earlier round may have written this file, which would defeat the check that a
            // cancel writes nothing.
            std::filesystem::remove(chosen);
            platform.chooserCalls.clear();
            newDocument(0);
            current().modified = true;
            if (choose) {
                platform.saveResults.push_back(chosen);
            }

            exitGoesOn = false;
            route.save();
            ASSERT_EQ(platform.chooserCalls.size(), std::size_t{1});
            EXPECT_EQ(platform.chooserCalls[0].title, "Save Sound File");
            EXPECT_FALSE(std::filesystem::exists(directory.file("Untitled1")));
            EXPECT_EQ(std::filesystem::exists(chosen), choose);
            const bool closed = choose && route.closes;
            EXPECT_EQ(documentTable.documentCount, closed ? 0 : 1);
            if (!closed) {
                EXPECT_EQ(current().modified, !choose);
                EXPECT_STREQ(current().path.data(), choose ? chosen.c_str() : "Untitled1");
            }
            // Only the exit route sets the flag, and it is recognised by its address in the array.
            // The loop therefore has to take routes by reference, and the index 3 has to follow if
            // routes are added or reordered.
            EXPECT_EQ(exitGoesOn, choose && &route == &routes[3]);
        }
    }
}

TEST_F(DocumentLifecycle, ANewDocumentOnceSavedIsSavedAgainWithoutAsking) {
    newDocument(0);
    platform.saveResults.push_back(directory.file("kept.wav"));
    run(command::save);
    platform.chooserCalls.clear();
    current().modified = true;
    // No result is queued this time. If the chooser came up again it would be recorded and
    // cancelled, leaving the document modified, so both checks below would fail.
    run(command::save);
    EXPECT_TRUE(platform.chooserCalls.empty());
    EXPECT_FALSE(current().modified);
}

TEST_F(DocumentLifecycle, ANameTypedWithoutAnExtensionGetsWav) {
    // The dot in the folder name is the point: in "my.dir/take" the last dot of the whole path
    // belongs to the folder, so the extension has to be looked for in the file name alone.
    std::filesystem::create_directory(directory.file("my.dir"));
    const struct {
        const char* typed;
        const char* saved;
    } cases[] = {
        {"take", "take.wav"},
        {"take.wav", "take.wav"},
        {"take.aiff", "take.aiff"},
        {"my.dir/take", "my.dir/take.wav"},
    };
    openNew("draft.wav");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        platform.saveResults.push_back(directory.file(c.typed));
        run(command::saveAs);
        EXPECT_EQ(std::string(current().path.data()), directory.file(c.saved));
        EXPECT_TRUE(std::filesystem::is_regular_file(directory.file(c.saved)));
    }
}

TEST_F(DocumentLifecycle, AFailedSaveAsKeepsTheOldNameAndPath) {
    std::filesystem::create_directory(directory.file("folder.wav"));
    const struct {
        const char* name;
        bool newDocument;
        std::string chosen;
        std::string_view message;
    } cases[] = {
        {"a folder of that name", false, directory.file("folder.wav"), messages::cannotWrite},
        {"a path too long", false, directory.file(std::string(4100, 'p')), messages::pathTooLong},
        {"a new document", true, directory.file("folder.wav"), messages::cannotWrite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        // The document of the case before is never closed, so its menu entry has to be dropped by
        // hand for the exact comparison below.
        platform.windowMenu.resize(2);  // the fixed items only
        if (c.newDocument) {
            newDocument(0);
        } else {
            openNew("own.wav");
        }
        // Copied before the save, because the path in the document is the very thing a failed save
        // might alter.
        const std::string before = current().path.data();
        const std::string name = fileNameOfPath(before.c_str());
        current().modified = true;
        platform.messages.clear();
        platform.saveResults.push_back(c.chosen);

        run(command::saveAs);
        // Rebuilds the menu and title from the table, so a new name left behind by the failed save
        // would show up there.
        run(command::refreshAll);
        EXPECT_EQ(platform.messages, std::vector{warning(c.message, messages::errorSavingFile)});
        EXPECT_EQ(current().path.data(), before);
        EXPECT_TRUE(current().modified);
        EXPECT_EQ(platform.windowEntries(), entries({(name + "*").c_str()}));
        EXPECT_EQ(platform.title, name + "* - Tessarune");

        // Save goes on finding the document's own place: its file, or the chooser.
        platform.chooserCalls.clear();
        // The opened file has a place of its own, so it is written without asking and its modified
        // mark clears. The new document has none: the chooser comes up, finds nothing queued and
        // leaves it modified.
        run(command::save);
        EXPECT_EQ(platform.chooserCalls.size(), c.newDocument ? std::size_t{1} : std::size_t{0});
        EXPECT_EQ(current().modified, c.newDocument);
    }
}

TEST_F(DocumentLifecycle, SaveAsRenamesAndWritesTheDocument) {
    openNew("first.wav");
    openNew("draft.wav");
    const std::string target = directory.file("final.wav");
    platform.saveResults.push_back(target);
    platform.chooserCalls.clear();

    run(command::saveAs);
    ASSERT_EQ(platform.chooserCalls.size(), std::size_t{1});
    const testing::ChooserCall& call = platform.chooserCalls[0];
    EXPECT_EQ(call.title, "Save Sound File");
    EXPECT_EQ(call.initialPath, directory.file("draft.wav"));
    EXPECT_EQ(call.defaultExtension, "wav");
    // Labels and patterns alternate, and several patterns for one type are separated by a space.
    // The order is part of the comparison.
    EXPECT_EQ(call.filters,
              (std::vector<std::string>{"WAV file (*.wav)", "*.wav", "FLAC file (*.flac)",
                                        "*.flac", "Ogg Vorbis file (*.ogg)", "*.ogg *.oga",
                                        "AIFF file (*.aiff)", "*.aiff *.aif", "All Files (*.*)",
                                        "*.*"}));
    EXPECT_TRUE(call.overwritePrompt);
    EXPECT_STREQ(current().path.data(), target.c_str());
    // The 44-byte header plus the 10 sample bytes of the opened file.
    EXPECT_EQ(testing::readFileBytes(target).size(), std::size_t{54});
    EXPECT_EQ(platform.windowEntries(), entries({"first.wav", "final.wav"}));
    EXPECT_EQ(documentTable.currentIndex, 1);
}

TEST_F(DocumentLifecycle, CancelledSaveAsAndSaveAsWithoutDocumentsWriteNothing) {
    run(command::saveAs);  // nothing open: the chooser shows, and is cancelled
    // With an empty table the chooser still appears, but a chosen name must not create a file.
    // This result is used up by the next command, so the later Save As on kept.wav finds the queue
    // empty and counts as cancelled.
    platform.saveResults.push_back(directory.file("nothing.wav"));
    run(command::saveAs);  // nothing open, a name chosen
    EXPECT_EQ(platform.chooserCalls.size(), std::size_t{2});
    EXPECT_FALSE(std::filesystem::exists(directory.file("nothing.wav")));
    EXPECT_EQ(documentTable.documentCount, 0);

    const std::string path = openNew("kept.wav");
    platform.chooserCalls.clear();
    run(command::saveAs);  // cancelled
    EXPECT_EQ(platform.chooserCalls.size(), std::size_t{1});
    EXPECT_STREQ(current().path.data(), path.c_str());
}

}  // namespace
}  // namespace tessarune
