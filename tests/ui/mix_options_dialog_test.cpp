/*
 * Opens dialog 411 by its command, clicks its buttons and closes it with button 1 for OK or 2 for
 * Cancel, then looks at the shared mixOptions. Clicks stay in the dialog until OK stores them, and
 * each showing starts again from the stored settings. Either way of closing delivers one refresh.
 */
#include "ui/mix_options_dialog.h"

#include <gtest/gtest.h>

#include <cstring>

#include "dialog_test.h"
#include "formats/mixing.h"

namespace tessarune {
namespace {

class MixOptionsDialog : public testing::DialogTest {
protected:
    // The checked buttons, in id order.
    std::vector<ControlId> checkedButtons() {
        std::vector<ControlId> ids;
        for (ControlId id = 1025; id <= 1034; ++id) {
            if (checked(411, id)) {
                ids.push_back(id);
            }
        }
        return ids;
    }
    void clickAll(std::initializer_list<ControlId> ids) {
        for (const ControlId id : ids) {
            platform.dialog(411).click(id);
        }
    }
    // Compares the raw bytes, so a new field in MixOptions is covered without a change here.
    static bool optionsAre(MixOptions expected) {
        return std::memcmp(&mixOptions, &expected, sizeof expected) == 0;
    }
};

TEST_F(MixOptionsDialog, OpensWithTheSettingsAndOnlyOkStoresTheClicks) {
    run(command::mixOptions);
    EXPECT_FALSE(platform.windowEnabled);
    EXPECT_EQ(checkedButtons(), (std::vector<ControlId>{1026, 1029, 1033}));

    // Each click moves the choice within its group: 1029 gives way to 1032, 1026 to 1025 and 1033
    // to 1034. The settings must still be the start-up ones until OK.
    clickAll({1032, 1025, 1034});
    EXPECT_TRUE(optionsAre(startupMixOptions));
    // Had this counted as a click, the reopened dialog below would not show 1032 as the choice.
    platform.dialog(411).notify(commandWord(1030, notification::selectionChanged));  // not a click
    platform.delivered.clear();
    press(411, 1);

    EXPECT_TRUE(optionsAre({0, mixVolumeTweak, mixRaw, 1}));
    EXPECT_EQ(refreshesDelivered(), 1);
    EXPECT_FALSE(platform.dialog(411).shown);
    EXPECT_TRUE(platform.windowEnabled);

    run(command::mixOptions);
    EXPECT_EQ(checkedButtons(), (std::vector<ControlId>{1025, 1032, 1034}));
}

TEST_F(MixOptionsDialog, CancelDropsTheClicks) {
    run(command::mixOptions);
    clickAll({1031, 1028, 1034});
    platform.delivered.clear();
    press(411, 2);
    EXPECT_TRUE(optionsAre(startupMixOptions));
    EXPECT_EQ(refreshesDelivered(), 1);

    run(command::mixOptions);
    EXPECT_EQ(checkedButtons(), (std::vector<ControlId>{1026, 1029, 1033}));
    // The cancelled clicks must not linger in the dialog, or this OK would store them.
    press(411, 1);  // OK after a cancelled showing stores nothing of it
    EXPECT_TRUE(optionsAre(startupMixOptions));
}

}  // namespace
}  // namespace tessarune
