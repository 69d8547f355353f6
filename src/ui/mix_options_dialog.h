// "Mix Options": the mix mode of pastes, of stereo to mono and of mono to stereo. Clicks
// change a working copy; only OK stores it.
#pragma once

#include "document/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

// Each group's buttons are numbered from its first: first + mode.
namespace mix_options_dialog {
inline constexpr ControlId stereoToMonoFirst = 1025;  // raw, half, smart, volume tweak
inline constexpr ControlId stereoToMonoLast = 1028;
inline constexpr ControlId generalFirst = 1029;  // raw, half, smart, volume tweak
inline constexpr ControlId generalLast = 1032;
inline constexpr ControlId monoToStereoFirst = 1033;  // exact copy, half-and-half
inline constexpr ControlId monoToStereoLast = 1034;
}  // namespace mix_options_dialog

inline constexpr ControlTemplate mixOptionsDialogControls[] = {
    {ControlKind::groupBox, 0, "General Mixing", 7, 7, 80, 66},
    {ControlKind::radioButton, 1029, "Raw processing", 14, 19, 66, 10, 0, 1},
    {ControlKind::radioButton, 1030, "Half-and-half", 14, 32, 66, 10, 0, 1},
    {ControlKind::radioButton, 1031, "Smart", 14, 45, 66, 10, 0, 1},
    {ControlKind::radioButton, 1032, "Volume tweak", 14, 58, 66, 10, 0, 1},
    {ControlKind::groupBox, 0, "Stereo to Mono", 93, 7, 80, 66},
    {ControlKind::radioButton, 1025, "Raw processing", 100, 19, 66, 10, 0, 2},
    {ControlKind::radioButton, 1026, "Half-and-half", 100, 32, 66, 10, 0, 2},
    {ControlKind::radioButton, 1027, "Smart", 100, 45, 66, 10, 0, 2},
    {ControlKind::radioButton, 1028, "Volume tweak", 100, 58, 66, 10, 0, 2},
    {ControlKind::groupBox, 0, "Mono to Stereo", 179, 7, 80, 66},
    {ControlKind::radioButton, 1033, "Exact copy", 186, 19, 66, 10, 0, 3},
    {ControlKind::radioButton, 1034, "Half-and-half", 186, 32, 66, 10, 0, 3},
    {ControlKind::defaultButton, okButton, "OK", 155, 80, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 209, 80, 50, 14},
};
inline constexpr DialogTemplate mixOptionsDialogTemplate{dialog::mixOptions, "Mix Options", 266,
                                                         101, mixOptionsDialogControls};

void mixOptionsDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
