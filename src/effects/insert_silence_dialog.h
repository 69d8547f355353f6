// The "Insert Silence" dialog.
#pragma once

#include "core/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

// Describes the insert silence dialog: two buttons 50 wide with a gap of 5, as 40 + 50 = 90 and
// Cancel starts at 95.
inline constexpr ControlTemplate insertSilenceDialogControls[] = {
    {ControlKind::defaultButton, okButton, "OK", 40, 40, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 95, 40, 50, 14},
};

// Shares its id with insertSilenceDialogProcedure, so the two must keep matching.
inline constexpr DialogTemplate insertSilenceDialogTemplate{dialog::insertSilence, "Insert Silence", 150, 60,
                                                     insertSilenceDialogControls};

void insertSilenceDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
