// "Adjust Volume Baseline": the baseline found from each channel, or one typed. The radio
// buttons store the choice at once, so that it outlives a Cancel; OK takes the typed value.
#pragma once

#include "document/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

namespace baseline_dialog {
inline constexpr ControlId automatic = 1011;   // useExactValue 0
inline constexpr ControlId exactValue = 1012;  // useExactValue 1
inline constexpr ControlId valueBox = 1060;
}  // namespace baseline_dialog

// A plain edit box: the value is read as the number its text begins with, so it must take
// whatever is typed.
inline constexpr ControlTemplate baselineDialogControls[] = {
    {ControlKind::radioButton, baseline_dialog::automatic, "Automatically determine", 7, 7, 124,
     10, 0, 1},
    {ControlKind::radioButton, baseline_dialog::exactValue, "Set exact baseline value...", 7, 22,
     124, 10, 0, 1},
    {ControlKind::edit, baseline_dialog::valueBox, "", 135, 21, 50, 12},
    {ControlKind::button, previewButton, "Preview", 7, 42, 50, 14},
    {ControlKind::defaultButton, okButton, "OK", 81, 42, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 135, 42, 50, 14},
};

inline constexpr DialogTemplate baselineDialogTemplate{
    dialog::volumeBaseline, "Adjust Volume Baseline", 192, 63, baselineDialogControls};

// OK centres the current document's selection, or the whole document when nothing is
// selected.
void baselineDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
