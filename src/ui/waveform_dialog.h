// "Waveform Editor": the session's waveform, which the Waveform menu's commands use: its
// shape, frequency (in Hz or as a note and octave) and optional sweep to an end frequency,
// amplitude (in dBFS or from 0 to 1), start phase, the square's duty and the noise's seed,
// with a picture of it that follows what is typed. OK keeps what was typed until the program
// ends; the ways the frequency and the amplitude are given are kept at once.
#pragma once

#include <array>
#include <string_view>

#include "document/dialog_windows.h"
#include "platform/dialogs.h"

namespace tessarune {

namespace waveform_dialog {
inline constexpr ControlId shapeList = 1001;
inline constexpr ControlId keyList = 1002;     // the Change Frequency dialog's keys
inline constexpr ControlId octaveList = 1003;  // and octaves
inline constexpr ControlId noSweepButton = 1020;  // the sweeps in WaveSweep's order
inline constexpr ControlId linearButton = 1021;
inline constexpr ControlId exponentialButton = 1022;
inline constexpr ControlId hertzButton = 1030;  // the frequency in Hz, or
inline constexpr ControlId noteButton = 1031;   // as a note and octave
inline constexpr ControlId decibelsButton = 1032;  // the amplitude in dBFS, or
inline constexpr ControlId factorButton = 1033;    // from 0 to 1
inline constexpr ControlId frequencyBox = 1060;
inline constexpr ControlId endFrequencyBox = 1061;
inline constexpr ControlId amplitudeBox = 1062;
inline constexpr ControlId phaseBox = 1063;
inline constexpr ControlId dutyBox = 1064;
inline constexpr ControlId seedBox = 1065;
inline constexpr ControlId picture = 1080;
}  // namespace waveform_dialog

// In WaveShape's order.
inline constexpr std::array<std::string_view, 6> waveShapeNames{
    "Sine", "Square", "Triangle", "Sawtooth", "White Noise", "Pink Noise"};

inline constexpr ControlTemplate waveformDialogControls[] = {
    {ControlKind::label, 0, "Shape:", 7, 9, 40, 8},
    {ControlKind::dropDownList, waveform_dialog::shapeList, "", 66, 7, 90, 0},
    {ControlKind::radioButton, waveform_dialog::hertzButton, "Frequency:", 7, 26, 56, 10, 0, 2},
    {ControlKind::edit, waveform_dialog::frequencyBox, "", 66, 25, 50, 12},
    {ControlKind::label, 0, "Hz", 120, 27, 16, 8},
    {ControlKind::radioButton, waveform_dialog::noteButton, "Note:", 7, 43, 56, 10, 0, 2},
    {ControlKind::dropDownList, waveform_dialog::keyList, "", 66, 42, 36, 0},
    {ControlKind::label, 0, "Octave:", 108, 44, 30, 8},
    {ControlKind::dropDownList, waveform_dialog::octaveList, "", 140, 42, 32, 0},
    {ControlKind::radioButton, waveform_dialog::noSweepButton, "No Sweep", 7, 61, 56, 10, 0, 1},
    {ControlKind::radioButton, waveform_dialog::linearButton, "Linear", 66, 61, 40, 10, 0, 1},
    {ControlKind::radioButton, waveform_dialog::exponentialButton, "Exponential", 110, 61, 60, 10,
     0, 1},
    {ControlKind::label, 0, "End Frequency:", 7, 78, 56, 8},
    {ControlKind::edit, waveform_dialog::endFrequencyBox, "", 66, 76, 50, 12},
    {ControlKind::label, 0, "Hz", 120, 78, 16, 8},
    {ControlKind::label, 0, "Amplitude:", 7, 96, 50, 8},
    {ControlKind::edit, waveform_dialog::amplitudeBox, "", 66, 94, 50, 12},
    {ControlKind::radioButton, waveform_dialog::decibelsButton, "dBFS", 120, 95, 34, 10, 0, 3},
    {ControlKind::radioButton, waveform_dialog::factorButton, "0 to 1", 158, 95, 40, 10, 0, 3},
    {ControlKind::label, 0, "Phase:", 7, 114, 50, 8},
    {ControlKind::edit, waveform_dialog::phaseBox, "", 66, 112, 50, 12},
    {ControlKind::label, 0, "degrees", 120, 114, 32, 8},
    {ControlKind::label, 0, "Duty:", 7, 132, 50, 8},
    {ControlKind::edit, waveform_dialog::dutyBox, "", 66, 130, 50, 12},
    {ControlKind::label, 0, "% (square)", 120, 132, 44, 8},
    {ControlKind::label, 0, "Seed:", 7, 150, 50, 8},
    {ControlKind::edit, waveform_dialog::seedBox, "", 66, 148, 50, 12},
    {ControlKind::label, 0, "(noise)", 120, 150, 32, 8},
    {ControlKind::drawingArea, waveform_dialog::picture, "", 7, 168, 200, 56},
    {ControlKind::defaultButton, okButton, "OK", 103, 232, 50, 14},
    {ControlKind::button, cancelButton, "Cancel", 157, 232, 50, 14},
};

inline constexpr DialogTemplate waveformDialogTemplate{dialog::waveformEditor, "Waveform Editor",
                                                       214, 253, waveformDialogControls};

// OK keeps the typed settings, each brought into its range: a frequency from 1 Hz to 1 MHz
// (a note's as the Change Frequency dialog's note table gives it), an amplitude of at most
// 0 dBFS or from 0 to 1, a phase turned into 0 to 360 degrees, a duty of 0 to 100 %.
void waveformDialogProcedure(const DialogMessage& message);

// The ways of giving frequency and amplitude, and the note, as at start-up: Hz, dBFS, A 4.
void resetWaveformDialogChoices();

}  // namespace tessarune
