// The "Create Fade Effect" dialog.
#pragma once

#include "core/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

// Lays out the fade dialog: OK spans 40 to 90, Cancel 95 to 145, within the width of 150.
inline constexpr ControlTemplate fadeDialogControls[] = {
    {ControlKind::defaultButton, okButton, "OK", 40, 40, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 95, 40, 50, 14},
};

// Carries the same id that fadeDialogProcedure passes on; change both together.
inline constexpr DialogTemplate fadeDialogTemplate{dialog::fade, "Create Fade Effect", 150, 60,
                                                     fadeDialogControls};

void fadeDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
