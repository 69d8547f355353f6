// The "Vibrate Sample" dialog: the source document, the vibration volume and frequency. The
// slider stores at once; the source and the frequency are read by OK, the source from a list
// of the documents open at the time of showing.
#pragma once

#include "document/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

namespace vibrate_dialog {
inline constexpr ControlId volumeSlider = 1050;
inline constexpr ControlId sourceList = 1001;  // entry i is document i
inline constexpr ControlId frequencyBox = 1060;
}  // namespace vibrate_dialog

// The percent labels sit under the tick marks 0, 4096 … 16384, as in the fade dialog.
inline constexpr ControlTemplate vibrateDialogControls[] = {
    {ControlKind::label, 0, "Vibration Volume Percentage", 7, 7, 176, 8},
    {ControlKind::slider, vibrate_dialog::volumeSlider, "", 7, 17, 176, 20},
    {ControlKind::label, 0, "0%", 9, 39, 14, 8},
    {ControlKind::label, 0, "25%", 46, 39, 18, 8},
    {ControlKind::label, 0, "50%", 87, 39, 18, 8},
    {ControlKind::label, 0, "75%", 128, 39, 18, 8},
    {ControlKind::label, 0, "100%", 165, 39, 20, 8},
    {ControlKind::label, 0, "Sample to Vibrate", 7, 56, 176, 8},
    {ControlKind::dropDownList, vibrate_dialog::sourceList, "", 7, 66, 176, 0},
    {ControlKind::label, 0, "Vibration Frequency:", 7, 89, 80, 8},
    {ControlKind::edit, vibrate_dialog::frequencyBox, "", 91, 87, 56, 12},
    {ControlKind::label, 0, "Hz", 151, 89, 12, 8},
    {ControlKind::button, previewButton, "Preview", 7, 108, 50, 14},
    {ControlKind::defaultButton, okButton, "OK", 79, 108, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 133, 108, 50, 14},
};

inline constexpr DialogTemplate vibrateDialogTemplate{dialog::vibrate, "Vibrate Sample", 192, 129,
                                                      vibrateDialogControls};

void vibrateDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
