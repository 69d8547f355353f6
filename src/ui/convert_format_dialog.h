// "Convert Wave Format": the current document converted to one of the standard formats.
#pragma once

#include "document/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

namespace convert_format_dialog {
inline constexpr ControlId formatList = 1001;
}  // namespace convert_format_dialog

inline constexpr ControlTemplate convertFormatDialogControls[] = {
    {ControlKind::label, 0, "Convert to Wave Format", 7, 7, 136, 8},
    {ControlKind::dropDownList, convert_format_dialog::formatList, "", 7, 18, 136, 0},
    {ControlKind::defaultButton, okButton, "OK", 39, 42, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 93, 42, 50, 14},
};

inline constexpr DialogTemplate convertFormatDialogTemplate{
    dialog::convertFormat, "Convert Wave Format", 150, 63, convertFormatDialogControls};

// Opens with the current document's format selected; the list stores nothing until OK, which
// converts the document as one undoable edit and refreshes. Closing does not refresh again.
void convertFormatDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
