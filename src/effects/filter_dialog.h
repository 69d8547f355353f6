// The "Filter Sample" dialog.
#pragma once

#include "core/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

// Lays out the filter dialog as two buttons in one row, ending at 40 + 14 = 54 of 60.
inline constexpr ControlTemplate filterDialogControls[] = {
    {ControlKind::defaultButton, okButton, "OK", 40, 40, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 95, 40, 50, 14},
};

// The id must stay the one filterDialogProcedure passes to handleDialogMessage.
inline constexpr DialogTemplate filterDialogTemplate{dialog::filter, "Filter Sample", 150, 60,
                                                     filterDialogControls};

void filterDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
