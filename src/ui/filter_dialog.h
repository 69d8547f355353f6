// "Filter Sample" (Filter..., Ctrl+F): a frequency band and a filtering method. A bound's box
// left empty is no bound. The radio buttons are stored as soon as they are clicked, so they
// outlive a Cancel; only OK reads the bounds.
#pragma once

#include "document/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

namespace filter_dialog {
// Bound buttons, numbered up from 1011 by boundChoice.
inline constexpr ControlId maxBoundButton = 1011;
inline constexpr ControlId minBoundButton = 1012;
// Method buttons, numbered up from 1017 by method.
inline constexpr ControlId isolationButton = 1017;
inline constexpr ControlId lowPassButton = 1018;
inline constexpr ControlId maxBox = 1060;
inline constexpr ControlId minBox = 1061;
}  // namespace filter_dialog

inline constexpr ControlTemplate filterDialogControls[] = {
    {ControlKind::groupBox, 0, "Set Max Frequency", 7, 7, 130, 30},
    {ControlKind::radioButton, filter_dialog::maxBoundButton, "Change to...", 14, 20, 58, 10, 0, 1},
    {ControlKind::edit, filter_dialog::maxBox, "", 74, 19, 44, 12},
    {ControlKind::label, 0, "Hz", 121, 21, 12, 8},
    {ControlKind::groupBox, 0, "Set Min Frequency", 7, 42, 130, 30},
    {ControlKind::radioButton, filter_dialog::minBoundButton, "Change to...", 14, 55, 58, 10, 0, 1},
    {ControlKind::edit, filter_dialog::minBox, "", 74, 54, 44, 12},
    {ControlKind::label, 0, "Hz", 121, 56, 12, 8},
    {ControlKind::groupBox, 0, "Filtration method", 143, 7, 100, 65},
    {ControlKind::radioButton, filter_dialog::isolationButton, "Frequency isolation", 150, 24, 88,
     10, 0, 2},
    {ControlKind::radioButton, filter_dialog::lowPassButton, "Simple low-pass", 150, 44, 88, 10, 0,
     2},
    {ControlKind::defaultButton, okButton, "OK", 139, 80, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 193, 80, 50, 14},
};

inline constexpr DialogTemplate filterDialogTemplate{dialog::filter, "Filter Sample", 250, 101,
                                                     filterDialogControls};

// OK starts the filter on the current document's selection, or the whole document when
// nothing is selected; a band the filter cannot use is refused with a message.
void filterDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
