// "New Wave File": the format of an empty document, chosen from the standard formats.
#pragma once

#include "document/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

namespace new_file_dialog {
inline constexpr ControlId formatList = 1001;
}  // namespace new_file_dialog

inline constexpr ControlTemplate newFileDialogControls[] = {
    {ControlKind::label, 0, "Format:", 7, 9, 30, 8},
    {ControlKind::dropDownList, new_file_dialog::formatList, "", 40, 7, 138, 0},
    {ControlKind::defaultButton, okButton, "OK", 74, 33, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 128, 33, 50, 14},
};
inline constexpr DialogTemplate newFileDialogTemplate{dialog::newWaveFile, "New Wave File", 185, 54,
                                                      newFileDialogControls};

// Opens with the current document's format selected; OK creates the document, whose own
// refresh shows it, so closing does not refresh again.
void newFileDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
