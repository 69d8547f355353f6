// The "Create Echo Effect" dialog.
#pragma once

#include "core/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

inline constexpr ControlTemplate echoDialogControls[] = {
    {ControlKind::defaultButton, okButton, "OK", 40, 40, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 95, 40, 50, 14},
};

// Both buttons fit the 150 by 60 area: Cancel ends at 95 + 50 = 145 across and 40 + 14 = 54 down.
inline constexpr DialogTemplate echoDialogTemplate{dialog::echo, "Create Echo Effect", 150, 60,
                                                     echoDialogControls};

void echoDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
