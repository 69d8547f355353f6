// "Record Options": the input device, the take's format, where the take goes, and a length
// after which it stops by itself. Kept for the session.
#pragma once

#include "document/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

namespace record_options_dialog {
inline constexpr ControlId deviceList = 1001;
inline constexpr ControlId formatList = 1002;
inline constexpr ControlId newDocumentButton = 1011;  // TakeDestination 0
inline constexpr ControlId insertButton = 1012;       // TakeDestination 1
inline constexpr ControlId stopAfterCheck = 1021;
inline constexpr ControlId lengthBox = 1060;
}  // namespace record_options_dialog

inline constexpr ControlTemplate recordOptionsDialogControls[] = {
    {ControlKind::label, 0, "Input device:", 7, 9, 50, 8},
    {ControlKind::dropDownList, record_options_dialog::deviceList, "", 60, 7, 160, 0},
    {ControlKind::label, 0, "Format:", 7, 27, 50, 8},
    {ControlKind::dropDownList, record_options_dialog::formatList, "", 60, 25, 160, 0},
    {ControlKind::groupBox, 0, "Put the take", 7, 43, 213, 40},
    {ControlKind::radioButton, record_options_dialog::newDocumentButton, "In a new document", 14,
     55, 190, 10, 0, 1},
    {ControlKind::radioButton, record_options_dialog::insertButton,
     "At the cursor of the current document (in its format)", 14, 68, 200, 10, 0, 1},
    {ControlKind::checkBox, record_options_dialog::stopAfterCheck, "Stop after", 7, 92, 50, 10},
    {ControlKind::positionEdit, record_options_dialog::lengthBox, "", 60, 91, 60, 12},
    {ControlKind::label, 0, "(h:mm:ss.mmm or seconds)", 124, 93, 100, 8},
    {ControlKind::defaultButton, okButton, "OK", 116, 112, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 170, 112, 50, 14},
};

inline constexpr DialogTemplate recordOptionsDialogTemplate{
    dialog::recordOptions, "Record Options", 227, 133, recordOptionsDialogControls};

// Opens with the options as they are and the inputs the system offers now ("Default" first);
// OK keeps what is chosen for the next takes.
void recordOptionsDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
