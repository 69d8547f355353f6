// "Markers": the current document's markers in time order, each with its position in the
// display unit and its label. Rename gives the chosen one the text of the Label box, Delete
// removes it, Go To puts the cursor on it and closes the list. Each change is an edit.
#pragma once

#include "document/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

namespace markers_dialog {
inline constexpr ControlId markerList = 1201;
inline constexpr ControlId labelBox = 1202;
inline constexpr ControlId renameButton = 1203;
inline constexpr ControlId deleteButton = 1204;
inline constexpr ControlId goToButton = 1205;
}  // namespace markers_dialog

inline constexpr ControlTemplate markersDialogControls[] = {
    {ControlKind::label, 0, "Markers", 7, 7, 60, 8},
    {ControlKind::listBox, markers_dialog::markerList, "", 7, 17, 150, 110},
    {ControlKind::label, 0, "Label:", 7, 135, 26, 8},
    {ControlKind::edit, markers_dialog::labelBox, "", 35, 133, 122, 12},
    {ControlKind::defaultButton, markers_dialog::renameButton, "Rename", 165, 131, 50, 14},
    {ControlKind::button, markers_dialog::deleteButton, "Delete", 165, 17, 50, 14},
    {ControlKind::button, markers_dialog::goToButton, "Go To", 165, 35, 50, 14},
    {ControlKind::button, cancelButton, "Close", 165, 152, 50, 14},
};

inline constexpr DialogTemplate markersDialogTemplate{dialog::markers, "Markers", 222, 173,
                                                      markersDialogControls};

void markersDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
