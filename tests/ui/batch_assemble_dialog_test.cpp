/*
 * Drives the batch assemble dialog and the batch extract command on a headless platform, checking
 * the files on disk and the messages shown. Paths and answers are queued before the click or
 * command that asks for them; a chooser with nothing queued counts as cancelled. The assemble
 * tests also look at batchList, which holds full paths while the list box shows bare file names.
 * The containers here have a 16-byte head with the entry count at offset 12, then a 32-byte entry
 * per file, then the data.
 */
#include "ui/batch_assemble_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dialog_test.h"
#include "document/messages.h"
#include "formats/little_endian.h"
#include "formats/srf_container.h"
#include "program/srf_batches.h"

namespace tessarune {
namespace {

using namespace batch_assemble_dialog;
using testing::Bytes;
using testing::ChooserCall;
using testing::HeadlessDialog;
using testing::ShownMessage;

constexpr DialogId self = dialog::batchAssemble;

// The file is 1044 bytes long, a 44-byte header and 1000 samples. The fill value tells one file
// from another when a container is compared.
Bytes smallWav(std::uint8_t fill) {
    return testing::canonicalWav(1, 8, 11025, Bytes(1000, fill));
}

class BatchAssemble : public testing::DialogTest {
protected:
    // The base fixture has to be ready before the command can run. The assertion ends a test at
    // once if the dialog did not open, since every helper below works on it.
    void SetUp() override {
        DialogTest::SetUp();
        run(command::batchAssemble);
        ASSERT_TRUE(platform.dialog(self).shown);
    }
    HeadlessDialog& box() { return platform.dialog(self); }
    std::vector<std::string> listed() { return box().controlRegistry[fileList].items; }
    int selected() { return box().currentItem(fileList); }

