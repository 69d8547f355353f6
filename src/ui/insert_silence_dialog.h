// "Insert Silence": silent frames at the start of the selection, as many as the selection
// holds or a length typed in milliseconds. The choice between the two is stored as soon as it
// is made, so it outlives a Cancel; only OK reads the length.
#pragma once

#include "document/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

namespace insert_silence_dialog {
inline constexpr ControlId selectionLengthButton = 1011;  // useTypedLength 0
inline constexpr ControlId typedLengthButton = 1012;      // useTypedLength 1
inline constexpr ControlId lengthBox = 1060;
}  // namespace insert_silence_dialog

inline constexpr ControlTemplate insertSilenceDialogControls[] = {
    {ControlKind::radioButton, insert_silence_dialog::selectionLengthButton,
     "Use selected area as length of silence", 7, 9, 170, 10, 0, 1},
    {ControlKind::radioButton, insert_silence_dialog::typedLengthButton,
     "Specify length of silence:", 7, 26, 112, 10, 0, 1},
    {ControlKind::numberEdit, insert_silence_dialog::lengthBox, "", 121, 25, 44, 12},
    {ControlKind::label, 0, "milliseconds", 169, 27, 50, 8},
    {ControlKind::defaultButton, okButton, "OK", 115, 47, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 169, 47, 50, 14},
};

inline constexpr DialogTemplate insertSilenceDialogTemplate{dialog::insertSilence, "Insert Silence",
                                                            226, 68, insertSilenceDialogControls};

// OK inserts the silence into the current document at the selection's start; without an open
// document it only stores the typed length.
void insertSilenceDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
