// The "Create Echo Effect" dialog: the delay between repeats, their volume and how they die
// away. The slider and the check box store at once; the delay is read by OK.
#pragma once

#include "document/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

namespace echo_dialog {
inline constexpr ControlId delayBox = 1060;
inline constexpr ControlId volumeSlider = 1050;
inline constexpr ControlId linearDecayBox = 1080;
}  // namespace echo_dialog

// The percent labels sit under the tick marks 0, 4096 … 16384, as in the fade dialog.
inline constexpr ControlTemplate echoDialogControls[] = {
    {ControlKind::label, 0, "Time Delay:", 7, 9, 44, 8},
    {ControlKind::edit, echo_dialog::delayBox, "", 53, 7, 48, 12},
    {ControlKind::label, 0, "milliseconds", 105, 9, 52, 8},
    {ControlKind::label, 0, "Repeat Volume Percentage", 7, 28, 176, 8},
    {ControlKind::slider, echo_dialog::volumeSlider, "", 7, 38, 176, 20},
    {ControlKind::label, 0, "0%", 9, 60, 14, 8},
    {ControlKind::label, 0, "25%", 46, 60, 18, 8},
    {ControlKind::label, 0, "50%", 87, 60, 18, 8},
    {ControlKind::label, 0, "75%", 128, 60, 18, 8},
    {ControlKind::label, 0, "100%", 165, 60, 20, 8},
    {ControlKind::checkBox, echo_dialog::linearDecayBox, "Linear Volume Decay", 7, 76, 176, 10},
    {ControlKind::button, previewButton, "Preview", 7, 96, 50, 14},
    {ControlKind::defaultButton, okButton, "OK", 79, 96, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 133, 96, 50, 14},
};

inline constexpr DialogTemplate echoDialogTemplate{dialog::echo, "Create Echo Effect", 192, 117,
                                                   echoDialogControls};

void echoDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
