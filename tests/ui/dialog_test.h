// An app test with the dialogs created and their lists filled, as at start-up.
#pragma once

#include <algorithm>

#include "document/command_ids.h"
#include "support/app_test.h"
#include "ui/dialog_table.h"
#include "ui/units_dialog.h"

namespace tessarune::testing {

class DialogTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        resetDialogSettings();
        ASSERT_TRUE(createDialogs());
        fillDialogLists();
        // As the main window fills its units combo when it is created.
        for (const std::string_view unit : displayUnitNames) {
            platform.addItem(control::unitsCombo, unit);
        }
        platform.selectItem(control::unitsCombo, 0);
    }
    void TearDown() override {
        resetDialogSettings();
        AppTest::TearDown();
    }

    // The user pressing a dialog's button, and everything that follows from it.
    void press(DialogId id, ControlId button) {
        platform.dialog(id).click(button);
        platform.pump();
    }

    bool checked(DialogId id, ControlId button) { return platform.dialog(id).isChecked(button); }

    int refreshesDelivered() const {
        return static_cast<int>(
            std::count(platform.delivered.begin(), platform.delivered.end(), command::refreshAll));
    }
};

}  // namespace tessarune::testing
