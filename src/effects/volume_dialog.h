// The "Adjust Sample Volume" dialog.
#pragma once

#include "core/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

// Taking the numbers as x, y, width and height, OK ends at 90 and Cancel runs from 95 to 145,
// inside the dialog's width of 150.
inline constexpr ControlTemplate volumeDialogControls[] = {
    {ControlKind::defaultButton, okButton, "OK", 40, 40, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 95, 40, 50, 14},
};

inline constexpr DialogTemplate volumeDialogTemplate{dialog::volume, "Adjust Sample Volume", 150, 60,
                                                     volumeDialogControls};

void volumeDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
