/*
 * Drives the dialogs for changing the frequency, inserting silence and filtering through a
 * headless platform, from the menu command to the edited samples. A test typically opens a
 * document made of generated samples, runs the command, types or clicks in the box, presses OK or
 * Cancel, and then checks the controls, the document and the undo state. The dialogs keep their
 * settings in globals such as frequencyChangeParams, silenceParams and filterParams, which outlive
 * a closed box; the tests read them to tell what is stored at once from what only OK stores. For
 * the same reason, loops that open a document for each case call resetProgramState() first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "document/dialog_windows.h"
#include "editing/undo_journal.h"
#include "effects/change_frequency.h"
#include "effects/silence_and_filter.h"
#include "formats/resampling.h"
#include "ui/change_frequency_dialog.h"
#include "ui/dialog_test.h"
#include "ui/filter_dialog.h"
#include "ui/insert_silence_dialog.h"

namespace tessarune {
namespace {

using testing::Bytes;

constexpr CommandWord changeFrequencyCommand = command::changeFrequency;
constexpr CommandWord insertSilenceCommand = command::insertSilence;
constexpr DialogId frequencyDialog = dialog::changeFrequency;
constexpr DialogId silenceDialog = dialog::insertSilence;
constexpr DialogId filterDialog = dialog::filter;

// A 16-bit mono ramp, so that a range that moved or changed shows.
Bytes ramp16(int frames) {
    std::vector<std::int16_t> values(static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The ramp fits 16 bits up to frame 4681, where it reaches 32767. The longest one used
        // here has 1000 frames and ends at 6993, so no two frames are alike.
        values[i] = static_cast<std::int16_t>(i * 7);
    }
    return testing::samples16(values);
}

class ChangeFrequencyDialog : public testing::DialogTest {
  protected:
    using Dialog = testing::HeadlessDialog;
    Dialog& dialog() { return platform.dialog(frequencyDialog); }

    // Which of the mode buttons and the anti-alias buttons are checked.
    std::vector<bool> modeButtons() {
        using namespace change_frequency_dialog;
        // The order is rate, percent, notes, so {false, true, false} in a test means the percent
        // mode.
        return {checked(frequencyDialog, rateButton), checked(frequencyDialog, percentButton),
                checked(frequencyDialog, notesButton)};
    }
    std::vector<bool> antiAliasButtons() {
        using namespace change_frequency_dialog;
        // The order is parabolic, linear, none, which runs against the stored numbers:
        // antiAliasMode is 2 for parabolic, 1 for linear and 0 for none.
        return {checked(frequencyDialog, parabolicButton), checked(frequencyDialog, linearButton),
                checked(frequencyDialog, noAntiAliasButton)};
    }
    std::vector<int> noteChoices() {
        using namespace change_frequency_dialog;
        // Reference key and octave, then target key and octave. Keys count from 0 for C and an
        // octave's entry is its own number, so {9, 4, 0, 6} reads as A4 to C6.
        return {dialog().currentItem(referenceKeyList), dialog().currentItem(referenceOctaveList),
                dialog().currentItem(targetKeyList), dialog().currentItem(targetOctaveList)};
    }
};

using namespace change_frequency_dialog;

TEST_F(ChangeFrequencyDialog, FirstShowingOffersTheDefaultsAndTheDocumentsRate) {
    openWav("tone.wav", 1, 8, 11025, Bytes(100, 150));
    run(changeFrequencyCommand);

    ASSERT_TRUE(dialog().shown);
    EXPECT_EQ(dialog().text(sampleRateLabel), "11025");
    EXPECT_EQ(dialog().text(rateBox), "11025.00");
    EXPECT_EQ(dialog().text(percentBox), "100.00");
    EXPECT_EQ(modeButtons(), (std::vector{false, true, false}));
    EXPECT_EQ(antiAliasButtons(), (std::vector{true, false, false}));
    // Both notes start as C4, an interval of 1, which agrees with the 100 percent in the box.
    EXPECT_EQ(noteChoices(), (std::vector{0, 4, 0, 4}));
    EXPECT_EQ(dialog().controlRegistry[referenceKeyList].items,
              (std::vector<std::string>{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#",
                                        "B"}));
    EXPECT_EQ(dialog().controlRegistry[targetOctaveList].items,
              (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8"}));
    // Loading the boxes is no typing: the mode stays.
    EXPECT_EQ(frequencyChangeParams.changeMode, changeByPercent);
}

TEST_F(ChangeFrequencyDialog, CToDShows112Point25AndShortensAThousandFramesTo890) {
    openWav("tone.wav", 1, 16, 44100, ramp16(1000));
    run(changeFrequencyCommand);
    // Picking a note is enough to switch from the percent mode to the notes mode; no mode button
    // is clicked here.
    dialog().choose(targetKeyList, 2);  // "D"

    EXPECT_EQ(dialog().text(percentBox), "112.25");
    EXPECT_EQ(modeButtons(), (std::vector{false, false, true}));
    EXPECT_EQ(frequencyChangeParams.changeMode, changeByNotes);

    press(frequencyDialog, okButton);
    EXPECT_FALSE(dialog().shown);
    // Two semitones are 2^(2/12) = 1.12246, but the ratio in use is the one shown, 1.1225. It
    // gives 44100 * 1.1225 = 49502.25 Hz, and 1000 / 1.1225 = 890.87 frames, cut down to 890.
    EXPECT_FLOAT_EQ(frequencyChangeParams.ratio, 1.1225f);
    EXPECT_FLOAT_EQ(frequencyChangeParams.targetRate, 49502.246f);
    EXPECT_EQ(current().frameCount, 890);
    EXPECT_TRUE(current().modified);

    run(command::undo);
    // Compared byte for byte, so undo has to bring back the original samples; resampling the 890
    // frames up again would not pass.
    EXPECT_EQ(samplesOf(current()), ramp16(1000));
}

// The percentage is the target's pitch over the reference's, and the frame count is divided by it.
// Raising the target an octave gives 200 % and 500 frames, while raising the reference an octave
// gives 50 % and 2000. For C to A, 1000 / 1.6818 = 594.6 is cut down to 594.
TEST_F(ChangeFrequencyDialog, NotesShowTheirIntervalAndRetuneTheRange) {
    struct Case {
        const char* name;
        ControlId list;
        int entry;
        const char* percent;
        std::int32_t frames;
    };
    const Case cases[] = {
        {"an octave up", targetOctaveList, 5, "200.00", 500},
        {"an octave down", targetOctaveList, 3, "50.00", 2000},
        {"up to A, tuned 440.01 Hz", targetKeyList, 9, "168.18", 594},
        {"the reference an octave up", referenceOctaveList, 5, "50.00", 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The notes chosen in one case would otherwise still be set in the next, and each expected
        // percentage counts on starting from C4 to C4.
        resetProgramState();
        openWav("tone.wav", 1, 16, 44100, ramp16(1000));
        run(changeFrequencyCommand);
        dialog().choose(c.list, c.entry);
        EXPECT_EQ(dialog().text(percentBox), c.percent);
        press(frequencyDialog, okButton);
        EXPECT_EQ(current().frameCount, c.frames);
    }
}

// Frames come out as 1000 times the document's rate over the requested one: 22050 Hz gives 2000,
// 250 % gives 400 and 20 % gives 5000. A rate of zero or less falls back to 44100 Hz, a ratio of 1
// that leaves 1000 frames.
TEST_F(ChangeFrequencyDialog, GoingIntoABoxChoosesTheModeThatReadsIt) {
    struct Case {
        const char* name;
        ControlId box;
        const char* typed;
        std::vector<bool> buttons;
        std::int32_t frames;
    };
    const Case cases[] = {
        {"half the rate", rateBox, "22050", {true, false, false}, 2000},
        {"a rate of 0 is the document's own", rateBox, "0", {true, false, false}, 1000},
        {"a negative rate is the document's own", rateBox, "-300", {true, false, false}, 1000},
        {"a percentage", percentBox, "250", {false, true, false}, 400},
        // Only 15 characters are read: "000000000000020" is 20 %.
        {"the sixteenth character is not read",
         percentBox,
         "0000000000000200",
         {false, true, false},
         5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        openWav("tone.wav", 1, 16, 44100, ramp16(1000));
        run(changeFrequencyCommand);
        // Starts from the notes mode, so that the mode checked below can only come from typing in
        // the box. Percent is the default mode and would otherwise pass without any switch.
        dialog().click(notesButton);
        dialog().type(c.box, c.typed);
        EXPECT_EQ(modeButtons(), c.buttons);
        press(frequencyDialog, okButton);
        EXPECT_EQ(current().frameCount, c.frames);
        // The own rate is still an edit, recorded and undone like any other.
        EXPECT_TRUE(current().modified);
        run(command::undo);
        EXPECT_EQ(samplesOf(current()), ramp16(1000));
    }
}

TEST_F(ChangeFrequencyDialog, CancelKeepsModeNotesAndAntiAliasButNotTheBoxes) {
    openWav("tone.wav", 1, 16, 44100, ramp16(1000));
    run(changeFrequencyCommand);
    dialog().choose(referenceKeyList, 9);  // "A"
    dialog().choose(targetOctaveList, 6);
    dialog().click(linearButton);
    // The anti-alias choice is stored by the click itself, which is why it survives Cancel.
    EXPECT_EQ(antiAliasMode, 1);
    dialog().type(rateBox, "8000");
    // Typing the rate has just switched the mode to rate, so the notes mode is chosen again to be
    // the one that Cancel must keep.
    dialog().click(notesButton);
    press(frequencyDialog, cancelButton);

    EXPECT_FALSE(dialog().shown);
    EXPECT_EQ(current().frameCount, 1000);
    EXPECT_FALSE(current().modified);
    EXPECT_EQ(antiAliasMode, 1);

    run(changeFrequencyCommand);
    EXPECT_EQ(modeButtons(), (std::vector{false, false, true}));
    EXPECT_EQ(antiAliasButtons(), (std::vector{false, true, false}));
    EXPECT_EQ(noteChoices(), (std::vector{9, 4, 0, 6}));
    // Opening loads the boxes afresh: the typed 8000 is gone, and the percentage is 100 although
    // the kept notes A4 and C6 are not the same pitch.
    EXPECT_EQ(dialog().text(rateBox), "44100.00");
    EXPECT_EQ(dialog().text(percentBox), "100.00");

    dialog().click(noAntiAliasButton);
    EXPECT_EQ(antiAliasMode, 0);
    dialog().click(parabolicButton);
    EXPECT_EQ(antiAliasMode, 2);
}

TEST_F(ChangeFrequencyDialog, ReopeningAfterAPercentChangeShowsTheRateAndAHundredPercent) {
    openWav("tone.wav", 1, 16, 44100, ramp16(1000));
    run(changeFrequencyCommand);
    dialog().type(percentBox, "50");
    press(frequencyDialog, okButton);
    ASSERT_EQ(current().frameCount, 2000);
    // Half the rate, 44100 * 0.5, stretches the 1000 frames to 2000.
    EXPECT_FLOAT_EQ(frequencyChangeParams.targetRate, 22050.0f);

    run(changeFrequencyCommand);
    // The samples were stretched but the document still runs at 44100 Hz, so this is the rate
    // offered again, not the 22050 Hz of the last change.
    EXPECT_EQ(dialog().text(rateBox), "44100.00");
    EXPECT_EQ(dialog().text(percentBox), "100.00");
    // The stored ratio goes back to 1 along with the box, while the percent mode stays chosen.
    EXPECT_EQ(frequencyChangeParams.ratio, 1.0f);
    EXPECT_EQ(modeButtons(), (std::vector{false, true, false}));
}

// The percentage is judged by the rate it leads to. At 44100 Hz, 0.001 % is 0.441 Hz and falls
// below 1 Hz, while 999999999 % is about 4.4e11 Hz and passes 2147483647, the largest 32-bit
// signed number. Text that is no number gets a message of its own.
TEST_F(ChangeFrequencyDialog, ARequestBelowOneHertzOrTooHighIsRefusedAndTheDialogStaysOpen) {
    openWav("tone.wav", 1, 16, 44100, ramp16(1000));
    run(changeFrequencyCommand);
    // A copy by value, taken once the dialog is open, to show that a refused request leaves the
    // stored target rate alone.
    const FrequencyChangeParams before = frequencyChangeParams;
    const std::string outOfRange =
        "The virtual playback frequency must come to between 1 Hz and 2147483647 Hz.";
    const std::pair<const char*, std::string> refusals[] = {
        {"0", outOfRange},     {"-20", outOfRange},       {"abc", "Please type a number."},
        {"0.001", outOfRange}, {"999999999", outOfRange}, {"1e30", outOfRange},
    };
    for (const auto& [typed, message] : refusals) {
        SCOPED_TRACE(typed);
        // The same dialog stays open through all the refusals, so the messages are cleared by hand
        // for the count of one below to hold.
        platform.messages.clear();
        dialog().type(percentBox, typed);
        press(frequencyDialog, okButton);
        EXPECT_TRUE(dialog().shown);
        EXPECT_EQ(dialog().text(percentBox), typed);
        ASSERT_EQ(platform.messages.size(), 1U);
        EXPECT_EQ(platform.messages[0].caption, "Change Sample Frequency");
        EXPECT_EQ(platform.messages[0].text, message);
        EXPECT_EQ(current().frameCount, 1000);
        EXPECT_FALSE(current().modified);
        EXPECT_EQ(frequencyChangeParams.targetRate, before.targetRate);
    }
    // After the refusals the same open dialog still takes a valid value: 200 % halves the 1000
    // frames.
    dialog().type(percentBox, "200");
    press(frequencyDialog, okButton);
    EXPECT_FALSE(dialog().shown);
    EXPECT_EQ(current().frameCount, 500);
}

class InsertSilenceDialog : public testing::DialogTest {
  protected:
    testing::HeadlessDialog& dialog() { return platform.dialog(silenceDialog); }
    std::vector<bool> choiceButtons() {
        using namespace insert_silence_dialog;
        // The order is the selection's length, then the typed length.
        return {checked(silenceDialog, selectionLengthButton),
                checked(silenceDialog, typedLengthButton)};
    }
};

TEST_F(InsertSilenceDialog, TheSelectedLengthGoesBeforeTheSelectedMaterial) {
    using namespace insert_silence_dialog;
    Bytes samples(4 * 3000);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The bytes run from 1 to 200 and are never 0, so the inserted zeros cannot be mistaken
        // for the document's own material.
        samples[i] = static_cast<std::uint8_t>(1 + i % 200);
    }
    openWav("long.wav", 2, 16, 44100, samples);
    selectFrames(10, 2205);
    run(insertSilenceCommand);
    // 2205 frames at 44100 Hz last 50 ms.
    EXPECT_EQ(dialog().text(lengthBox), "50");
    EXPECT_EQ(choiceButtons(), (std::vector{true, false}));

    press(silenceDialog, okButton);
    EXPECT_FALSE(dialog().shown);
    ASSERT_EQ(current().frameCount, 3000 + 2205);
    const Bytes after = samplesOf(current());
    // The first 10 frames, 40 bytes, stay in place. Then come 2205 frames of zeros, and after them
    // all that followed frame 10, the selected material included, so nothing is overwritten.
    EXPECT_EQ(Bytes(after.begin(), after.begin() + 40),
              Bytes(samples.begin(), samples.begin() + 40));
    EXPECT_EQ(Bytes(after.begin() + 40, after.begin() + 40 + 4 * 2205), Bytes(4 * 2205, 0));
    EXPECT_EQ(Bytes(after.begin() + 40 + 4 * 2205, after.end()),
              Bytes(samples.begin() + 40, samples.end()));
}

// Milliseconds become bytes first, rounded to the nearest, and then whole frames. 500 ms at 11025
// bytes a second is 5512.5, so 5513. 7 ms at 44100 bytes a second is 308.7, rounded to 309, of
// which 77 frames of 4 bytes, 308 bytes, are used.
TEST_F(InsertSilenceDialog, ATypedLengthBecomesTheSelectionAndIsInserted) {
    using namespace insert_silence_dialog;
    struct Case {
        const char* name;
        std::uint16_t channels;
        std::uint16_t bits;
        std::uint32_t rate;
        const char* typed;
        std::int32_t selLength;  // from frame 2
        std::int32_t insertedFrames;
    };
    const Case cases[] = {
        {"500 ms at 11025 Hz 8-bit: 5512.5 bytes rounded up", 1, 8, 11025, "500", 5513, 5513},
        {"7 ms at 11025 Hz 16-bit stereo: the 77 whole frames of 309 bytes", 2, 16, 11025, "7", 308,
         77},
        {"0 ms leaves a cursor and inserts nothing", 1, 8, 11025, "0", 0, 0},
        {"a negative length is 0", 1, 8, 11025, "-40", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        const int frameBytes = c.channels * c.bits / 8;
        openWav("sound.wav", c.channels, c.bits, c.rate,
                Bytes(static_cast<std::size_t>(frameBytes) * 6, 0x40));
        // Three frames are selected beforehand, so the checks below also show that the typed
        // length takes the place of the old selection.
        selectFrames(2, 3);
        run(insertSilenceCommand);
        dialog().type(lengthBox, c.typed);
        EXPECT_EQ(choiceButtons(), (std::vector{false, true}));
        press(silenceDialog, okButton);

        EXPECT_EQ(current().selStart, 2 * frameBytes);
        EXPECT_EQ(current().selLength, c.selLength);
        // selEnd is the first byte of the last selected frame, not the byte after it. In the
        // stereo case the selection starts at 8, is 308 bytes long and has its end at 312. The max
        // keeps an empty selection's end at its start.
        EXPECT_EQ(current().selEnd, current().selStart + std::max(c.selLength - frameBytes, 0));
        EXPECT_EQ(current().frameCount, 6 + c.insertedFrames);
        const Bytes after = samplesOf(current());
        // 8-bit WAV samples are unsigned, with silence at 128, while 16-bit ones are signed, with
        // silence at 0. The document's 0x40 bytes match neither. For a length of 0 both sides of
        // the comparison are empty.
        const Bytes silence(static_cast<std::size_t>(c.insertedFrames * frameBytes),
                            c.bits == 8 ? 128 : 0);
        EXPECT_EQ(
            Bytes(after.begin() + 2 * frameBytes,
                  after.begin() + 2 * frameBytes + static_cast<std::ptrdiff_t>(silence.size())),
            silence);
    }
}

TEST_F(InsertSilenceDialog, WithNothingSelectedTheSelectionModeInsertsNothing) {
    using namespace insert_silence_dialog;
    openWav("sound.wav", 1, 8, 11025, Bytes(20, 0x40));
    // A cursor at frame 4 with no length.
    selectFrames(4, 0);
    run(insertSilenceCommand);
    // The length typed last offers itself again.
    EXPECT_EQ(dialog().text(lengthBox), "500");
    dialog().click(selectionLengthButton);
    // The button swaps the box's text for the selection's length, here 0 ms. OK then inserts
    // nothing, and the document does not count as modified.
    EXPECT_EQ(dialog().text(lengthBox), "0");
    press(silenceDialog, okButton);
    EXPECT_EQ(current().frameCount, 20);
    EXPECT_FALSE(current().modified);
}

TEST_F(InsertSilenceDialog, ANewEmptyDocumentTakesATypedLengthAtItsStart) {
    using namespace insert_silence_dialog;
    run(command::newFile);  // New...
    press(dialog::newWaveFile, okButton);
    // These have to hold before the header is read below, hence the ASSERTs.
    ASSERT_EQ(documentTable.documentCount, 1);
    ASSERT_EQ(current().dataBytes, 0);
    // The format is taken from the new document, so the test holds whatever the New box offers by
    // default.
    const std::uint16_t frameBytes = documentTable.currentHeader->blockAlign;
    const std::uint32_t rate = documentTable.currentHeader->sampleRate;

    run(insertSilenceCommand);
    dialog().click(typedLengthButton);
    dialog().type(lengthBox, "20");
    press(silenceDialog, okButton);
    // 20 ms is a fiftieth of a second; a rate of 44100 Hz, for example, would give 882 frames.
    EXPECT_EQ(current().frameCount, static_cast<std::int32_t>(rate / 50));
    EXPECT_EQ(current().selStart, 0);
    EXPECT_EQ(current().selLength, current().frameCount * frameBytes);
}

TEST_F(InsertSilenceDialog, TheChoiceOutlivesCancelAndOnlyOkReadsTheLength) {
    using namespace insert_silence_dialog;
    openWav("sound.wav", 1, 8, 11025, Bytes(20, 0x40));
    run(insertSilenceCommand);
    dialog().type(lengthBox, "120");
    // Typing stores the choice of button at once, but the number 120 waits for OK; after Cancel
    // the stored length is still 500.
    EXPECT_EQ(silenceParams.useTypedLength, 1);
    press(silenceDialog, cancelButton);
    EXPECT_EQ(silenceParams.lengthMs, 500);
    EXPECT_EQ(current().frameCount, 20);

    run(insertSilenceCommand);
    EXPECT_EQ(choiceButtons(), (std::vector{false, true}));
    EXPECT_EQ(dialog().text(lengthBox), "500");
    dialog().click(selectionLengthButton);
    press(silenceDialog, cancelButton);
    EXPECT_EQ(silenceParams.useTypedLength, 0);
}

// 999999999 ms at 176400 bytes a second comes to about 1.76e11 bytes, far beyond a 32-bit signed
// count.
TEST_F(InsertSilenceDialog, ALengthNoDocumentCanHoldIsRefusedAndKeepsTheSelection) {
    using namespace insert_silence_dialog;
    openWav("sound.wav", 2, 16, 44100, Bytes(40, 0x40));
    selectFrames(2, 3);
    run(insertSilenceCommand);
    dialog().type(lengthBox, "999999999");
    press(silenceDialog, okButton);
    EXPECT_EQ(platform.messages,
              (std::vector{testing::warning("Out of memory for samples!", "Memory Error")}));
    // Still frame 2 and 3 frames, at 4 bytes each. An accepted length replaces the selection, so
    // the refusal has to come before that step.
    EXPECT_EQ(current().selStart, 8);
    EXPECT_EQ(current().selLength, 12);
    EXPECT_EQ(current().frameCount, 10);
}

// The command still shows its dialog and OK still closes it and stores the 40 ms; only the edit
// and its undo entry are left out. current() can be read with no document open and then describes
// an empty one.
TEST_F(InsertSilenceDialog, WithoutAnOpenDocumentNothingIsInserted) {
    using namespace insert_silence_dialog;
    run(insertSilenceCommand);
    ASSERT_TRUE(dialog().shown);
    dialog().type(lengthBox, "40");
    press(silenceDialog, okButton);
    EXPECT_FALSE(dialog().shown);
    EXPECT_EQ(documentTable.documentCount, 0);
    EXPECT_EQ(current().dataBytes, 0);
    EXPECT_FALSE(current().modified);
    EXPECT_EQ(undoJournal.entryCount, 0);
    EXPECT_EQ(silenceParams.lengthMs, 40);
}

class FilterDialog : public testing::DialogTest {
  protected:
    testing::HeadlessDialog& dialog() { return platform.dialog(filterDialog); }
    // Filter... (Ctrl+F).
    void open() { run(command::filter); }
    std::vector<bool> buttons() {
        using namespace filter_dialog;
        // The order is max bound, min bound, isolation, low-pass. Of each pair the first is stored
        // as 0 and the second as 1, in filterParams.boundChoice and filterParams.method.
        return {checked(filterDialog, maxBoundButton), checked(filterDialog, minBoundButton),
                checked(filterDialog, isolationButton), checked(filterDialog, lowPassButton)};
    }
};

// A 16-bit mono sine of 5000 Hz at 22050 Hz, which a low-pass at 1000 Hz all but removes.
Bytes highTone(int frames) {
    return testing::encodeSamples(true, testing::sineValues(20000.0, 5000.0, 22050.0, frames));
}

TEST_F(FilterDialog, OkFiltersAsOneEditThatUndoPutsBack) {
    using namespace filter_dialog;
    const Bytes tone = highTone(2205);
    openWav("tone.wav", 1, 16, 22050, tone);
    open();
    ASSERT_TRUE(dialog().shown);
    EXPECT_EQ(dialog().text(maxBox), "7000.00");
    EXPECT_EQ(dialog().text(minBox), "100.00");
    EXPECT_EQ(buttons(), (std::vector{true, false, true, false}));
    dialog().type(maxBox, "1000");
    dialog().click(lowPassButton);
    press(filterDialog, okButton);
    EXPECT_FALSE(dialog().shown);
    EXPECT_TRUE(platform.messages.empty());
    const Bytes out = samplesOf(current());
    ASSERT_EQ(out.size(), tone.size());
    // Past the first milliseconds the tone is gone: below 1% of its peak.
    for (std::size_t i = 2 * 441; i < out.size(); i += 2) {
        // Joins the low byte and the high byte, then restores the sign: 0x38 and 0xFF make 0xFF38,
        // which is -200. The limit of 200 is 1% of the tone's amplitude of 20000.
        EXPECT_LE(std::abs(static_cast<std::int16_t>(out[i] | out[i + 1] << 8)), 200) << i;
    }
    EXPECT_TRUE(current().modified);
    EXPECT_EQ(undoJournal.entryCount, 1);
    EXPECT_EQ(filterParams.maxFrequency, 1000.0f);

    run(command::undo);
    EXPECT_EQ(samplesOf(current()), tone);
}

// Both bounds must lie strictly below half the sample rate, and min strictly below max, so 11025
// at 22050 Hz and 500 against 500 are refused. A single space counts as an empty box. Low-pass
// needs the max even when a min is given.
TEST_F(FilterDialog, ABandTheFilterCannotUseIsRefusedAndChangesNothing) {
    using namespace filter_dialog;
    struct Case {
        const char* name;
        std::uint32_t rate;
        const char* maxTyped;
        const char* minTyped;
        ControlId method;
        const char* message;
    };
    const Case cases[] = {
        {"max at half the rate", 22050, "11025", "100", isolationButton,
         "The frequencies must be below 11025 Hz, half the sample rate."},
        {"min above half of 11025 Hz", 11025, "", "6000", isolationButton,
         "The frequencies must be below 5512.5 Hz, half the sample rate."},
        {"min equal to max", 22050, "500", "500", isolationButton,
         "The min frequency must be below the max frequency."},
        {"min above max", 22050, "400", "900", isolationButton,
         "The min frequency must be below the max frequency."},
        {"both boxes empty", 22050, "", " ", isolationButton,
         "Please type a max frequency, a min frequency or both."},
        {"low-pass without a max", 22050, "", "100", lowPassButton,
         "Simple low-pass needs a max frequency."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        openWav("tone.wav", 1, 16, c.rate, ramp16(50));
        open();
        dialog().type(maxBox, c.maxTyped);
        dialog().type(minBox, c.minTyped);
        dialog().click(c.method);
        // Leaves only what OK itself reports for the comparison with exactly one warning.
        platform.messages.clear();
        press(filterDialog, okButton);
        EXPECT_EQ(platform.messages, (std::vector{testing::warning(c.message, "Filter Sample")}));
        EXPECT_TRUE(dialog().shown);
        EXPECT_EQ(samplesOf(current()), ramp16(50));
        EXPECT_FALSE(current().modified);
        EXPECT_EQ(undoJournal.entryCount, 0);
        // The refused numbers are not stored either; both bounds still hold their defaults.
        EXPECT_EQ(filterParams.maxFrequency, 7000.0f);
        EXPECT_EQ(filterParams.minFrequency, 100.0f);
        press(filterDialog, cancelButton);
    }
}

// An empty max is accepted as long as the other box holds a frequency, and it is remembered as
// empty rather than replaced by the default 7000. A min of 0.5 is accepted too, but comes back as
// 1.00.
TEST_F(FilterDialog, AnEmptyBoxIsNoBoundAndShowsEmptyNextTime) {
    using namespace filter_dialog;
    openWav("tone.wav", 1, 16, 22050, highTone(2205));
    open();
    dialog().type(maxBox, "");
    dialog().type(minBox, "0.5");
    press(filterDialog, okButton);
    EXPECT_FALSE(dialog().shown);
    EXPECT_EQ(undoJournal.entryCount, 1);
    open();
    EXPECT_EQ(dialog().text(maxBox), "");
    EXPECT_EQ(dialog().text(minBox), "1.00");
}

TEST_F(FilterDialog, ButtonsAndTypingAreStoredAtOnceAndOutliveCancel) {
    using namespace filter_dialog;
    openWav("tone.wav", 1, 16, 44100, ramp16(50));
    open();
    dialog().type(minBox, "250");
    // Typing in the min box moves the first pair of buttons to min and leaves the method as it
    // was.
    EXPECT_EQ(buttons(), (std::vector{false, true, true, false}));
    EXPECT_EQ(filterParams.boundChoice, 1);
    dialog().click(lowPassButton);
    EXPECT_EQ(filterParams.method, 1);
    press(filterDialog, cancelButton);
    EXPECT_FALSE(current().modified);

    open();
    EXPECT_EQ(buttons(), (std::vector{false, true, false, true}));
    // Cancel kept both buttons but not the typed 250, since the frequencies are stored only by OK.
    EXPECT_EQ(dialog().text(minBox), "100.00");
    dialog().type(maxBox, "5000");
    EXPECT_EQ(filterParams.boundChoice, 0);
    dialog().click(minBoundButton);
    dialog().click(isolationButton);
    EXPECT_EQ(filterParams.boundChoice, 1);
    EXPECT_EQ(filterParams.method, 0);
}

}  // namespace
}  // namespace tessarune
