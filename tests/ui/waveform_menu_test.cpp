// The Waveform menu driven as the user drives it: Mix and Subtract Waveform and the Modulate
// dialog edit the selection with exactly the engine's bytes, as one edit that Undo takes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "effects/change_frequency.h"
#include "effects/effect_table.h"
#include "effects/waveform_generator.h"
#include "formats/format_list.h"
#include "formats/mixing.h"
#include "support/wav_bytes.h"
#include "ui/dialog_test.h"
#include "ui/modulate_dialog.h"
#include "ui/new_waveform_dialog.h"
#include "view/positions.h"
#include "ui/waveform_dialog.h"
#include "ui/waveform_length_dialog.h"
#include "ui/waveform_picture.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::samples16;
using testing::warning;
using namespace waveform_dialog;

// The selection covers frames 8 to 47 of 64, leaving sound on both sides. Comparisons take in the
// whole document, so an edit that spills over either end is noticed.
constexpr std::int32_t frames = 64;
constexpr std::int32_t first = 8;
constexpr std::int32_t count = 40;

// A sound loud enough that a full-scale waveform clips somewhere.
std::vector<std::int16_t> sound() {
    // i % 7 - 3 runs from -3 to 3, giving values from -27000 to 27000. They fit 16 bits, but
    // adding a full-scale wave to the loud ones passes 32767.
    std::vector<std::int16_t> values;
    for (std::int32_t i = 0; i < frames; ++i) {
        values.push_back(static_cast<std::int16_t>((i % 7 - 3) * 9000));
    }
    return values;
}

// Shape, frequency, amplitude and phase all differ from the starting waveform, so a command that
// ignored the session's settings would give other bytes. The mix mode is left at its default for
// the tests to set.
WaveformParams triangle() {
    WaveformParams params;
    params.shape = WaveShape::triangle;
    params.frequency = 700.0f;
    params.amplitude = 0.6f;
    params.phaseDegrees = 30.0f;
    return params;
}

class WaveformMenu : public testing::DialogTest {
  protected:
    // Every test starts with the same 16-bit mono sound open and unmodified and frames 8 to 47
    // selected; the helpers below count on that sound.
    void SetUp() override {
        DialogTest::SetUp();
        openWav("sound.wav", 1, 16, 11025, samples16(sound()));
        selectFrames(first, count);
    }

    // The document's bytes with the engine run directly over the selected frames.
    Bytes engineResult(std::int8_t opcode, const WaveformParams& params,
                       std::int32_t from = first, std::int32_t frameCount = count) {
        // The header comes from the current document, so a document must be open when this is
        // called.
        const WavHeader& header = *documentTable.currentHeader;
        Bytes bytes = samples16(sound());
        // Two bytes a frame in 16-bit mono: the usual range, frames 8 to 47, is bytes 16 up to but
        // not including 96.
        Bytes range(bytes.begin() + from * 2, bytes.begin() + (from + frameCount) * 2);
        const auto [block, block2] = toParameters(params);
        const auto effect = makeBlockEffect(opcode, header, block, block2, frameCount);
        // An effect that asks for a first pass has to see the whole range before any of it
        // changes, so the scan must come before process.
        if (effect->needsFirstPass()) {
            effect->scan(range);
        }
        effect->process(range);
        // Puts the range back among the untouched bytes of sound(), so the result can be compared
        // with the whole document.
        std::copy(range.begin(), range.end(), bytes.begin() + from * 2);
        return bytes;
    }

    // One undo must restore both the bytes and the unmodified state, which also shows that the
    // command made a single edit. Tests call it at the end of a case so that the next one starts
    // from sound() again.
    void expectUndone() {
        run(command::undo);
        EXPECT_EQ(samplesOf(current()), samples16(sound()));
        EXPECT_FALSE(current().modified);
    }

    testing::HeadlessDialog& modulateBox() { return platform.dialog(dialog::modulate); }
    testing::HeadlessDialog& editorBox() { return platform.dialog(dialog::waveformEditor); }

    // Edit Waveform with these texts typed, the shape chosen and the sweep's button clicked.
    void typeWaveform(int shape, ControlId sweepButton,
                      const std::vector<std::pair<ControlId, const char*>>& texts) {
        // Leaves the dialog open: the caller decides between OK and Cancel. Boxes that are not
        // named in texts keep what the session's waveform put there.
        run(command::editWaveform);
        editorBox().selectItem(shapeList, shape);
        editorBox().click(sweepButton);
        for (const auto& [box, text] : texts) {
            editorBox().type(box, text);
        }
    }
};

