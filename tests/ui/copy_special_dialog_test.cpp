/*
 * Drives the Copy Special dialog through its buttons and checks that a click reaches copyChannels
 * at once, outlives Cancel, and decides what OK puts on the clipboard.
 */
#include "ui/copy_special_dialog.h"

#include <gtest/gtest.h>

#include "dialog_test.h"
#include "editing/clipboard.h"

namespace tessarune {
namespace {

using namespace copy_special_dialog;

class CopySpecialDialog : public testing::DialogTest {
protected:
    std::vector<bool> buttons() {
        return {checked(403, bothChannels), checked(403, leftChannelOnly),
                checked(403, rightChannelOnly)};
    }
};

TEST_F(CopySpecialDialog, AClickIsStoredAtOnceAndSurvivesCancel) {
    run(command::copySpecial);
    EXPECT_EQ(buttons(), (std::vector{true, false, false}));

    platform.dialog(403).click(rightChannelOnly);
    EXPECT_EQ(copyChannels, 2);
    // Only a click chooses.
    platform.dialog(403).notify(commandWord(leftChannelOnly, notification::selectionChanged));
    EXPECT_EQ(copyChannels, 2);

    // Emptied here so that the count below covers just what closing the dialog delivers.
    platform.delivered.clear();
    press(403, 2);
    EXPECT_EQ(copyChannels, 2);
    EXPECT_EQ(refreshesDelivered(), 0);

    run(command::copySpecial);
    EXPECT_EQ(buttons(), (std::vector{false, false, true}));
}

// Frames 1 and 2 hold the bytes 30 40 50 60. The clip keeps both channels, and the left samples 30
// and 50 become 0x80, the 8-bit silence level, which gives 0x80 40 0x80 60.
TEST_F(CopySpecialDialog, RightChannelOnlyOnAnEightBitStereoSelection) {
    openWav("stereo8.wav", 2, 8, 11025, {10, 20, 30, 40, 50, 60, 70, 80});
    selectFrames(1, 2);
    run(command::copySpecial);
    platform.dialog(403).click(rightChannelOnly);
    platform.delivered.clear();
    press(403, 1);

    ASSERT_EQ(clipboard.clipLength, 4);
    EXPECT_EQ(testing::Bytes(clipboard.clipData.data(), clipboard.clipData.data() + 4),
              (testing::Bytes{0x80, 40, 0x80, 60}));
    EXPECT_EQ(clipboard.clipHeader.channels, 2);
    EXPECT_FALSE(platform.dialog(403).shown);
    EXPECT_TRUE(platform.windowEnabled);
    EXPECT_EQ(refreshesDelivered(), 0);
}

}  // namespace
}  // namespace tessarune
