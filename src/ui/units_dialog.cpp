#include "ui/units_dialog.h"

#include "document/command_ids.h"
#include "view/positions.h"

namespace tessarune {

std::int8_t startupUnit = 0;

namespace {

constexpr DialogId self = dialog::displayUnits;

bool isUnit(int entry) {
    return entry >= 0 && entry < static_cast<int>(displayUnitNames.size());
}

void load() {
    Controls& lists = dialogs().controlsOf(self);
    lists.selectItem(units_dialog::editUnitList, static_cast<int>(displayUnit));
    lists.selectItem(units_dialog::startupUnitList, startupUnit);
}

void store() {
    Controls& lists = dialogs().controlsOf(self);
    const int unit = lists.currentItem(units_dialog::editUnitList);
    if (isUnit(unit)) {
        displayUnit = static_cast<DisplayUnit>(unit);
        // The main window's units combo shows the same unit; the refresh after closing
        // rewrites the position boxes in it.
        controls().selectItem(control::unitsCombo, unit);
    }
    const int atStartup = lists.currentItem(units_dialog::startupUnitList);
    if (isUnit(atStartup)) {
        startupUnit = static_cast<std::int8_t>(atStartup);
    }
}

}  // namespace

void unitsDialogProcedure(const DialogMessage& message) {
    // Closing refreshes, which refills the position boxes in the unit chosen.
    handleDialogMessage({.id = self, .load = load, .accept = store}, message);
}

void resetStartupUnit() {
    startupUnit = 0;
}

}  // namespace tessarune
