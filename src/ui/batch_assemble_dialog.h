// The "Batch Assemble" dialog.
#pragma once

#include "core/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

inline constexpr ControlTemplate batchAssembleDialogControls[] = {
    {ControlKind::defaultButton, okButton, "OK", 40, 40, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 95, 40, 50, 14},
};

inline constexpr DialogTemplate batchAssembleDialogTemplate{dialog::batchAssemble, "Batch Assemble", 150, 60,
                                                     batchAssembleDialogControls};

void batchAssembleDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
