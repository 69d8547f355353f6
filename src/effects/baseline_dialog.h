// The "Adjust Volume Baseline" dialog.
#pragma once

#include "core/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

inline constexpr ControlTemplate baselineDialogControls[] = {
    {ControlKind::defaultButton, okButton, "OK", 40, 40, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 95, 40, 50, 14},
};

// Refers to the control array, which therefore has to be declared above it.
inline constexpr DialogTemplate baselineDialogTemplate{dialog::volumeBaseline, "Adjust Volume Baseline", 150, 60,
                                                     baselineDialogControls};

// Passes on the same identifier the template carries; the two have to agree for messages to reach
// this dialog.
void baselineDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