TEST_F(WaveformMenu, MixAndSubtractApplyTheSessionsWaveformUnderTheMixMode) {
    struct Case {
        CommandWord command;
        std::int8_t opcode;
        MixMode mode;
    };
    // Both commands are run under two modes each, so four different mix modes are covered.
    const Case cases[] = {
        {command::mixWaveform, opMixWaveform, mixRaw},
        {command::mixWaveform, opMixWaveform, mixVolumeTweak},
        {command::subtractWaveform, opSubtractWaveform, mixHalf},
        {command::subtractWaveform, opSubtractWaveform, mixSmart},
    };
    waveformSettings = triangle();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.command << " mode " << int{c.mode});
        mixOptions.generalMode = c.mode;
        // The mode comes from the general mix options and not from the waveform's own field, which
        // this test leaves alone.
        WaveformParams expected = triangle();
        expected.mixMode = c.mode;
        selectFrames(first, count);  // Undo selects what it put back
        run(c.command);
        EXPECT_EQ(samplesOf(current()), engineResult(c.opcode, expected));
        // Guards against an engine that does nothing, with which the comparison above would pass
        // as well.
        EXPECT_NE(samplesOf(current()), samples16(sound()));
        EXPECT_TRUE(current().modified);
        expectUndone();
    }
    EXPECT_TRUE(platform.messages.empty());
}

// With only a cursor the dialog asks for a length, mixed in from the cursor as far as the
// sound reaches.
TEST_F(WaveformMenu, MixAndSubtractWithOnlyACursorMixATypedLengthFromIt) {
    struct Case {
        CommandWord command;
        DialogId dialog;
        std::int8_t opcode;
        DisplayUnit unit;
        std::int32_t cursor;
        const char* typed;
        std::int32_t frames;
    };
    // The last value is the number of frames mixed. From cursor 60 the sound has 64 - 60 = 4 left
    // of the 10 asked for; 0.001 s at 11025 Hz is 11.025 frames, taken as 11.
    const Case cases[] = {
        {command::mixWaveform, dialog::mixWaveform, opMixWaveform, DisplayUnit::samples, 10,
         "5", 5},
        {command::subtractWaveform, dialog::subtractWaveform, opSubtractWaveform,
         DisplayUnit::samples, 60, "10", 4},  // as far as the sound reaches
        {command::mixWaveform, dialog::mixWaveform, opMixWaveform, DisplayUnit::milliseconds, 0,
         "2", 22},  // 22.05 frames at 11025 Hz
        {command::subtractWaveform, dialog::subtractWaveform, opSubtractWaveform,
         DisplayUnit::time, 3, "0.001", 11},
    };
    waveformSettings = triangle();
    mixOptions.generalMode = mixSmart;
    WaveformParams expected = triangle();
    expected.mixMode = mixSmart;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        displayUnit = c.unit;
        // A length of zero is what makes the command ask; with frames selected it runs at once, as
        // in the test above.
        selectFrames(c.cursor, 0);
        run(c.command);
        ASSERT_TRUE(platform.dialog(c.dialog).shown);
        EXPECT_EQ(platform.dialog(c.dialog).text(waveform_length_dialog::unitLabel), unitWord());
        platform.dialog(c.dialog).type(waveform_length_dialog::lengthBox, c.typed);
        press(c.dialog, okButton);
        EXPECT_FALSE(platform.dialog(c.dialog).shown);
        // The engine is run over the shortened range, so writing past the sound's end or starting
        // off the cursor would differ.
        EXPECT_EQ(samplesOf(current()), engineResult(c.opcode, expected, c.cursor, c.frames));
        // The mixed stretch ends up selected, counted in bytes: for the cursor at 60 with 4
        // frames, start 120 and length 8.
        EXPECT_EQ(current().selStart, c.cursor * 2);
        EXPECT_EQ(current().selLength, c.frames * 2);
        expectUndone();
    }
    // The length typed last is offered again, in the unit shown now.
    displayUnit = DisplayUnit::samples;
    selectFrames(0, 0);
    run(command::mixWaveform);
    // The last case typed 0.001 s, which became 11 frames, so in samples the box shows 11.
    EXPECT_EQ(platform.dialog(dialog::mixWaveform).text(waveform_length_dialog::lengthBox), "11");
    press(dialog::mixWaveform, cancelButton);
    EXPECT_EQ(samplesOf(current()), samples16(sound()));
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(WaveformMenu, MixWithOnlyACursorRefusesALengthOfNoSample) {
    struct Case {
        DisplayUnit unit;
        const char* typed;
        const char* message;
    };
    // A text without any number is asked for again, while one that gives no usable length gets the
    // other message. 1:99 falls under the second, since 99 is no seconds part.
    const Case cases[] = {
        {DisplayUnit::samples, "x", "Please type a number."},
        {DisplayUnit::samples, "0", "The length must hold at least one sample."},
        {DisplayUnit::milliseconds, "-4", "The length must hold at least one sample."},
        {DisplayUnit::time, "1:99", "The length must hold at least one sample."},
    };
    selectFrames(5, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        displayUnit = c.unit;
        // Cleared for each case, so the comparison finds exactly one warning.
        platform.messages.clear();
        run(command::mixWaveform);
        platform.dialog(dialog::mixWaveform).type(waveform_length_dialog::lengthBox, c.typed);
        press(dialog::mixWaveform, okButton);
        EXPECT_EQ(platform.messages, std::vector{warning(c.message, "Mix waveform with sample")});
        EXPECT_TRUE(platform.dialog(dialog::mixWaveform).shown);
        EXPECT_EQ(platform.dialog(dialog::mixWaveform).focus, waveform_length_dialog::lengthBox);
        // A refusal keeps the dialog open, so it has to be closed before the next case can open it
        // afresh.
        press(dialog::mixWaveform, cancelButton);
    }
    // Checked once at the end: an edit made by any of the refused cases would still show here.
    EXPECT_EQ(samplesOf(current()), samples16(sound()));
    EXPECT_FALSE(current().modified);
}

