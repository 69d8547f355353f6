// The "Change Sample Frequency" dialog.
#pragma once

#include "core/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

inline constexpr ControlTemplate changeFrequencyDialogControls[] = {
    {ControlKind::defaultButton, okButton, "OK", 40, 40, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 95, 40, 50, 14},
};

// Takes its buttons from the array above, so the order of these two declarations matters.
inline constexpr DialogTemplate changeFrequencyDialogTemplate{dialog::changeFrequency, "Change Sample Frequency", 150, 60,
                                                     changeFrequencyDialogControls};

// Hands messages on under the template's own identifier, so a change to one has to be made in
// both.
void changeFrequencyDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
