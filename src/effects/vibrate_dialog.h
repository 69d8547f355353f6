// The "Vibrate Sample" dialog.
#pragma once

#include "core/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

// OK spans 40 to 90 across and Cancel 95 to 145, so both stay inside the template's width of 150.
inline constexpr ControlTemplate vibrateDialogControls[] = {
    {ControlKind::defaultButton, okButton, "OK", 40, 40, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 95, 40, 50, 14},
};

// Its id must stay the one vibrateDialogProcedure passes on.
inline constexpr DialogTemplate vibrateDialogTemplate{dialog::vibrate, "Vibrate Sample", 150, 60,
                                                     vibrateDialogControls};

void vibrateDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
