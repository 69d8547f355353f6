// "Create Fade Effect": the volumes at the start and the end of a linear fade, each on a
// slider that stores its value at once, so that it outlives a Cancel.
#pragma once

#include "document/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

namespace fade_dialog {
inline constexpr ControlId startSlider = 1050;
inline constexpr ControlId endSlider = 1051;
}  // namespace fade_dialog

// The percent labels are centred under every second tick mark, the outer two kept flush with
// the slider's ends.
inline constexpr ControlTemplate fadeDialogControls[] = {
    {ControlKind::label, 0, "Start Volume", 7, 7, 178, 8},
    {ControlKind::slider, fade_dialog::startSlider, "", 7, 17, 178, 20},
    {ControlKind::label, 0, "0%", 7, 39, 16, 8},
    {ControlKind::label, 0, "25%", 47, 39, 20, 8},
    {ControlKind::label, 0, "50%", 89, 39, 20, 8},
    {ControlKind::label, 0, "75%", 131, 39, 20, 8},
    {ControlKind::label, 0, "100%", 167, 39, 18, 8},
    {ControlKind::label, 0, "End Volume", 7, 56, 178, 8},
    {ControlKind::slider, fade_dialog::endSlider, "", 7, 66, 178, 20},
    {ControlKind::label, 0, "0%", 7, 88, 16, 8},
    {ControlKind::label, 0, "25%", 47, 88, 20, 8},
    {ControlKind::label, 0, "50%", 89, 88, 20, 8},
    {ControlKind::label, 0, "75%", 131, 88, 20, 8},
    {ControlKind::label, 0, "100%", 167, 88, 18, 8},
    {ControlKind::button, previewButton, "Preview", 7, 106, 50, 14},
    {ControlKind::defaultButton, okButton, "OK", 81, 106, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 135, 106, 50, 14},
};

inline constexpr DialogTemplate fadeDialogTemplate{dialog::fade, "Create Fade Effect", 192, 127,
                                                   fadeDialogControls};

// OK fades the current document's selection, or the whole document when nothing is selected.
void fadeDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