TEST_F(WaveformMenu, MixSubtractAndModulateWithNoDocumentOpenDoNothing) {
    // Closes the sound that SetUp opened.
    run(command::close);
    ASSERT_EQ(documentTable.documentCount, 0);
    run(command::mixWaveform);
    run(command::subtractWaveform);
    run(command::modulate);
    // Pressed whether or not the dialog came up, so OK without a document is covered too.
    press(dialog::modulate, okButton);
    EXPECT_FALSE(modulateBox().shown);
    EXPECT_EQ(documentTable.documentCount, 0);
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(WaveformMenu, TheSessionsWaveformStartsAsAFullScaleSineAt440Hertz) {
    // Spelled out field by field rather than taken from the settings, so a change of the starting
    // waveform makes the test fail.
    WaveformParams sine;
    sine.shape = WaveShape::sine;
    sine.frequency = 440.0f;
    sine.amplitude = 1.0f;
    // The command mixes under the general mode, so the expected waveform takes whatever that is at
    // the start.
    sine.mixMode = mixOptions.generalMode;
    run(command::mixWaveform);
    EXPECT_EQ(samplesOf(current()), engineResult(opMixWaveform, sine));
}

TEST_F(WaveformMenu, ModulateShowsItsSettingsAndTheRadioButtonsStoreAtOnce) {
    run(command::modulate);
    EXPECT_TRUE(modulateBox().shown);
    EXPECT_TRUE(modulateBox().isChecked(modulate_dialog::tremoloButton));
    EXPECT_FALSE(modulateBox().isChecked(modulate_dialog::ringButton));
    // The box shows percent while the setting holds hundredths of a percent: 100 here is the 10000
    // checked below.
    EXPECT_EQ(modulateBox().text(modulate_dialog::depthBox), "100");
    modulateBox().click(modulate_dialog::ringButton);
    modulateBox().type(modulate_dialog::depthBox, "20");
    // Cancel does not take back the button clicked, but it does drop the typed depth.
    press(dialog::modulate, cancelButton);
    EXPECT_EQ(waveformSettings.modulation, ModulationKind::ring);
    EXPECT_EQ(waveformSettings.depthHundredths, 10000);  // the depth is read by OK only
    EXPECT_EQ(samplesOf(current()), samples16(sound()));

    // Opened again to show that the buttons are set from the stored kind.
    run(command::modulate);
    EXPECT_TRUE(modulateBox().isChecked(modulate_dialog::ringButton));
    EXPECT_FALSE(modulateBox().isChecked(modulate_dialog::tremoloButton));
}

TEST_F(WaveformMenu, ModulateOkMultipliesTheSelectionByTheWaveform) {
    struct Case {
        ControlId kindButton;
        const char* typed;
        ModulationKind kind;
        std::int16_t depthHundredths;
    };
    // Percent becomes hundredths, 35.5 giving 3550, after being held between 0 and 100: 250 is
    // stored as 10000 and -5 as 0.
    const Case cases[] = {
        {modulate_dialog::tremoloButton, "35.5", ModulationKind::tremolo, 3550},
        {modulate_dialog::tremoloButton, "250", ModulationKind::tremolo, 10000},  // limited
        {modulate_dialog::tremoloButton, "-5", ModulationKind::tremolo, 0},
        {modulate_dialog::ringButton, "60", ModulationKind::ring, 6000},
    };
    waveformSettings = triangle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The undo at the end of the previous case may have changed the selection, so it is made
        // again.
        selectFrames(first, count);
        run(command::modulate);
        modulateBox().click(c.kindButton);
        modulateBox().type(modulate_dialog::depthBox, c.typed);
        press(dialog::modulate, okButton);
        EXPECT_FALSE(modulateBox().shown);
        EXPECT_EQ(waveformSettings.modulation, c.kind);
        EXPECT_EQ(waveformSettings.depthHundredths, c.depthHundredths);

        // Uses the limited depth, not the typed one: for 250 the engine must run with 100 percent.
        // The other fields still come from the session's waveform.
        WaveformParams expected = triangle();
        expected.modulation = c.kind;
        expected.depthHundredths = c.depthHundredths;
        EXPECT_EQ(samplesOf(current()), engineResult(opModulate, expected));
        EXPECT_TRUE(current().modified);
        expectUndone();
    }
}

