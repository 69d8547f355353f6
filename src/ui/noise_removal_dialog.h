// The "Noise Removal" dialog: the threshold of quiet frames, offered afresh for the current
// document each time the dialog opens, and the shape of the transitions, stored at once.
#pragma once

#include "document/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

namespace noise_removal_dialog {
inline constexpr ControlId thresholdBox = 1060;
// parabolic, linear, none: first + transition
inline constexpr ControlId transitionFirst = 1038;
inline constexpr ControlId transitionLast = 1040;
}  // namespace noise_removal_dialog

inline constexpr ControlTemplate noiseRemovalDialogControls[] = {
    {ControlKind::label, 0, "Noise threshold:", 7, 9, 64, 8},
    {ControlKind::edit, noise_removal_dialog::thresholdBox, "", 75, 7, 64, 12},
    {ControlKind::groupBox, 0, "", 7, 26, 186, 50},
    {ControlKind::radioButton, 1038, "Parabolic transition", 14, 35, 118, 10, 0, 1},
    {ControlKind::radioButton, 1039, "Linear transition", 14, 48, 118, 10, 0, 1},
    {ControlKind::radioButton, 1040, "No transition", 14, 61, 118, 10, 0, 1},
    {ControlKind::button, previewButton, "Preview", 7, 84, 50, 14},
    {ControlKind::defaultButton, okButton, "OK", 89, 84, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 143, 84, 50, 14},
};

inline constexpr DialogTemplate noiseRemovalDialogTemplate{
    dialog::noiseRemoval, "Noise Removal", 200, 105, noiseRemovalDialogControls};

void noiseRemovalDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
