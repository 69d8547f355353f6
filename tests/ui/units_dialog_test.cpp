/*
 * Drives the units dialog on the headless platform and checks what OK, Cancel and a restart leave
 * behind. Each test opens the dialog with command::units, picks items by index in its two lists,
 * presses a button, and then reads the globals displayUnit and startupUnit or reopens the dialog
 * to see what it shows. The main window is disabled while the dialog is up and enabled again by
 * OK.
 */
#include "ui/units_dialog.h"

#include <gtest/gtest.h>

#include "dialog_test.h"
#include "view/positions.h"

namespace tessarune {
namespace {

using units_dialog::editUnitList;
using units_dialog::startupUnitList;

class UnitsDialog : public testing::DialogTest {
protected:
    // One second of 11025 Hz 8-bit mono, frames 1103 to 3307 selected: 100 ms to 300 ms.
    void openSecond() {
        openWav("second.wav", 1, 8, 11025, testing::Bytes(11025, 0x80));
        selectFrames(1103, 2205);
    }
    std::string box(ControlId id) { return platform.text(id); }
};

TEST_F(UnitsDialog, OpensWithTheCurrentUnits) {
    run(command::units);
    EXPECT_TRUE(platform.dialog(dialog::displayUnits).shown);
    EXPECT_FALSE(platform.windowEnabled);
    EXPECT_EQ(platform.dialog(dialog::displayUnits).currentItem(editUnitList), 0);
    EXPECT_EQ(platform.dialog(dialog::displayUnits).currentItem(startupUnitList), 0);
}

TEST_F(UnitsDialog, MillisecondsAndOkSwitchTheUnitsComboAndTheBoxes) {
    openSecond();
    run(command::units);
    platform.dialog(dialog::displayUnits).choose(editUnitList, 2);
    platform.dialog(dialog::displayUnits).choose(startupUnitList, 1);
    // Cleared here so that the count below covers what OK delivers, not what opening the file and
    // the dialog delivered.
    platform.delivered.clear();
    press(dialog::displayUnits, okButton);

    EXPECT_EQ(displayUnit, DisplayUnit::milliseconds);
    EXPECT_EQ(startupUnit, 1);
    EXPECT_EQ(platform.currentItem(control::unitsCombo), 2);
    EXPECT_EQ(refreshesDelivered(), 1);
    // 1103 / 11025 s is 100.05 ms and 2205 / 11025 s is exactly 200 ms; the boxes show whole
    // milliseconds.
    EXPECT_EQ(box(control::startBox), "100");
    EXPECT_EQ(box(control::lengthBox), "200");
    EXPECT_EQ(box(control::endBox), "300");
    EXPECT_FALSE(platform.dialog(dialog::displayUnits).shown);
    EXPECT_TRUE(platform.windowEnabled);

    // Both choices are shown again on reopening.
    run(command::units);
    EXPECT_EQ(platform.dialog(dialog::displayUnits).currentItem(editUnitList), 2);
    EXPECT_EQ(platform.dialog(dialog::displayUnits).currentItem(startupUnitList), 1);
}

TEST_F(UnitsDialog, CancelChangesNothingButStillRefreshes) {
    openSecond();
    run(command::units);
    platform.dialog(dialog::displayUnits).choose(editUnitList, 1);
    platform.dialog(dialog::displayUnits).choose(startupUnitList, 2);
    platform.delivered.clear();
    press(dialog::displayUnits, cancelButton);

    EXPECT_EQ(displayUnit, DisplayUnit::samples);
    EXPECT_EQ(startupUnit, 0);
    EXPECT_EQ(platform.currentItem(control::unitsCombo), 0);
    EXPECT_EQ(refreshesDelivered(), 1);
    // Still a frame number: Cancel dropped the choice of item 1, so the box stays in samples.
    EXPECT_EQ(box(control::startBox), "1103");
}

TEST_F(UnitsDialog, TheStartupChoiceIsForgottenByTheNextStart) {
    run(command::units);
    platform.dialog(dialog::displayUnits).choose(startupUnitList, 2);
    press(dialog::displayUnits, okButton);
    // Were 2 not stored here, the zeros after the reset would prove nothing.
    ASSERT_EQ(startupUnit, 2);

    resetProgramState();
    resetDialogSettings();
    run(command::units);
    EXPECT_EQ(platform.dialog(dialog::displayUnits).currentItem(editUnitList), 0);
    EXPECT_EQ(platform.dialog(dialog::displayUnits).currentItem(startupUnitList), 0);
}

}  // namespace
}  // namespace tessarune