TEST_F(WaveformMenu, EditWaveformShowsTheSessionsWaveform) {
    run(command::editWaveform);
    EXPECT_TRUE(editorBox().shown);
    // Entry 0 is the sine the session starts with.
    EXPECT_EQ(editorBox().currentItem(shapeList), 0);
    EXPECT_EQ(editorBox().controlRegistry.at(shapeList).items,
              std::vector<std::string>(waveShapeNames.begin(), waveShapeNames.end()));
    EXPECT_TRUE(editorBox().isChecked(noSweepButton));
    EXPECT_EQ(editorBox().text(frequencyBox), "440");
    // Decibels are the way shown at first, and 0 dB is a factor of 1.
    EXPECT_EQ(editorBox().text(amplitudeBox), "0");
    EXPECT_EQ(editorBox().text(phaseBox), "0");
    EXPECT_EQ(editorBox().text(dutyBox), "50");
    EXPECT_EQ(editorBox().text(seedBox), "1");
}

TEST_F(WaveformMenu, EditWaveformTakesTheFrequencyAsANoteAndTheAmplitudeFromZeroToOne) {
    struct Case {
        int key;
        int octave;
        ControlId amplitudeButton;
        const char* amplitude;
        float expectedAmplitude;
    };
    // Keys count up from C as 0, so 9 is A and 11 is B. A factor is held between 0 and 1: 1.5
    // becomes 1 and -2 becomes 0. -6 dB is a factor of about 0.501.
    const Case cases[] = {
        {0, 4, decibelsButton, "-6", amplitudeOfDecibels(-6.0)},  // C 4
        {9, 5, factorButton, "0.25", 0.25f},                       // A 5
        {11, 0, factorButton, "1.5", 1.0f},                        // B 0; limited
        {1, 8, factorButton, "-2", 0.0f},                          // C# 8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amplitude);
        run(command::editWaveform);
        // Choosing from either note list is enough to switch from hertz to note; the button itself
        // is not clicked.
        editorBox().choose(keyList, c.key);
        editorBox().choose(octaveList, c.octave);
        EXPECT_TRUE(editorBox().isChecked(noteButton));
        EXPECT_FALSE(editorBox().isChecked(hertzButton));
        editorBox().click(c.amplitudeButton);
        editorBox().type(amplitudeBox, c.amplitude);
        press(dialog::waveformEditor, okButton);
        EXPECT_FALSE(editorBox().shown);
        // An exact comparison works because the expected value comes from noteFrequency itself,
        // with no rounding through the box's text.
        EXPECT_EQ(waveformSettings.frequency, noteFrequency(c.key, c.octave));
        EXPECT_EQ(waveformSettings.amplitude, c.expectedAmplitude);
    }
    // The note and the ways of giving them are kept; typing a frequency gives it in Hz again.
    run(command::editWaveform);
    EXPECT_TRUE(editorBox().isChecked(noteButton));
    EXPECT_TRUE(editorBox().isChecked(factorButton));
    // Key 1 and octave 8 are the last case's C# 8.
    EXPECT_EQ(editorBox().currentItem(keyList), 1);
    EXPECT_EQ(editorBox().currentItem(octaveList), 8);
    // Typing here turns the hertz button on, so OK takes 1234 and not the note still chosen in the
    // lists.
    editorBox().type(frequencyBox, "1234");
    EXPECT_TRUE(editorBox().isChecked(hertzButton));
    press(dialog::waveformEditor, okButton);
    EXPECT_EQ(waveformSettings.frequency, 1234.0f);
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(WaveformMenu, EditWaveformShowsTheTypedAmplitudeInTheWayChosen) {
    run(command::editWaveform);
    // The box starts in decibels, so this is -6 dB.
    editorBox().type(amplitudeBox, "-6");
    editorBox().click(factorButton);
    // 10 to the power of -6 / 20 is 0.501187.
    EXPECT_EQ(editorBox().text(amplitudeBox), "0.501187");
    editorBox().click(decibelsButton);
    // Converting back gives the typed number again, with no trace of the six digits it was shown
    // with.
    EXPECT_EQ(editorBox().text(amplitudeBox), "-6");
    // What is not a number stays for OK to ask about.
    editorBox().type(amplitudeBox, "loud");
    // There is nothing to convert, so the text has to survive the change of unit unaltered.
    editorBox().click(factorButton);
    EXPECT_EQ(editorBox().text(amplitudeBox), "loud");
    press(dialog::waveformEditor, okButton);
    EXPECT_EQ(platform.messages, std::vector{warning("Please type a number.", "Waveform Editor")});
    EXPECT_TRUE(editorBox().shown);
}

// The picture's rows that hold the line, over all its columns: the top and the bottom one.
std::pair<int, int> lineExtent(const testing::ImageCanvas& canvas, int width) {
    // The starting values are beyond any row, so the first row found replaces both. If the line is
    // nowhere, the pair stays at 1 << 30 and -1, which matches no real extent.
    int top = 1 << 30;
    int bottom = -1;
    for (int x = 0; x < width; ++x) {
        for (const int row : canvas.rowsOf(x, waveformPictureLine)) {
            top = std::min(top, row);
            bottom = std::max(bottom, row);
        }
    }
    return {top, bottom};
}

TEST_F(WaveformMenu, EditWaveformDrawsOnePeriodAsItWillSound) {
    struct Case {
        int shape;
        std::vector<std::pair<ControlId, const char*>> texts;
        int column;
        double value;  // w at the column
        double peak;   // the largest |w|
    };
    // One period spans 200 columns, so column 50 is a quarter and 150 three quarters. With a duty
    // of 25 the square is high for the first 50 columns: 45 lies before the drop, 55 after it. -12
    // dB gives a peak of 0.251189.
    const Case cases[] = {
        {0, {{amplitudeBox, "0"}, {phaseBox, "0"}}, 0, 0.0, 1.0},
        {0, {{amplitudeBox, "0"}, {phaseBox, "0"}}, 50, 1.0, 1.0},  // a quarter period
        {0, {{amplitudeBox, "0"}, {phaseBox, "0"}}, 150, -1.0, 1.0},
        {0, {{amplitudeBox, "0"}, {phaseBox, "90"}}, 0, 1.0, 1.0},
        {0, {{amplitudeBox, "-6"}, {phaseBox, "0"}}, 50, 0.501187, 0.501187},
        {1, {{amplitudeBox, "0"}, {dutyBox, "25"}}, 45, 1.0, 1.0},
        {1, {{amplitudeBox, "0"}, {dutyBox, "25"}}, 55, -1.0, 1.0},
        {2, {{amplitudeBox, "-12"}, {phaseBox, "0"}}, 100, 0.0, 0.251189},  // triangle
        // The start frequency's period, whatever the sweep and the frequency.
        {3, {{frequencyBox, "5"}, {endFrequencyBox, "9000"}}, 50, 0.5, 1.0},  // sawtooth
    };
    // Taken before the dialog is first shown and used for every case: the dialog draws on the same
    // canvas each time it opens.
    const testing::ImageCanvas& canvas = editorBox().drawingAreas.at(picture);
    const Rect place = editorBox().geometry(picture);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "shape " << c.shape << " column " << c.column);
        run(command::editWaveform);
        editorBox().selectItem(shapeList, c.shape);
        // A sweep is switched on in each case, yet the picture must remain one period at the start
        // frequency.
        editorBox().click(exponentialButton);
        for (const auto& [box, text] : c.texts) {
            editorBox().type(box, text);
        }
        // The column may hold several rows where the line is steep, so the expected one is
        // searched for among them.
        const std::vector<int> rows = canvas.rowsOf(c.column, waveformPictureLine);
        EXPECT_NE(std::find(rows.begin(), rows.end(), waveformPictureRow(c.value, place.height)),
                  rows.end());
        // The highest row must be that of the peak and the lowest that of its negative, which
        // catches a picture that is scaled or shifted wrongly.
        EXPECT_EQ(lineExtent(canvas, place.width),
                  std::pair(waveformPictureRow(c.peak, place.height),
                            waveformPictureRow(-c.peak, place.height)));
        // Cancel drops what was typed, so the next case starts from the session's unchanged
        // waveform.
        press(dialog::waveformEditor, cancelButton);
    }
}

