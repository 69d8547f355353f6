#include "ui/waveform_dialog.h"

#include <algorithm>
#include <cmath>

#include "document/radio_buttons.h"
#include "document/text_buffer.h"
#include "document/typed_numbers.h"
#include "effects/waveform_generator.h"
#include "ui/number_boxes.h"

namespace tessarune {

namespace {

using namespace waveform_dialog;

constexpr DialogId self = dialog::waveformEditor;

constexpr double lowestFrequency = 1.0;
constexpr double highestFrequency = 1e6;

// The sweep chosen with the radio buttons, kept until OK or Cancel.
WaveSweep sweepChosen = WaveSweep::none;

// The amplitude factor as the decibels the box shows; silence as the lowest a float holds.
double decibelsOf(float amplitude) {
    return amplitude > 0.0f ? 20.0 * std::log10(amplitude) : -999.0;
}

void load() {
    Controls& boxes = dialogs().controlsOf(self);
    const WaveformParams& w = waveformSettings;
    boxes.selectItem(shapeList, static_cast<int>(w.shape));
    sweepChosen = w.sweep;
    checkRadioButton(boxes, noSweepButton, exponentialButton, static_cast<int>(w.sweep));
    boxes.setText(frequencyBox, formatText("%g", w.frequency));
    boxes.setText(endFrequencyBox, formatText("%g", w.endFrequency));
    boxes.setText(amplitudeBox, formatText("%g", decibelsOf(w.amplitude)));
    boxes.setText(phaseBox, formatText("%g", w.phaseDegrees));
    boxes.setText(dutyBox, formatText("%g", w.dutyHundredths / 100.0));
    boxes.setText(seedBox, formatText("%d", w.seed));
}

void control(CommandWord word) {
    if (const std::optional<int> sweep = clickedRadioValue(word, noSweepButton, exponentialButton)) {
        sweepChosen = static_cast<WaveSweep>(*sweep);
    }
}

bool canAccept() {
    // The end frequency is only read with a sweep.
    for (const ControlId box : {frequencyBox, endFrequencyBox, amplitudeBox, phaseBox, dutyBox}) {
        if ((box != endFrequencyBox || sweepChosen != WaveSweep::none) &&
            !holdsRealNumber(self, box)) {
            return false;
        }
    }
    return holdsWholeNumber(self, seedBox);
}

double typed(ControlId box) {
    return typedRealNumber(dialogs().controlsOf(self).text(box));
}

float typedFrequency(ControlId box) {
    return static_cast<float>(std::clamp(typed(box), lowestFrequency, highestFrequency));
}

void accept() {
    Controls& boxes = dialogs().controlsOf(self);
    WaveformParams& w = waveformSettings;
    const int shape = boxes.currentItem(shapeList);
    if (shape >= 0 && shape < static_cast<int>(waveShapeNames.size())) {
        w.shape = static_cast<WaveShape>(shape);
    }
    w.sweep = sweepChosen;
    w.frequency = typedFrequency(frequencyBox);
    if (w.sweep != WaveSweep::none) {
        w.endFrequency = typedFrequency(endFrequencyBox);
    }
    w.amplitude = amplitudeOfDecibels(std::min(typed(amplitudeBox), 0.0));
    const double phase = std::fmod(typed(phaseBox), 360.0);
    w.phaseDegrees = static_cast<float>(phase < 0.0 ? phase + 360.0 : phase);
    w.dutyHundredths =
        static_cast<std::int16_t>(std::lround(std::clamp(typed(dutyBox), 0.0, 100.0) * 100.0));
    w.seed = typedWholeNumber(boxes.text(seedBox));
}

}  // namespace

void waveformDialogProcedure(const DialogMessage& message) {
    handleDialogMessage({.id = self,
                         .load = load,
                         .accept = accept,
                         .canAccept = canAccept,
                         .control = control,
                         .refreshWhenClosed = false},
                        message);
}

}  // namespace tessarune
