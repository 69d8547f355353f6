// The "Noise Removal" dialog.
#pragma once

#include "core/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

// Both buttons fit the 150 by 60 dialog below: Cancel ends at 95 + 50 = 145 across and 40 + 14 =
// 54 down.
inline constexpr ControlTemplate noiseRemovalDialogControls[] = {
    {ControlKind::defaultButton, okButton, "OK", 40, 40, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 95, 40, 50, 14},
};

inline constexpr DialogTemplate noiseRemovalDialogTemplate{dialog::noiseRemoval, "Noise Removal", 150, 60,
                                                     noiseRemovalDialogControls};

void noiseRemovalDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
