// "New Waveform": a new untitled document of a standard format and a length in the display
// unit, filled
// with the session's waveform; it is saved through Save As, as New's are.
#pragma once

#include "document/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

namespace new_waveform_dialog {
inline constexpr ControlId formatList = 1001;
inline constexpr ControlId lengthBox = 1060;
inline constexpr ControlId unitLabel = 1070;
}  // namespace new_waveform_dialog

inline constexpr ControlTemplate newWaveformDialogControls[] = {
    {ControlKind::label, 0, "Format:", 7, 9, 30, 8},
    {ControlKind::dropDownList, new_waveform_dialog::formatList, "", 40, 7, 138, 0},
    {ControlKind::label, 0, "Length:", 7, 27, 30, 8},
    {ControlKind::edit, new_waveform_dialog::lengthBox, "", 40, 25, 56, 12},
    {ControlKind::label, new_waveform_dialog::unitLabel, "", 100, 27, 78, 8},
    {ControlKind::defaultButton, okButton, "OK", 74, 47, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 128, 47, 50, 14},
};
inline constexpr DialogTemplate newWaveformDialogTemplate{
    dialog::newWaveform, "New Waveform", 185, 68, newWaveformDialogControls};

// Opens with the current document's format and the length last used (1 second at first), in
// the display unit. A length of no whole sample, or of more than 2 GB of samples, is refused
// and the dialog stays.
void newWaveformDialogProcedure(const DialogMessage& message);

// The length New Waveform starts with.
void resetNewWaveformLength();

}  // namespace tessarune