TEST_F(WaveformMenu, EditWaveformDrawsAStretchOfTheNoiseItsSeedGives) {
    const testing::ImageCanvas& canvas = editorBox().drawingAreas.at(picture);
    const Rect place = editorBox().geometry(picture);
    // Takes a copy of the line's rows in each column, so that pictures drawn at different times
    // can be compared.
    const auto picturedRows = [&] {
        std::vector<std::vector<int>> rows;
        for (int x = 0; x < place.width; ++x) {
            rows.push_back(canvas.rowsOf(x, waveformPictureLine));
        }
        return rows;
    };
    run(command::editWaveform);
    editorBox().choose(shapeList, 4);
    editorBox().type(seedBox, "7");
    const auto seven = picturedRows();
    const auto [top, bottom] = lineExtent(canvas, place.width);
    EXPECT_GT(bottom - top, place.height / 2);  // noise, not a line
    // The picture has to follow the seed box as it is typed in, without OK.
    editorBox().type(seedBox, "8");
    EXPECT_NE(picturedRows(), seven);
    // The same seed must give the same rows again, so the noise cannot depend on what was drawn in
    // between.
    editorBox().type(seedBox, "7");
    EXPECT_EQ(picturedRows(), seven);
}

TEST_F(WaveformMenu, EditWaveformOkKeepsTheTypedWaveformForTheMenusCommands) {
    struct Case {
        int shape;
        ControlId sweepButton;
        std::vector<std::pair<ControlId, const char*>> texts;
        WaveformParams expected;
    };
    // Builds the waveform expected from the boxes. Mix mode, modulation and depth are not set by
    // this dialog and stay at their defaults.
    const auto params = [](WaveShape shape, WaveSweep sweep, float frequency, float end,
                           float amplitude, float phase, std::int16_t duty, std::int32_t seed) {
        WaveformParams p;
        p.shape = shape;
        p.sweep = sweep;
        p.frequency = frequency;
        p.endFrequency = end;
        p.amplitude = amplitude;
        p.phaseDegrees = phase;
        p.dutyHundredths = duty;
        p.seed = seed;
        return p;
    };
    // Limits, by example: 0 Hz becomes 1 and 2e7 becomes 1e6; 6 dB is held at a factor of 1; a
    // phase of -90 turns into 270 and 720 into 0; a duty of 150 percent is held at 10000
    // hundredths and -1 at 0. The seed -3 is kept as typed.
    const Case cases[] = {
        {1, linearButton,
         {{frequencyBox, "300"}, {endFrequencyBox, "900"}, {amplitudeBox, "-6"},
          {phaseBox, "90"}, {dutyBox, "25"}, {seedBox, "7"}},
         params(WaveShape::square, WaveSweep::linear, 300, 900, amplitudeOfDecibels(-6), 90,
                2500, 7)},
        // Out of range: brought into it; the end frequency is not read without a sweep.
        {5, noSweepButton,
         {{frequencyBox, "0"}, {endFrequencyBox, "abc"}, {amplitudeBox, "6"},
          {phaseBox, "-90"}, {dutyBox, "150"}, {seedBox, "-3"}},
         params(WaveShape::pinkNoise, WaveSweep::none, 1, 440, 1, 270, 10000, -3)},
        {3, exponentialButton,
         {{frequencyBox, "2e7"}, {endFrequencyBox, "50.5"}, {phaseBox, "720"}, {dutyBox, "-1"}},
         params(WaveShape::sawtooth, WaveSweep::exponential, 1e6f, 50.5f, 1, 0, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "shape " << c.shape);
        // The last case leaves some boxes untyped and expects their defaults, so nothing of the
        // earlier waveform may remain.
        resetWaveformSettings();
        typeWaveform(c.shape, c.sweepButton, c.texts);
        press(dialog::waveformEditor, okButton);
        EXPECT_FALSE(editorBox().shown);
        EXPECT_TRUE(platform.messages.empty());
        EXPECT_EQ(waveformSettings, c.expected);

        // Selects again and mixes, to show that the menu command uses the waveform just kept and
        // not only that it was stored.
        selectFrames(first, count);
        mixOptions.generalMode = mixRaw;
        WaveformParams mixed = c.expected;
        mixed.mixMode = mixRaw;
        run(command::mixWaveform);
        EXPECT_EQ(samplesOf(current()), engineResult(opMixWaveform, mixed));
        // Brings back sound(), from which engineResult computes the next case.
        run(command::undo);
    }
}

TEST_F(WaveformMenu, EditWaveformCancelKeepsTheWaveformAsItWas) {
    typeWaveform(2, linearButton, {{frequencyBox, "1000"}, {seedBox, "9"}});
    press(dialog::waveformEditor, cancelButton);
    // With nothing stored, the settings still equal a default waveform.
    EXPECT_EQ(waveformSettings, WaveformParams{});
    // The boxes are filled from the session's waveform at each opening, so the dropped texts do
    // not come back.
    run(command::editWaveform);
    EXPECT_TRUE(editorBox().isChecked(noSweepButton));
    EXPECT_EQ(editorBox().text(frequencyBox), "440");
}

TEST_F(WaveformMenu, EditWaveformOkWithABoxHoldingNoNumberAsksForOne) {
    // The linear sweep chosen below matters for the end frequency box, which is not read without a
    // sweep.
    for (const ControlId box : {frequencyBox, endFrequencyBox, amplitudeBox, phaseBox, dutyBox,
                                seedBox}) {
        SCOPED_TRACE(box);
        platform.messages.clear();
        typeWaveform(0, linearButton, {{box, "abc"}});
        press(dialog::waveformEditor, okButton);
        EXPECT_EQ(platform.messages, std::vector{warning("Please type a number.", "Waveform Editor")});
        EXPECT_TRUE(editorBox().shown);
        EXPECT_EQ(editorBox().focus, box);
        // Nothing is stored unless the boxes can all be read: even the sweep chosen before OK is
        // left out.
        EXPECT_EQ(waveformSettings, WaveformParams{});
        press(dialog::waveformEditor, cancelButton);
    }
}

// --- New Waveform ---------------------------------------------------------------------------

// The waveform alone over a sound of this format and length: the engine's mix into silence.
Bytes generatedAlone(int formatIndex, std::int32_t count, const WaveformParams& params) {
    // The format is looked up by the same index that the dialog's list uses, so a case needs just
    // one number for both.
    const StandardFormat& format = formatList[static_cast<std::size_t>(formatIndex)];
    const WavHeader header =
        testing::headerFor(format.channels, format.bitsPerSample, format.sampleRate);
    // Silence is the middle value 0x80 in unsigned 8-bit sound and zero in 16-bit.
    Bytes bytes(static_cast<std::size_t>(count) * header.blockAlign,
                format.bitsPerSample == 8 ? 0x80 : 0);
    const auto [block, block2] = toParameters(params);
    const auto effect = makeBlockEffect(opMixWaveform, header, block, block2, count);
    // Goes straight to process, without the scan that engineResult allows for, so the params must
    // name a mode that needs no first pass; the test passes mixRaw.
    effect->process(bytes);
    return bytes;
}

TEST_F(WaveformMenu, NewWaveformMakesAnUntitledDocumentOfTheWaveform) {
    struct Case {
        DisplayUnit unit;
        int format;
        const char* typed;
        std::int32_t frames;
    };
    const Case cases[] = {
        {DisplayUnit::milliseconds, 0, "10", 110},  // 11025 Hz 8-bit mono: 110.25 frames, rounded
        // 44100 Hz 16-bit stereo: 220.5, half away from zero
        {DisplayUnit::time, 11, "0.005", 221},
        {DisplayUnit::samples, 5, "37x", 37},   // 22050 Hz 16-bit mono
        {DisplayUnit::bytes, 11, "50", 12},     // four bytes a frame, the part of one dropped
    };
    waveformSettings = triangle();
    waveformSettings.mixMode = mixHalf;  // the new sound is the waveform, whatever the mode
    mixOptions.generalMode = mixHalf;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        displayUnit = c.unit;
        // The documents made by earlier cases stay open, so the count is compared with the one
        // just before the command.
        const int countBefore = documentTable.documentCount;
        run(command::newWaveform);
        EXPECT_EQ(platform.dialog(dialog::newWaveform).text(new_waveform_dialog::unitLabel),
                  unitWord());
        platform.dialog(dialog::newWaveform).selectItem(new_waveform_dialog::formatList, c.format);
        platform.dialog(dialog::newWaveform).type(new_waveform_dialog::lengthBox, c.typed);
        press(dialog::newWaveform, okButton);
        EXPECT_FALSE(platform.dialog(dialog::newWaveform).shown);
        EXPECT_TRUE(platform.messages.empty());
        ASSERT_EQ(documentTable.documentCount, countBefore + 1);
        EXPECT_EQ(current().formatIndex, c.format);
        EXPECT_TRUE(current().untitled);  // Save goes through Save As
        EXPECT_TRUE(current().modified);
        // The session is set to mixHalf in both places, and the new sound must still equal the raw
        // mix.
        WaveformParams alone = triangle();
        alone.mixMode = mixRaw;
        EXPECT_EQ(samplesOf(current()), generatedAlone(c.format, c.frames, alone));
    }
    // The length is kept for the next time, in the unit shown then.
    run(command::newWaveform);
    // The last case typed 50 bytes, kept as 12 whole frames of 4 bytes, so 48 is offered.
    EXPECT_EQ(platform.dialog(dialog::newWaveform).text(new_waveform_dialog::lengthBox), "48");
    press(dialog::newWaveform, cancelButton);
    displayUnit = DisplayUnit::milliseconds;
    run(command::newWaveform);
    // The same 12 frames at 44100 Hz last 0.27 ms, which shows as 0 in whole milliseconds.
    EXPECT_EQ(platform.dialog(dialog::newWaveform).text(new_waveform_dialog::lengthBox), "0");
    EXPECT_EQ(platform.dialog(dialog::newWaveform).text(new_waveform_dialog::unitLabel), "ms");
}

