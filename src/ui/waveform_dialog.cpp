/*
 * Fills the dialog from waveformSettings, redraws the picture as commands arrive, and writes the
 * settings back on OK. typedWaveform is the one place where the boxes become a waveform; the
 * picture and accept both use it, so what is drawn is what OK would store. The sweep is a working
 * copy that load sets afresh, so Cancel drops it. The ways of giving frequency and amplitude, and
 * the note, change at once and outlive a Cancel.
 */
#include "ui/waveform_dialog.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "document/radio_buttons.h"
#include "document/text_buffer.h"
#include "document/typed_numbers.h"
#include "effects/change_frequency.h"
#include "effects/waveform_generator.h"
#include "ui/number_boxes.h"
#include "ui/waveform_picture.h"

namespace tessarune {

namespace {

using namespace waveform_dialog;

constexpr DialogId self = dialog::waveformEditor;

constexpr double lowestFrequency = 1.0;
constexpr double highestFrequency = 1e6;

// How the frequency and the amplitude are given, and the note last chosen: kept for the
// session, as soon as they are chosen.
enum class FrequencyBy : std::int8_t { hertz, note };
// The enumerators' values count the buttons of their radio group from its first id, so both orders
// must agree: decibels is 0 and button 1032, factor is 1 and button 1033.
enum class AmplitudeBy : std::int8_t { decibels, factor };
constexpr int startupKey = 9;  // A
constexpr int startupOctave = 4;
FrequencyBy frequencyBy = FrequencyBy::hertz;
AmplitudeBy amplitudeBy = AmplitudeBy::decibels;
int noteKey = startupKey;
int noteOctave = startupOctave;

// The sweep chosen with the radio buttons, kept until OK or Cancel.
WaveSweep sweepChosen = WaveSweep::none;

Controls& boxes() { return dialogs().controlsOf(self); }

// The amplitude factor as the decibels the box shows; silence as the lowest a float holds.
double decibelsOf(float amplitude) {
    // The test keeps zero from log10, which would give minus infinity. An amplitude of 0.5 gives
    // about -6.02.
    return amplitude > 0.0f ? 20.0 * std::log10(amplitude) : -999.0;
}

std::string amplitudeText(float amplitude) {
    return std::string(formatText(
        "%g", amplitudeBy == AmplitudeBy::factor ? static_cast<double>(amplitude)
                                                 : decibelsOf(amplitude)));
}

double typed(ControlId box) { return typedRealNumber(boxes().text(box)); }

float typedFrequency(ControlId box) {
    // Clamped as a double before narrowing: a typed 0 becomes 1 Hz, 5000000 becomes 1000000 Hz.
    return static_cast<float>(std::clamp(typed(box), lowestFrequency, highestFrequency));
}

float typedAmplitude() {
    // The same text means different things in the two modes, so amplitudeBy must still be the mode
    // it was typed in. A typed 6 is cut to factor 1 here, but to 0 dB below, where only the top is
    // limited.
    if (amplitudeBy == AmplitudeBy::factor) {
        return static_cast<float>(std::clamp(typed(amplitudeBox), 0.0, 1.0));
    }
    return amplitudeOfDecibels(std::min(typed(amplitudeBox), 0.0));
}

float noteFrequencyChosen() { return noteFrequency(noteKey, noteOctave); }

// The waveform as the boxes give it now; what is not a number reads as 0, brought into range.
WaveformParams typedWaveform() {
    // Starting from the stored settings keeps whatever the boxes do not supply: the shape when the
    // list has no valid item, and the end frequency when there is no sweep.
    WaveformParams w = waveformSettings;
    const int shape = boxes().currentItem(shapeList);
    if (shape >= 0 && shape < static_cast<int>(waveShapeNames.size())) {
        w.shape = static_cast<WaveShape>(shape);
    }
    w.sweep = sweepChosen;
    // A note's frequency comes straight from the note, not from the box, whose text is rounded to
    // six digits.
    w.frequency =
        frequencyBy == FrequencyBy::note ? noteFrequencyChosen() : typedFrequency(frequencyBox);
    if (w.sweep != WaveSweep::none) {
        w.endFrequency = typedFrequency(endFrequencyBox);
    }
    w.amplitude = typedAmplitude();
    w.phaseDegrees = phaseWithinTurn(typed(phaseBox));
    // Stored in hundredths of a percent: 33.33 becomes 3333, and the limit of 100 becomes 10000,
    // which fits 16 bits.
    w.dutyHundredths =
        static_cast<std::int16_t>(std::lround(std::clamp(typed(dutyBox), 0.0, 100.0) * 100.0));
    w.seed = typedWholeNumber(boxes().text(seedBox));
    return w;
}

void drawPicture() {
    Controls& controls = boxes();
    // Without a canvas nothing is drawn, and only an acquired one is released.
    if (Canvas* canvas = controls.acquireCanvas(picture)) {
        const Rect place = controls.geometry(picture);
        drawWaveformPicture(typedWaveform(), *canvas, place.width, place.height);
        controls.releaseCanvas(picture);
    }
}

void showFrequencyBy() {
    checkRadioButton(boxes(), hertzButton, noteButton, static_cast<int>(frequencyBy));
}

void showNote() {
    boxes().selectItem(keyList, noteKey);
    boxes().selectItem(octaveList, noteOctave);
}

void load() {
    Controls& controls = boxes();
    const WaveformParams& w = waveformSettings;
    controls.selectItem(shapeList, static_cast<int>(w.shape));
    // Must be set before the picture is drawn at the end, because typedWaveform takes the sweep
    // from here and not from the buttons.
    sweepChosen = w.sweep;
    checkRadioButton(controls, noSweepButton, exponentialButton, static_cast<int>(w.sweep));
    showFrequencyBy();
    showNote();
    checkRadioButton(controls, decibelsButton, factorButton, static_cast<int>(amplitudeBy));
    controls.setText(frequencyBox, formatText("%g", w.frequency));
    controls.setText(endFrequencyBox, formatText("%g", w.endFrequency));
    controls.setText(amplitudeBox, amplitudeText(w.amplitude));
    controls.setText(phaseBox, formatText("%g", w.phaseDegrees));
    controls.setText(dutyBox, formatText("%g", w.dutyHundredths / 100.0));
    controls.setText(seedBox, formatText("%d", w.seed));
    drawPicture();
}

// A note chosen from the lists: the frequency is the note's, shown in Hz too.
void chooseNote() {
    // An item outside the list leaves the last note's key or octave as it was.
    const int key = boxes().currentItem(keyList);
    const int octave = boxes().currentItem(octaveList);
    if (key >= 0 && key < listedKeys) {
        noteKey = key;
    }
    if (octave >= 0 && octave < listedOctaves) {
        noteOctave = octave;
    }
    frequencyBy = FrequencyBy::note;
    showFrequencyBy();
    boxes().setText(frequencyBox, formatText("%g", noteFrequencyChosen()));
}

// The typed amplitude read in the way it was given, shown in the way chosen now.
void chooseAmplitudeBy(AmplitudeBy chosen) {
    // Choosing the mode already in use must not rewrite the box, which would round what was typed.
    if (chosen == amplitudeBy) {
        return;
    }
    const bool holdsNumber = beginsWithRealNumber(boxes().text(amplitudeBox));
    // Read before the mode changes, or the old text would be taken in the new unit: -6 dB should
    // turn into a factor of about 0.501, not be clamped to 0. Text that is no number stays as
    // typed.
    const float amplitude = typedAmplitude();
    amplitudeBy = chosen;
    if (holdsNumber) {
        boxes().setText(amplitudeBox, amplitudeText(amplitude));
    }
}

void control(CommandWord word) {
    const ControlId id = commandIdOf(word);
    const std::uint16_t code = notificationOf(word);
    if (const std::optional<int> sweep = clickedRadioValue(word, noSweepButton, exponentialButton)) {
        sweepChosen = static_cast<WaveSweep>(*sweep);
    } else if (const std::optional<int> by = clickedRadioValue(word, hertzButton, noteButton)) {
        frequencyBy = static_cast<FrequencyBy>(*by);
        // Choosing the note button takes up the lists' current items and overwrites the Hz box
        // with their frequency.
        if (frequencyBy == FrequencyBy::note) {
            chooseNote();
        }
    } else if (const std::optional<int> by =
                   clickedRadioValue(word, decibelsButton, factorButton)) {
        chooseAmplitudeBy(static_cast<AmplitudeBy>(*by));
    } else if (code == notification::selectionChanged && (id == keyList || id == octaveList)) {
        chooseNote();
    } else if (code == notification::gotFocus && id == frequencyBox) {
        // Going into the box means giving the frequency in Hz.
        frequencyBy = FrequencyBy::hertz;
        showFrequencyBy();
    }
    // Also reached by commands that match no branch, such as those from the phase or seed box.
    drawPicture();
}

bool canAccept() {
    // The end frequency is only read with a sweep, the frequency only in Hz.
    for (const ControlId box : {frequencyBox, endFrequencyBox, amplitudeBox, phaseBox, dutyBox}) {
        // Mirrors what typedWaveform reads, so leftover text in an unused box does not block OK.
        // The duty and the seed are checked whatever the shape.
        const bool read = (box != endFrequencyBox || sweepChosen != WaveSweep::none) &&
                          (box != frequencyBox || frequencyBy == FrequencyBy::hertz);
        if (read && !holdsRealNumber(self, box)) {
            return false;
        }
    }
    return holdsWholeNumber(self, seedBox);
}

void accept() { waveformSettings = typedWaveform(); }

}  // namespace

void waveformDialogProcedure(const DialogMessage& message) {
    // OK changes the session's settings and no document, so closing asks for no refresh.
    handleDialogMessage({.id = self,
                         .load = load,
                         .accept = accept,
                         .canAccept = canAccept,
                         .control = control,
                         .refreshWhenClosed = false},
                        message);
}

// Leaves waveformSettings alone; the sweep needs no reset, as load takes it from there.
void resetWaveformDialogChoices() {
    frequencyBy = FrequencyBy::hertz;
    amplitudeBy = AmplitudeBy::decibels;
    noteKey = startupKey;
    noteOctave = startupOctave;
}

}  // namespace tessarune
