// Mix Waveform and Subtract Waveform with only a cursor: the length of waveform to mix in from
// the cursor, typed in the display unit.
#pragma once

#include "document/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

namespace waveform_length_dialog {
inline constexpr ControlId lengthBox = 1060;
inline constexpr ControlId unitLabel = 1070;
}  // namespace waveform_length_dialog

inline constexpr ControlTemplate waveformLengthDialogControls[] = {
    {ControlKind::label, 0, "Length:", 7, 9, 30, 8},
    {ControlKind::edit, waveform_length_dialog::lengthBox, "", 40, 7, 56, 12},
    {ControlKind::label, waveform_length_dialog::unitLabel, "", 100, 9, 60, 8},
    {ControlKind::defaultButton, okButton, "OK", 56, 29, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 110, 29, 50, 14},
};
inline constexpr DialogTemplate mixWaveformDialogTemplate{
    dialog::mixWaveform, "Mix waveform with sample", 167, 50, waveformLengthDialogControls};
inline constexpr DialogTemplate subtractWaveformDialogTemplate{
    dialog::subtractWaveform, "Subtract waveform from sample", 167, 50,
    waveformLengthDialogControls};

// Opens with the length last used (1 second at first). OK mixes (or subtracts) that much of
// the waveform from the cursor, as far as the sound reaches, as one edit; a length of no whole
// sample is refused and the dialog stays.
void mixWaveformDialogProcedure(const DialogMessage& message);
void subtractWaveformDialogProcedure(const DialogMessage& message);

// The length both start with.
void resetWaveformLength();

}  // namespace tessarune
