/*
 * Drives the dialog that converts the current document to a listed format. Each test with a
 * document opens a WAV built in memory and deletes a frame first, so that the undo journal already
 * holds one entry when the dialog opens. It then picks or keeps a list entry, presses OK or
 * Cancel, and compares samples, header fields, journal and window state. Those live in shared
 * application objects, so the helpers read them afresh at each call.
 */
#include "ui/convert_format_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/command_ids.h"
#include "editing/undo_journal.h"
#include "formats/format_list.h"
#include "ui/dialog_test.h"

namespace tessarune {
namespace {

using convert_format_dialog::formatList;
using testing::Bytes;
using testing::Format;
using testing::samples16;

constexpr DialogId self = dialog::convertFormat;
constexpr CommandWord convertFormatCommand = command::convertFormat;

// Reads through the current header pointer at the time of the call, so the result follows a change
// of document, a conversion or an undo.
Format currentFormat() { return testing::formatOf(*documentTable.currentHeader); }

class ConvertFormatDialog : public testing::DialogTest {
protected:
    // Deletes the last frame, so that the document has a history to keep.
    void deleteLastFrame() {
        // Data bytes divided by the frame size give the frame count, and the last frame is one
        // less: 10 bytes at 2 per frame make 5 frames, so frame 4 is selected.
        selectFrames(current().dataBytes / current().blockAlign - 1, 1);
        run(command::deleteSelection);
        ASSERT_EQ(undoJournal.entryCount, 1);
        // The deletion counts as a change; clearing the flag means that a later true value can
        // come only from the dialog.
        current().modified = false;
    }

    void chooseAndPress(int entry, ControlId button) {
        run(convertFormatCommand);
        platform.dialog(self).choose(formatList, entry);
        // Forgets what opening delivered, so that refreshes counted afterwards belong to the
        // button.
        platform.delivered.clear();
        press(self, button);
    }

    int shownEntry() { return platform.dialog(self).currentItem(formatList); }

    void expectClosed() {
        EXPECT_FALSE(platform.dialog(self).shown);
        EXPECT_TRUE(platform.windowEnabled);
    }
};

TEST_F(ConvertFormatDialog, OpensAtTheCurrentFormatAndCancelKeepsEverything) {
    openWav("radio.wav", 2, 8, 22050, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});  // entry 5
    deleteLastFrame();
    const Bytes before = samplesOf(current());

    run(convertFormatCommand);
    EXPECT_TRUE(platform.dialog(self).shown);
    EXPECT_FALSE(platform.windowEnabled);
    const std::vector<std::string>& names = platform.dialog(self).controlRegistry[formatList].items;
    // The qualified name is needed because the using declaration above makes plain formatList the
    // id of the list control, not the table of formats.
    ASSERT_EQ(names.size(), tessarune::formatList.size());
    EXPECT_EQ(names.front(), "11025 Hz, 8-bit Mono");
    EXPECT_EQ(names.back(), "44100 Hz, 16-bit Stereo");
    EXPECT_EQ(shownEntry(), 5);

    // Entry 10 differs from the document's own entry 5, so a Cancel that applied the choice would
    // be noticed.
    platform.dialog(self).choose(formatList, 10);
    platform.delivered.clear();
    press(self, cancelButton);
    expectClosed();
    EXPECT_EQ(refreshesDelivered(), 0);
    EXPECT_EQ(samplesOf(current()), before);
    EXPECT_EQ(currentFormat(), (Format{2, 8, 22050, 2, 44100}));
    EXPECT_EQ(current().formatIndex, 5);
    EXPECT_EQ(undoJournal.entryCount, 1);
    EXPECT_FALSE(current().modified);

    // The list held the choice only until Cancel.
    run(convertFormatCommand);
    EXPECT_EQ(shownEntry(), 5);
    press(self, cancelButton);

