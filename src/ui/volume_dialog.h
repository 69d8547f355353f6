// "Adjust Sample Volume": a factor for every sample, set on a logarithmic slider or typed.
// The slider, the box losing the focus and the radio buttons change the settings at once, so
// they outlive a Cancel; OK takes the typed factor.
#pragma once

#include "document/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

namespace volume_dialog {
inline constexpr ControlId allowDistortion = 1041;     // smartFix 0
inline constexpr ControlId smartFixDistortion = 1042;  // smartFix 1
inline constexpr ControlId volumeSlider = 1050;
inline constexpr ControlId factorBox = 1060;
}  // namespace volume_dialog

// The percent labels are centred under the slider's stops 0, 4096 ... 16384, the outer two
// kept flush with the slider's ends.
inline constexpr ControlTemplate volumeDialogControls[] = {
    {ControlKind::label, 0, "Percent of original volume", 7, 7, 178, 8},
    {ControlKind::slider, volume_dialog::volumeSlider, "", 7, 17, 178, 16},
    {ControlKind::label, 0, "25%", 7, 35, 20, 8},
    {ControlKind::label, 0, "50%", 47, 35, 20, 8},
    {ControlKind::label, 0, "100%", 87, 35, 20, 8},
    {ControlKind::label, 0, "200%", 129, 35, 20, 8},
    {ControlKind::label, 0, "400%", 167, 35, 18, 8},
    {ControlKind::label, 0, "Exact Multiplication Factor:", 7, 54, 112, 8},
    {ControlKind::edit, volume_dialog::factorBox, "", 121, 52, 64, 12},
    {ControlKind::radioButton, volume_dialog::allowDistortion, "Allow Distortion", 7, 72, 178, 10,
     0, 1},
    {ControlKind::radioButton, volume_dialog::smartFixDistortion,
     "Automatically Smart-Fix Distortion", 7, 85, 178, 10, 0, 1},
    {ControlKind::button, previewButton, "Preview", 7, 104, 50, 14},
    {ControlKind::defaultButton, okButton, "OK", 81, 104, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 135, 104, 50, 14},
};

inline constexpr DialogTemplate volumeDialogTemplate{dialog::volume, "Adjust Sample Volume", 192,
                                                     125, volumeDialogControls};

// OK scales the current document's selection, or the whole document when nothing is selected;
// Preview plays the start of what OK would make.
void volumeDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
