/*
 * Runs the New File command on a headless platform and checks which format the dialog offers and
 * what document OK makes of it. Each test opens a sound or none, runs the command, reads the
 * chosen entry, then presses button 1 for OK or 2 to leave without creating anything. While the
 * dialog is shown the main window is disabled.
 */
#include "ui/new_file_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "dialog_test.h"

namespace tessarune {
namespace {

using new_file_dialog::formatList;

class NewFileDialog : public testing::DialogTest {};

TEST_F(NewFileDialog, OpensAtTheCurrentFormatAndOkCreatesTheChosenOne) {
    openWav("stereo8.wav", 2, 8, 22050, testing::Bytes(8, 0x80));  // entry 5
    run(command::newFile);
    EXPECT_TRUE(platform.dialog(414).shown);
    EXPECT_FALSE(platform.windowEnabled);
    EXPECT_EQ(platform.dialog(414).currentItem(formatList), 5);

    platform.dialog(414).choose(formatList, 2);
    // Forgets the refreshes up to here, so the count below covers OK alone.
    platform.delivered.clear();
    press(414, 1);

    EXPECT_EQ(documentTable.documentCount, 2);
    EXPECT_EQ(current().formatIndex, 2);
    EXPECT_STREQ(current().path.data(), "Untitled1");
    EXPECT_EQ(documentTable.currentHeader->sampleRate, 11025U);
    EXPECT_EQ(documentTable.currentHeader->bitsPerSample, 16);
    EXPECT_FALSE(platform.dialog(414).shown);
    EXPECT_TRUE(platform.windowEnabled);
    // The new document's own refresh, none from the closing.
    EXPECT_EQ(refreshesDelivered(), 1);
}

// A current document in no standard format, or none, shows the default, which OK makes.
TEST_F(NewFileDialog, WithoutAListedFormatItShowsAndCreates44100Hz16BitStereo) {
    run(command::newFile);
    EXPECT_EQ(platform.dialog(414).currentItem(formatList), 11);
    press(414, 2);
    openWav("odd-rate.wav", 1, 8, 8000, testing::Bytes(8, 0x80));  // in no standard format
    run(command::newFile);
    EXPECT_EQ(platform.dialog(414).currentItem(formatList), 11);
    press(414, 1);

    // The odd-rate file and the one OK made; the dialog left with button 2 added none.
    EXPECT_EQ(documentTable.documentCount, 2);
    EXPECT_EQ(current().formatIndex, 11);
    EXPECT_EQ(documentTable.currentHeader->sampleRate, 44100U);
    EXPECT_EQ(documentTable.currentHeader->bitsPerSample, 16);
    EXPECT_EQ(documentTable.currentHeader->channels, 2);
}

}  // namespace
}  // namespace tessarune
