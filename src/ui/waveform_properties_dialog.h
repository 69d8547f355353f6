// "Waveform Properties": what the selection, or the whole document, holds and measures, one
// figure a line, and Close.
#pragma once

#include "document/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

namespace waveform_properties_dialog {
inline constexpr ControlId propertiesList = 1301;
}  // namespace waveform_properties_dialog

inline constexpr ControlTemplate waveformPropertiesDialogControls[] = {
    {ControlKind::listBox, waveform_properties_dialog::propertiesList, "", 7, 7, 246, 190},
    {ControlKind::defaultButton, okButton, "Close", 105, 203, 50, 14},
};

inline constexpr DialogTemplate waveformPropertiesDialogTemplate{
    dialog::waveformProperties, "Waveform Properties", 260, 224,
    waveformPropertiesDialogControls};

// Shows the lines of the last measurement; Close and Esc close it.
void waveformPropertiesDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
