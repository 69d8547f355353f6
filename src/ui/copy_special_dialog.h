// "Copy Special": which channels of a stereo selection the copy keeps. A choice is stored as
// soon as it is clicked, so it outlives a Cancel.
#pragma once

#include "document/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

namespace copy_special_dialog {
inline constexpr ControlId bothChannels = 1011;
inline constexpr ControlId leftChannelOnly = 1012;
inline constexpr ControlId rightChannelOnly = 1013;
}  // namespace copy_special_dialog

inline constexpr ControlTemplate copySpecialDialogControls[] = {
    {ControlKind::groupBox, 0, "Select Channels to Copy", 7, 7, 166, 54},
    {ControlKind::radioButton, copy_special_dialog::bothChannels, "Both channels", 14, 19, 150, 10,
     0, 1},
    {ControlKind::radioButton, copy_special_dialog::leftChannelOnly, "Left channel only", 14, 32,
     150, 10, 0, 1},
    {ControlKind::radioButton, copy_special_dialog::rightChannelOnly, "Right channel only", 14, 45,
     150, 10, 0, 1},
    {ControlKind::defaultButton, okButton, "OK", 69, 68, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 123, 68, 50, 14},
};
inline constexpr DialogTemplate copySpecialDialogTemplate{dialog::copySpecial, "Copy Special", 180,
                                                          89, copySpecialDialogControls};

// OK copies the current document's selection with copyChannels; closing does not refresh,
// since a copy changes nothing on screen.
void copySpecialDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
