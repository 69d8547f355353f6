// "Modulate Sound": multiplies the selection by the session's waveform, as a tremolo of a
// depth from 0 to 100 % or as ring modulation. The radio buttons store at once; the depth is
// read by OK.
#pragma once

#include "document/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

namespace modulate_dialog {
inline constexpr ControlId tremoloButton = 1020;  // the kinds in ModulationKind's order
inline constexpr ControlId ringButton = 1021;
inline constexpr ControlId depthBox = 1060;
}  // namespace modulate_dialog

inline constexpr ControlTemplate modulateDialogControls[] = {
    {ControlKind::radioButton, modulate_dialog::tremoloButton, "Tremolo, depth:", 7, 9, 70, 10},
    {ControlKind::edit, modulate_dialog::depthBox, "", 80, 7, 36, 12},
    {ControlKind::label, 0, "%", 120, 9, 10, 8},
    {ControlKind::radioButton, modulate_dialog::ringButton, "Ring Modulation", 7, 26, 70, 10},
    {ControlKind::button, previewButton, "Preview", 7, 46, 50, 14},
    {ControlKind::defaultButton, okButton, "OK", 79, 46, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 133, 46, 50, 14},
};

inline constexpr DialogTemplate modulateDialogTemplate{dialog::modulate, "Modulate Sound", 192, 67,
                                                       modulateDialogControls};

// OK modulates the current document's selection, or the whole document when nothing is
// selected, as one edit.
void modulateDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
