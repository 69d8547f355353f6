// The About box: the program's icon, its name and version, and OK.
#pragma once

#include "document/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

// The program's icon resource.
inline constexpr int programIcon = 300;

inline constexpr ControlTemplate aboutDialogControls[] = {
    {ControlKind::icon, 0, "", 10, 8, 21, 20, programIcon},
    {ControlKind::label, 0, "Tessarune v. 0.9", 60, 7, 66, 8},
    {ControlKind::defaultButton, okButton, "OK", 53, 50, 50, 14},
};
inline constexpr DialogTemplate aboutDialogTemplate{dialog::about, "About Tessarune", 156, 71,
                                                    aboutDialogControls};

// OK and Esc (Cancel) both close the box.
void aboutDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
