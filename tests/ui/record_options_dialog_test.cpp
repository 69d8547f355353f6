/*
 * Drives the recording options dialog and checks that OK stores its controls in recordOptions,
 * while a length it cannot use leaves them alone. The input names are put into platform.capture
 * before the command runs, because the list is filled when the dialog is shown.
 */
#include "ui/record_options_dialog.h"

#include <gtest/gtest.h>

#include "dialog_test.h"
#include "program/capture_take.h"

namespace tessarune {
namespace {

using namespace record_options_dialog;

class RecordOptionsDialog : public testing::DialogTest {
protected:
    testing::HeadlessDialog& box() { return platform.dialog(dialog::recordOptions); }
};

TEST_F(RecordOptionsDialog, ListsTheInputsAfterTheDefaultAndKeepsWhatOkChose) {
    platform.capture.names = {"USB Microphone", "Line In"};
    run(command::recordOptions);
    ASSERT_TRUE(box().shown);
    EXPECT_EQ(box().controlRegistry[deviceList].items,
              (std::vector<std::string>{"Default", "USB Microphone", "Line In"}));
    EXPECT_EQ(box().currentItem(deviceList), 0);
    EXPECT_EQ(box().currentItem(record_options_dialog::formatList), defaultFormatIndex);
    EXPECT_FALSE(box().isChecked(stopAfterCheck));

    // Default takes entry 0, so entry 2 is the second input, Line In.
    box().choose(deviceList, 2);
    box().choose(record_options_dialog::formatList, 4);
    box().click(insertButton);
    box().setChecked(stopAfterCheck, true);  // as a click on a check box does
    box().click(stopAfterCheck);
    box().type(lengthBox, "1:30");
    press(dialog::recordOptions, okButton);

    EXPECT_EQ(recordOptions.device, "Line In");
    EXPECT_EQ(recordOptions.formatIndex, 4);
    EXPECT_EQ(recordOptions.destination, TakeDestination::insertAtCursor);
    // 1:30 is read as minutes and seconds: 60 + 30 = 90.
    EXPECT_DOUBLE_EQ(recordOptions.stopAfterSeconds, 90.0);

    // Shown again, it shows them; an input that went away stays listed and chosen.
    platform.capture.names = {"USB Microphone"};
    run(command::recordOptions);
    EXPECT_EQ(box().controlRegistry[deviceList].items,
              (std::vector<std::string>{"Default", "USB Microphone", "Line In"}));
    // Line In is no longer among the inputs, but the stored name is added back to the list, so the
    // choice does not slip to another device.
    EXPECT_EQ(box().currentItem(deviceList), 2);
    EXPECT_TRUE(box().isChecked(insertButton));
    // Written anew from the 90 seconds kept, not from the text typed.
    EXPECT_EQ(box().controlRegistry[lengthBox].text, "0:01:30.000");
}

TEST_F(RecordOptionsDialog, ALengthThatIsNoTimeKeepsTheDialogOpenAndTheOptions) {
    run(command::recordOptions);
    box().setChecked(stopAfterCheck, true);  // as a click on a check box does
    box().click(stopAfterCheck);
    // Zero is a readable number but no length to stop after, so it is refused like the word and
    // the empty box.
    for (const char* typed : {"soon", "0", ""}) {
        SCOPED_TRACE(typed);
        platform.messages.clear();
        box().type(lengthBox, typed);
        press(dialog::recordOptions, okButton);
        EXPECT_TRUE(box().shown);
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].text,
                  "Type the length after which the take stops as h:mm:ss.mmm or in seconds.");
    }
    // Still the starting value: none of the refused texts was stored.
    EXPECT_DOUBLE_EQ(recordOptions.stopAfterSeconds, 0.0);
}

}  // namespace
}  // namespace tessarune
