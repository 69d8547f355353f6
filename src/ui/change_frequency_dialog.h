// "Change Sample Frequency": the selection played back as if at another rate, given as a rate
// in Hz, a percentage or the interval between two notes. The mode, the notes and the
// anti-alias choice are stored as soon as they are made, so they outlive a Cancel; the rate
// and the percentage start afresh at each showing and only OK reads them.
#pragma once

#include "document/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

namespace change_frequency_dialog {
inline constexpr ControlId referenceKeyList = 1001;
inline constexpr ControlId referenceOctaveList = 1002;
inline constexpr ControlId targetKeyList = 1003;
inline constexpr ControlId targetOctaveList = 1004;
// Anti-alias buttons, numbered down from 1021 by antiAliasMode.
inline constexpr ControlId parabolicButton = 1019;
inline constexpr ControlId linearButton = 1020;
inline constexpr ControlId noAntiAliasButton = 1021;
// Mode buttons, numbered up from 1022 by changeMode.
inline constexpr ControlId rateButton = 1022;
inline constexpr ControlId percentButton = 1023;
inline constexpr ControlId notesButton = 1024;
inline constexpr ControlId rateBox = 1060;
inline constexpr ControlId percentBox = 1061;
// The current document's own rate, between "Change from" and "Hz to".
inline constexpr ControlId sampleRateLabel = 1070;
}  // namespace change_frequency_dialog

inline constexpr ControlTemplate changeFrequencyDialogControls[] = {
    {ControlKind::groupBox, 0, "Set Virtual Playback Frequency", 7, 7, 229, 30},
    {ControlKind::radioButton, change_frequency_dialog::rateButton, "Change from", 14, 20, 58, 10,
     0, 1},
    {ControlKind::label, change_frequency_dialog::sampleRateLabel, "", 74, 21, 26, 8},
    {ControlKind::label, 0, "Hz to", 102, 21, 22, 8},
    {ControlKind::edit, change_frequency_dialog::rateBox, "", 126, 19, 56, 12},
    {ControlKind::label, 0, "Hz", 186, 21, 12, 8},

    {ControlKind::groupBox, 0, "Set Change in Frequency", 7, 42, 229, 30},
    {ControlKind::radioButton, change_frequency_dialog::percentButton, "Percent change", 14, 55, 70,
     10, 0, 1},
    {ControlKind::edit, change_frequency_dialog::percentBox, "", 126, 54, 56, 12},
    {ControlKind::label, 0, "%", 186, 56, 10, 8},

    {ControlKind::groupBox, 0, "Use Reference Key to Change Frequency", 7, 77, 229, 50},
    {ControlKind::radioButton, change_frequency_dialog::notesButton, "Reference key", 14, 91, 66,
     10, 0, 1},
    {ControlKind::dropDownList, change_frequency_dialog::referenceKeyList, "", 84, 89, 36, 0},
    {ControlKind::label, 0, "Reference octave", 128, 91, 66, 8},
    {ControlKind::dropDownList, change_frequency_dialog::referenceOctaveList, "", 196, 89, 32, 0},
    {ControlKind::label, 0, "Target key", 26, 109, 54, 8},
    {ControlKind::dropDownList, change_frequency_dialog::targetKeyList, "", 84, 107, 36, 0},
    {ControlKind::label, 0, "Target octave", 128, 109, 66, 8},
    {ControlKind::dropDownList, change_frequency_dialog::targetOctaveList, "", 196, 107, 32, 0},

    {ControlKind::radioButton, change_frequency_dialog::parabolicButton, "Anti-alias (parabolic)",
     14, 134, 104, 10, 0, 2},
    {ControlKind::radioButton, change_frequency_dialog::linearButton, "Anti-alias (linear)", 14,
     147, 104, 10, 0, 2},
    {ControlKind::radioButton, change_frequency_dialog::noAntiAliasButton, "Do Not Anti-alias", 14,
     160, 104, 10, 0, 2},
    {ControlKind::button, previewButton, "Preview", 186, 138, 50, 14},
    {ControlKind::defaultButton, okButton, "OK", 132, 158, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 186, 158, 50, 14},
};

inline constexpr DialogTemplate changeFrequencyDialogTemplate{
    dialog::changeFrequency, "Change Sample Frequency", 243, 179, changeFrequencyDialogControls};

// OK resamples the current document's selection, or the whole document when nothing is
// selected; a request that comes to no usable rate is refused with a message and the dialog
// stays open.
void changeFrequencyDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
