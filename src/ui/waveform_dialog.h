// "Waveform Editor": the session's waveform, which the Waveform menu's commands use: its
// shape, frequency and optional sweep to an end frequency, amplitude in dBFS, start phase,
// the square's duty and the noise's seed. OK keeps what was typed until the program ends.
#pragma once

#include <array>
#include <string_view>

#include "document/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

namespace waveform_dialog {
inline constexpr ControlId shapeList = 1001;
inline constexpr ControlId noSweepButton = 1020;  // the sweeps in WaveSweep's order
inline constexpr ControlId linearButton = 1021;
inline constexpr ControlId exponentialButton = 1022;
inline constexpr ControlId frequencyBox = 1060;
inline constexpr ControlId endFrequencyBox = 1061;
inline constexpr ControlId amplitudeBox = 1062;
inline constexpr ControlId phaseBox = 1063;
inline constexpr ControlId dutyBox = 1064;
inline constexpr ControlId seedBox = 1065;
}  // namespace waveform_dialog

// In WaveShape's order.
inline constexpr std::array<std::string_view, 6> waveShapeNames{
    "Sine", "Square", "Triangle", "Sawtooth", "White Noise", "Pink Noise"};

inline constexpr ControlTemplate waveformDialogControls[] = {
    {ControlKind::label, 0, "Shape:", 7, 9, 40, 8},
    {ControlKind::dropDownList, waveform_dialog::shapeList, "", 66, 7, 90, 0},
    {ControlKind::label, 0, "Frequency:", 7, 27, 50, 8},
    {ControlKind::edit, waveform_dialog::frequencyBox, "", 66, 25, 50, 12},
    {ControlKind::label, 0, "Hz", 120, 27, 16, 8},
    {ControlKind::radioButton, waveform_dialog::noSweepButton, "No Sweep", 7, 44, 56, 10},
    {ControlKind::radioButton, waveform_dialog::linearButton, "Linear", 66, 44, 40, 10},
    {ControlKind::radioButton, waveform_dialog::exponentialButton, "Exponential", 110, 44, 60, 10},
    {ControlKind::label, 0, "End Frequency:", 7, 61, 56, 8},
    {ControlKind::edit, waveform_dialog::endFrequencyBox, "", 66, 59, 50, 12},
    {ControlKind::label, 0, "Hz", 120, 61, 16, 8},
    {ControlKind::label, 0, "Amplitude:", 7, 79, 50, 8},
    {ControlKind::edit, waveform_dialog::amplitudeBox, "", 66, 77, 50, 12},
    {ControlKind::label, 0, "dBFS", 120, 79, 20, 8},
    {ControlKind::label, 0, "Phase:", 7, 97, 50, 8},
    {ControlKind::edit, waveform_dialog::phaseBox, "", 66, 95, 50, 12},
    {ControlKind::label, 0, "degrees", 120, 97, 32, 8},
    {ControlKind::label, 0, "Duty:", 7, 115, 50, 8},
    {ControlKind::edit, waveform_dialog::dutyBox, "", 66, 113, 50, 12},
    {ControlKind::label, 0, "% (square)", 120, 115, 44, 8},
    {ControlKind::label, 0, "Seed:", 7, 133, 50, 8},
    {ControlKind::edit, waveform_dialog::seedBox, "", 66, 131, 50, 12},
    {ControlKind::label, 0, "(noise)", 120, 133, 32, 8},
    {ControlKind::defaultButton, okButton, "OK", 66, 153, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 120, 153, 50, 14},
};

inline constexpr DialogTemplate waveformDialogTemplate{dialog::waveformEditor, "Waveform Editor",
                                                       177, 174, waveformDialogControls};

// OK keeps the typed settings, each brought into its range: a frequency from 1 Hz to 1 MHz,
// an amplitude of at most 0 dBFS, a phase turned into 0 to 360 degrees, a duty of 0 to 100 %.
void waveformDialogProcedure(const DialogMessage& message);

}  // namespace tessarune
