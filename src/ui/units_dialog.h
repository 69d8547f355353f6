// "Select Display Units": the unit of the position boxes, and the unit remembered as the one
// to start with, which only this dialog shows again.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "document/dialog_windows.h"
#include "platform/dialogs.h"
#include "view/positions.h"

namespace tessarune {

namespace units_dialog {
inline constexpr ControlId editUnitList = 1005;
inline constexpr ControlId startupUnitList = 1006;
}  // namespace units_dialog

// The entries of both lists, in the order of DisplayUnit.
inline constexpr std::array<std::string_view, displayUnitCount> displayUnitNames{
    "Samples", "Bytes", "Milliseconds", "Time (h:mm:ss.mmm)"};

// The choice of "Default Unit on Startup": kept for the run and shown again, nothing more.
extern std::int8_t startupUnit;

inline constexpr ControlTemplate unitsDialogControls[] = {
    {ControlKind::label, 0, "Edit/Playback Unit", 7, 9, 84, 8},
    {ControlKind::dropDownList, units_dialog::editUnitList, "", 94, 7, 84, 0},
    {ControlKind::label, 0, "Default Unit on Startup", 7, 27, 84, 8},
    {ControlKind::dropDownList, units_dialog::startupUnitList, "", 94, 25, 84, 0},
    {ControlKind::defaultButton, okButton, "OK", 74, 52, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 128, 52, 50, 14},
};
inline constexpr DialogTemplate unitsDialogTemplate{dialog::displayUnits, "Select Display Units",
                                                    185, 73, unitsDialogControls};

void unitsDialogProcedure(const DialogMessage& message);

// startupUnit back to "Samples".
void resetStartupUnit();

}  // namespace tessarune