TEST_F(WaveformMenu, NewWaveformRefusesALengthOfNoSampleOrOfMoreThanTwoGigabytes) {
    struct Case {
        DisplayUnit unit;
        const char* typed;
        const char* message;
    };
    const char* const tooLong =
        "The length must hold at least one sample and at most 2 GB of samples.";
    // In this format a frame takes 4 bytes. 3 bytes hold no whole frame; 12200 s x 44100 x 4 is
    // 2152080000 bytes, above the 2147483648 of 2 GB. 536870912 frames make exactly 2147483648,
    // which is refused as well, so the longest sound allowed stays just below that.
    const Case cases[] = {
        {DisplayUnit::samples, "abc", "Please type a number."},
        {DisplayUnit::samples, "0", tooLong},
        {DisplayUnit::bytes, "3", tooLong},          // less than a frame of four bytes
        {DisplayUnit::milliseconds, "-3", tooLong},
        {DisplayUnit::time, "0.000", tooLong},
        {DisplayUnit::time, "1:75", tooLong},        // not a time
        {DisplayUnit::time, "12200", tooLong},  // 12200 s of 44100 Hz 16-bit stereo: past 2 GB
        {DisplayUnit::samples, "536870912", tooLong},  // 2 GB exactly
    };
    const int countBefore = documentTable.documentCount;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        displayUnit = c.unit;
        platform.messages.clear();
        run(command::newWaveform);
        // The format has to be set in each case because the limit is in bytes: 536870912 frames of
        // 8-bit mono would take only a quarter of the space.
        platform.dialog(dialog::newWaveform).selectItem(new_waveform_dialog::formatList, 11);
        platform.dialog(dialog::newWaveform).type(new_waveform_dialog::lengthBox, c.typed);
        press(dialog::newWaveform, okButton);
        EXPECT_EQ(platform.messages, std::vector{warning(c.message, "New Waveform")});
        EXPECT_TRUE(platform.dialog(dialog::newWaveform).shown);
        // Focus returns to the length box, where the user has to correct the text.
        EXPECT_EQ(platform.dialog(dialog::newWaveform).focus, new_waveform_dialog::lengthBox);
        press(dialog::newWaveform, cancelButton);
        // Neither the refused OK nor the Cancel after it may leave a new document behind.
        EXPECT_EQ(documentTable.documentCount, countBefore);
    }
}

}  // namespace
}  // namespace tessarune
