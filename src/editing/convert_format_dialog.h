// The "Convert Wave Format" dialog.
#pragma once

#include "core/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

inline constexpr ControlTemplate convertFormatDialogControls[] = {
    {ControlKind::defaultButton, okButton, "OK", 40, 40, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 95, 40, 50, 14},
};

// The buttons have to fit within 150 by 60: Cancel reaches 95 + 50 = 145 across and 40 + 14 = 54
// down, so a wider button needs a wider dialog.
inline constexpr DialogTemplate convertFormatDialogTemplate{dialog::convertFormat, "Convert Wave Format", 150, 60,
                                                     convertFormatDialogControls};

void convertFormatDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