    // The result is queued first because the click opens the chooser. All paths of one call arrive
    // as a single multiple selection.
    void add(std::vector<std::string> paths) {
        platform.openResults.push_back(std::move(paths));
        box().click(addButton);
    }
    void saveAs(const std::string& path) {
        platform.saveResults.push_back(path);
        box().click(saveButton);
    }
    void loadFrom(const std::string& path) {
        platform.openResults.push_back({path});
        box().click(loadButton);
    }
    // Three small files a.wav, b.wav, c.wav, added one by one: the list reads c, b, a.
    std::vector<std::string> putThree() {
        // Returns the paths in the order a, b, c. The files exist on disk after this, but the
        // caller still has to pass them to add().
        return {put("a.wav", smallWav(1)), put("b.wav", smallWav(2)), put("c.wav", smallWav(3))};
    }
    // Leaves out questions and other messages, so that a test can compare the warnings as a whole.
    std::vector<ShownMessage> warnings() {
        std::vector<ShownMessage> shown;
        for (const ShownMessage& message : platform.messages) {
            if (message.kind == ShownMessage::Kind::warning) {
                shown.push_back(message);
            }
        }
        return shown;
    }
    static ShownMessage saveQuestion(const std::string& name) {
        return {ShownMessage::Kind::question,
                "The file \"" + name + "\" was not saved.  Save now?", "Confirm Save"};
    }
};

// Each file is inserted at the current entry and becomes current itself: a, then b above it, then
// c above that. So the order is reversed and entry 0 is selected at the end.
TEST_F(BatchAssemble, FilesAddedTogetherGoAboveTheCurrentEntryInReverse) {
    const std::vector<std::string> files = putThree();
    add(files);
    EXPECT_EQ(listed(), (std::vector<std::string>{"c.wav", "b.wav", "a.wav"}));
    EXPECT_EQ(batchList.paths, (std::vector<std::string>{files[2], files[1], files[0]}));
    EXPECT_EQ(selected(), 0);
    const ChooserCall& call = platform.chooserCalls.back();
    EXPECT_EQ(call.title, "Add WAV Files");
    EXPECT_TRUE(call.multiSelect);
    EXPECT_EQ(call.filters, (std::vector<std::string>{"WAV file (*.wav)", "*.wav",
                                                      "All Files (*.*)", "*.*"}));

    // A later file goes before the entry the user selected.
    box().choose(fileList, 2);
    // Entry 2 is a.wav, so d.wav takes index 2 and pushes a.wav down to 3; the selection stays at
    // 2, now on the new file.
    add({put("d.wav", smallWav(4))});
    EXPECT_EQ(listed(), (std::vector<std::string>{"c.wav", "b.wav", "d.wav", "a.wav"}));
    EXPECT_EQ(selected(), 2);
}

TEST_F(BatchAssemble, RemoveTakesTheCurrentEntryOrTheLast) {
    add(putThree());  // c, b, a
    box().choose(fileList, 1);
    // Removes b.wav at index 1. The selection keeps its index, which now belongs to a.wav, so the
    // next click removes that one.
    box().click(removeButton);
    EXPECT_EQ(listed(), (std::vector<std::string>{"c.wav", "a.wav"}));
    EXPECT_EQ(selected(), 1);
    box().click(removeButton);  // the last one: the selection moves up
    EXPECT_EQ(listed(), (std::vector<std::string>{"c.wav"}));
    EXPECT_EQ(selected(), 0);
    box().click(removeButton);
    box().click(removeButton);  // an empty list: nothing happens
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(batchList.pathCount(), 0);
}

TEST_F(BatchAssemble, SavingPacksTheListInItsOrder) {
    const std::vector<std::string> files = putThree();
    add({files[0], files[1]});  // b, a
    const std::string target = directory.file("pack.srf");
    saveAs(target);
    const ChooserCall& call = platform.chooserCalls.back();
    EXPECT_EQ(call.title, "Save SRF File");
    EXPECT_TRUE(call.overwritePrompt);
    EXPECT_EQ(call.filters.front(), "SRF file (*.srf)");

    const Bytes srf = testing::readFileBytes(target);
    // 16 bytes of head and two entries of 32 make 80, two files of 1044 make 2088, and a height
    // table of 16 bytes for each file adds the last 32.
    ASSERT_EQ(srf.size(), 2200u);
    // The name starts 12 bytes into an entry. The first entry is b.wav, because the list order
    // counts and not the order in which the files were chosen.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&srf[16 + 12])), "b.wav");
    EXPECT_EQ(Bytes(srf.begin() + 80, srf.begin() + 80 + 1044), smallWav(2));
    EXPECT_FALSE(batchList.listModified);
    EXPECT_TRUE(warnings().empty());

    // Unchecked "Include": no height tables.
    box().setChecked(includeHeights, false);
    saveAs(target);
    // The same container without the two height tables: 2168 bytes instead of 2200.
    EXPECT_EQ(std::filesystem::file_size(target), 16 + 64 + 2088u);
}

TEST_F(BatchAssemble, AFileThatCannotBeReadIsLeftOutWithAMessage) {
    const std::vector<std::string> files = putThree();
    // The missing file stands between two good ones, so the test also shows that packing goes on
    // after it.
    add({files[0], directory.file("gone.wav"), files[2]});
    saveAs(directory.file("pack.srf"));
    EXPECT_EQ(warnings(), (std::vector<ShownMessage>{{ShownMessage::Kind::warning,
                                                       "Some files could not be read and were "
                                                       "left out.",
                                                       "Batch Assemble"}}));
    const Bytes srf = testing::readFileBytes(directory.file("pack.srf"));
    // The entry count covers just the two files that were read. The total at offset 8 counts 1044
    // bytes of file and 16 of height table for each, 2120 together.
    EXPECT_EQ(loadI32(&srf[12]), 2);
    EXPECT_EQ(loadI32(&srf[8]), 2 * 1060);
}

TEST_F(BatchAssemble, LoadListsTheStoredNamesAndSaveFindsThemBesideTheContainer) {
    add(putThree());
    const std::string first = directory.file("first.srf");
    saveAs(first);
    box().setChecked(includeHeights, true);
    press(self, cancelButton);

    run(command::batchAssemble);
    // Cleared before loading, so that the checked box below can only come from the container,
    // which has height tables.
    box().setChecked(includeHeights, false);
    loadFrom(first);
    EXPECT_EQ(platform.chooserCalls.back().title, "Load SRF File");
    EXPECT_EQ(listed(), (std::vector<std::string>{"c.wav", "b.wav", "a.wav"}));
    EXPECT_TRUE(box().isChecked(includeHeights));
    EXPECT_FALSE(batchList.listModified);

    const std::string second = directory.file("second.srf");
    saveAs(second);
    // The container stores bare names, and the WAV files lie in the same directory as first.srf.
    // Equal bytes show that all three were found there, kept their order and got their height
    // tables again.
    EXPECT_EQ(testing::readFileBytes(second), testing::readFileBytes(first));
}

TEST_F(BatchAssemble, AnInconsistentContainerIsRefusedAndTheListKept) {
    add({put("a.wav", smallWav(1))});
    batchList.listModified = false;
    // Room for the head and one entry, 48 bytes in all, with no file data behind them.
    Bytes bad(16 + 32, 0);
    storeI32(&bad[12], 1);
    storeI32(&bad[16 + 4], 5000);  // a file beyond the container's end
    const std::string path = put("bad.srf", bad);
    loadFrom(path);
    EXPECT_EQ(warnings(), (std::vector<ShownMessage>{{ShownMessage::Kind::warning,
                                                       "This is not a valid SRF file.",
                                                       "Error Loading File"}}));
    EXPECT_EQ(listed(), (std::vector<std::string>{"a.wav"}));
}

TEST_F(BatchAssemble, ClosingAfterRemoveAsksToSave) {
    add(putThree());
    saveAs(directory.file("kept.srf"));
    // The list was saved just before, so it is this removal that makes it unsaved again and brings
    // up the question on closing.
    box().click(removeButton);
    platform.answers.push_back(Answer::no);
    press(self, okButton);
    // The question names the container last saved, without its directory.
    EXPECT_EQ(platform.messages.back(), saveQuestion("kept.srf"));
    EXPECT_FALSE(box().shown);
    EXPECT_EQ(refreshesDelivered(), 1);
    // Answering no still closes the dialog and empties the list.
    EXPECT_EQ(batchList.pathCount(), 0);
}

TEST_F(BatchAssemble, YesAtTheQuestionSavesAndACancelledSaveStillCounts) {
    add({put("a.wav", smallWav(1))});
    box().click(saveButton);  // the chooser is cancelled: the list is still unsaved
    EXPECT_TRUE(batchList.listModified);

    platform.answers.push_back(Answer::yes);
    platform.saveResults.push_back(directory.file("late.srf"));
    // Closes the dialog by its window box instead of a button, and the question has to come on
    // this way too.
    platform.closeBox(self);
    platform.pump();
    // No container has been saved or loaded yet, so there is no name to put between the quotes.
    EXPECT_EQ(platform.messages.back(), saveQuestion(""));
    EXPECT_TRUE(std::filesystem::exists(directory.file("late.srf")));
}

TEST_F(BatchAssemble, SaveWithAnEmptyListOnlyClearsTheMark) {
    add({put("a.wav", smallWav(1))});
    box().click(removeButton);
    // With no files to pack no chooser opens. The click still clears the unsaved mark, and that is
    // why Cancel below closes without a question.
    box().click(saveButton);
    EXPECT_FALSE(batchList.listModified);
    EXPECT_EQ(platform.chooserCalls.size(), 1u);  // only the Add
    press(self, cancelButton);
    EXPECT_TRUE(platform.messages.empty());
}

// Extraction needs no dialog of its own, just choosers and messages, so there is nothing to open
// before a test.
class BatchExtract : public testing::DialogTest {};

TEST_F(BatchExtract, WritesTheFilesIntoTheChosenFolderAfterTheQuestion) {
    // The container gets a directory apart from the source files, so an a.wav found beside it
    // could only have been extracted.
    const std::filesystem::path packed = directory.path() / "packed";
    std::filesystem::create_directories(packed);
    const std::vector<std::string> files{put("a.wav", smallWav(1)), put("b.wav", smallWav(2))};
    const std::string container = (packed / "p.srf").string();
    ASSERT_TRUE(writeSrf(container.c_str(), files, true, transferSpace()).written);

    platform.openResults.push_back({container});
    // No ends the command before the folder chooser, as the empty list of its starts confirms
    // below.
    platform.answers.push_back(Answer::no);
    run(command::batchExtract);
    EXPECT_EQ(platform.chooserCalls.back().title, "Extract WAV Files from SRF File");
    EXPECT_EQ(platform.messages.back(),
              (ShownMessage{ShownMessage::Kind::question,
                            "Extract WAV files to same directory?  This will overwrite WAV files "
                            "of the same name.",
                            "Confirm Extraction"}));
    EXPECT_FALSE(std::filesystem::exists(packed / "a.wav"));

    EXPECT_TRUE(platform.folderChooserStarts.empty());

    // Yes, then a folder: the chooser starts beside the container.
    const std::filesystem::path chosen = directory.path() / "chosen";
    std::filesystem::create_directories(chosen);
    platform.openResults.push_back({container});
    platform.answers.push_back(Answer::yes);
    platform.folderResults.push_back(chosen.string());
    run(command::batchExtract);
    EXPECT_EQ(platform.folderChooserStarts.back(), packed.string());
    EXPECT_EQ(testing::readFileBytes((chosen / "a.wav").string()), smallWav(1));
    EXPECT_EQ(testing::readFileBytes((chosen / "b.wav").string()), smallWav(2));
    // One question from each run so far: a complete extraction shows no message of its own.
    EXPECT_EQ(platform.messages.size(), 2u);

    // Cancel at the folder chooser writes nothing.
    platform.openResults.push_back({container});
    // Yes is answered but no folder is queued, so the folder chooser is cancelled.
    platform.answers.push_back(Answer::yes);
    run(command::batchExtract);
    EXPECT_FALSE(std::filesystem::exists(packed / "a.wav"));
}

TEST_F(BatchExtract, ReportsAnInvalidContainerAndSkippedEntries) {
    // Eight bytes are too few even for the 16-byte head.
    const std::string bad = put("bad.srf", Bytes(8, 0));
    platform.openResults.push_back({bad});
    platform.answers.push_back(Answer::yes);
    platform.folderResults.push_back(directory.path().string());
    run(command::batchExtract);
    EXPECT_EQ(platform.messages.back(),
              (ShownMessage{ShownMessage::Kind::warning, "This is not a valid SRF file.",
                            "Error Loading File"}));

    // One entry with a name that cannot be a file: the other is still written.
    Bytes srf(16 + 64 + 4, 0);
    // Two entries of 32 bytes start at 16 and 48, so the data starts at 80. An entry begins with
    // the file's offset from there and its length: the first file is bytes 80 and 81, the second
    // 82 and 83.
    storeI32(&srf[12], 2);
    storeI32(&srf[16 + 4], 2);
    std::copy_n("..", 2, &srf[16 + 12]);
    storeI32(&srf[48], 2);
    storeI32(&srf[48 + 4], 2);
    std::copy_n("ok.wav", 6, &srf[48 + 12]);
    // The first byte of ok.wav, at 80 + 2; the byte after it stays zero, which gives the expected
    // contents 7, 0.
    srf[82] = 7;
    platform.openResults.push_back({put("mixed.srf", srf)});
    platform.answers.push_back(Answer::yes);
    platform.folderResults.push_back(directory.path().string());
    run(command::batchExtract);
    EXPECT_EQ(platform.messages.back(),
              (ShownMessage{ShownMessage::Kind::warning, "Some files could not be extracted.",
                            "Batch Extract"}));
    EXPECT_EQ(testing::readFileBytes(directory.file("ok.wav")), (Bytes{7, 0}));
}

}  // namespace
}  // namespace tessarune