    // Each showing follows the document that is current then; one in no listed format shows
    // the default.
    openWav("odd-rate.wav", 1, 8, 8000, Bytes(4, 0x80));
    run(convertFormatCommand);
    // 8000 Hz is not in the list, so entry 11, the last one, is shown.
    EXPECT_EQ(shownEntry(), 11);
}

TEST_F(ConvertFormatDialog, OkConvertsTheDocumentAsAnUndoableEditAndItSavesInTheNewFormat) {
    const std::string path = openWav(
        "cd.wav", 1, 16, 44100,
        samples16({0x1234, 1, -0x0100, 2, 0x7FFF, 3, -0x8000, 4, 5}));
    deleteLastFrame();  // 8 frames

    chooseAndPress(5, okButton);  // 22050 Hz, 8-bit Stereo

    // Every second frame but the last, which is the source's last; each frame's high byte as an
    // unsigned 8-bit value, copied to both channels.
    const Bytes expected{0x92, 0x92, 0x7F, 0x7F, 0xFF, 0xFF, 0x80, 0x80};
    // The frames used are 0x1234, -0x0100, 0x7FFF and the last one, 4. Their high bytes 0x12, -1,
    // 0x7F and 0 plus 128 give 0x92, 0x7F, 0xFF and 0x80. Taking the seventh frame, -0x8000,
    // instead of the last would give 0x00.
    EXPECT_EQ(samplesOf(current()), expected);
    EXPECT_EQ(currentFormat(), (Format{2, 8, 22050, 2, 44100}));
    EXPECT_EQ(current().blockAlign, 2);
    EXPECT_EQ(current().formatIndex, 5);
    EXPECT_EQ(current().frameCount, 4);
    EXPECT_TRUE(current().modified);
    // One entry is the deletion and the other the conversion.
    EXPECT_EQ(undoJournal.entryCount, 2);
    expectClosed();
    EXPECT_EQ(refreshesDelivered(), 1);  // from OK; closing adds none
    EXPECT_TRUE(platform.messages.empty());

    // Undo takes back the conversion alone: the eight frames return in their old format, and the
    // deleted ninth stays away.
    run(command::undo);
    EXPECT_EQ(samplesOf(current()),
              samples16({0x1234, 1, -0x0100, 2, 0x7FFF, 3, -0x8000, 4}));
    EXPECT_EQ(currentFormat(), (Format{1, 16, 44100, 2, 88200}));
    EXPECT_EQ(current().formatIndex, 10);
    run(command::redo);
    EXPECT_EQ(samplesOf(current()), expected);

    run(command::save);
    // The comparison covers the whole file, so stale header fields or leftover bytes of the longer
    // 16-bit data would fail it.
    EXPECT_EQ(testing::readFileBytes(path), testing::canonicalWav(2, 8, 22050, expected));
    EXPECT_FALSE(current().modified);

    run(convertFormatCommand);
    EXPECT_EQ(shownEntry(), 5);
}

TEST_F(ConvertFormatDialog, OkWithTheSameFormatKeepsTheSamplesAndAddsAnEdit) {
    openWav("tape.wav", 1, 8, 11025, Bytes{0x10, 0x80, 0xF0, 0x42, 0x99});  // entry 0
    deleteLastFrame();
    const Bytes before = samplesOf(current());

    run(convertFormatCommand);
    // OK converts to the entry shown, so this must be the document's own format for the test to
    // mean anything.
    ASSERT_EQ(shownEntry(), 0);
    press(self, okButton);

    EXPECT_EQ(samplesOf(current()), before);
    EXPECT_EQ(currentFormat(), (Format{1, 8, 11025, 1, 11025}));
    // Converting to the same format is still recorded as an edit, beside the deletion.
    EXPECT_EQ(undoJournal.entryCount, 2);
    EXPECT_TRUE(current().modified);
    expectClosed();
}

TEST_F(ConvertFormatDialog, OkConvertsNothingWithoutADocumentAndAnUnlistedRateShowsTheDefault) {
    // Nothing open: the dialog still shows, but there is nothing to convert.
    run(convertFormatCommand);
    EXPECT_TRUE(platform.dialog(self).shown);
    press(self, okButton);
    expectClosed();
    EXPECT_EQ(documentTable.documentCount, 0);
    EXPECT_EQ(current().dataBytes, 0);
    // With no document open, the current header still exists and holds the default format.
    EXPECT_EQ(currentFormat(), (Format{2, 16, 44100, 4, 176400}));

    // A rate outside the list shows the default; OK converts to it, and Undo takes it back.
    openWav("odd-rate.wav", 2, 8, 8000, Bytes{1, 2, 3, 4, 5, 6});
    deleteLastFrame();
    const Bytes before = samplesOf(current());
    run(convertFormatCommand);
    ASSERT_EQ(shownEntry(), 11);
    press(self, okButton);
    expectClosed();
    EXPECT_EQ(currentFormat(), (Format{2, 16, 44100, 4, 176400}));
    run(command::undo);
    EXPECT_EQ(samplesOf(current()), before);
    EXPECT_EQ(currentFormat(), (Format{2, 8, 8000, 2, 16000}));
    // An index of -1 marks a format outside the list, and Undo has to restore it along with the
    // header.
    EXPECT_EQ(current().formatIndex, -1);
    EXPECT_TRUE(platform.messages.empty());
}

}  // namespace
}  // namespace tessarune
