// The volume, fade and volume baseline dialogs as their user drives them: what each shows,
// what its controls store at once (and so keep after Cancel), and what OK does to the
// document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/undo_journal.h"
#include "effects/volume_baseline.h"
#include "effects/volume_params.h"
#include "ui/baseline_dialog.h"
#include "ui/dialog_test.h"
#include "ui/fade_dialog.h"
#include "ui/volume_dialog.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::samples16;

constexpr CommandWord volumeCommand = command::volume;
constexpr CommandWord fadeCommand = command::fade;
constexpr CommandWord baselineCommand = command::adjustVolumeBaseline;

// The edit that was done last, as the journal keeps it.
const EditOperation& latestEdit() {
    // Entries whose opcode is zero or positive are passed over. Among the others the largest
    // serial wins, so the order of the slots does not matter.
    const EditOperation* latest = nullptr;
    for (const EditOperation& entry : undoJournal.journalSlots) {
        if (entry.opcode < 0 && (latest == nullptr || entry.serial > latest->serial)) {
            latest = &entry;
        }
    }
    // Static, so that the reference returned when no entry qualifies stays valid after the call.
    static const EditOperation none{};
    return latest != nullptr ? *latest : none;
}

// One key or click on a slider and where the dialog leaves it.
struct SliderStep {
    const char* name;
    SliderAction action;
    // The position expected after the action, from 0 to 16384.
    int position;
};

// ---------------------------------------------------------------------------------------------
// Adjust Sample Volume

class VolumeDialog : public testing::DialogTest {
protected:
    testing::HeadlessDialog& box() { return platform.dialog(dialog::volume); }
    std::string factorText() { return box().text(volume_dialog::factorBox); }
    int sliderAt() { return box().sliderPosition(volume_dialog::volumeSlider); }
    // Typing into the factor box and leaving it for the slider.
    void typeAndLeave(std::string_view text) {
        box().type(volume_dialog::factorBox, text);
        // Losing the focus is what makes the dialog store the number; type() alone leaves
        // volumeParams as it was.
        box().moveFocus(volume_dialog::volumeSlider);
    }
};

// The scale is logarithmic, which is why factor 1 sits in the middle. The values tested here
// follow 2 to the power (position - 8192) / 4096: 0.25 at 0, 1 at 8192 and 4 at 16384.
TEST_F(VolumeDialog, ShowsTheDefaultFactorOnTheMiddleOfTheSlider) {
    run(volumeCommand);
    ASSERT_TRUE(box().shown);
    EXPECT_FALSE(platform.windowEnabled);
    EXPECT_EQ(factorText(), "1.00000");
    const testing::HeadlessControl& slider = box().controlRegistry[volume_dialog::volumeSlider];
    EXPECT_EQ(slider.sliderMinimum, 0);
    EXPECT_EQ(slider.sliderMaximum, 16384);
    EXPECT_EQ(slider.sliderTicks, 0);
    EXPECT_EQ(sliderAt(), 8192);
    // The two buttons exclude each other and show volumeParams.smartFix: 0 checks allowDistortion,
    // 1 checks smartFixDistortion.
    EXPECT_TRUE(checked(dialog::volume, volume_dialog::allowDistortion));
    EXPECT_FALSE(checked(dialog::volume, volume_dialog::smartFixDistortion));
}

// The headless slider first takes its own step (one position a line, 3276 a page), so every
// position here shows that the dialog steps from where it last put the slider.
TEST_F(VolumeDialog, SliderKeysStepAnEighthFromWhereTheDialogPutItAndClamp) {
    run(volumeCommand);
    // The rows run in sequence, each from the position the one before left, so they cannot be
    // reordered. An eighth of the range is 2048: the first row goes from 8192 to 10240, factor
    // 2^0.5 = 1.41421. The control's own page step would have ended at 11468.
    const struct {
        SliderStep step;
        const char* text;
    } steps[] = {
        {{"page right", SliderAction::pageDown, 10240}, "1.41421"},
        {{"line right", SliderAction::lineDown, 12288}, "2.00000"},
        {{"page right again", SliderAction::pageDown, 14336}, "2.82843"},
        {{"line right to the end", SliderAction::lineDown, 16384}, "4.00000"},
        {{"beyond the end", SliderAction::pageDown, 16384}, "4.00000"},
        {{"home", SliderAction::top, 0}, "0.25000"},
        {{"below the start", SliderAction::lineUp, 0}, "0.25000"},
        {{"end", SliderAction::bottom, 16384}, "4.00000"},
        {{"page left", SliderAction::pageUp, 14336}, "2.82843"},
        {{"line left", SliderAction::lineUp, 12288}, "2.00000"},
    };
    for (const auto& [step, text] : steps) {
        SCOPED_TRACE(step.name);
        box().slide(volume_dialog::volumeSlider, step.action);
        EXPECT_EQ(sliderAt(), step.position);
        EXPECT_EQ(factorText(), text);
        // The stored factor must equal the converted position exactly, not the five decimals
        // written to the box.
        EXPECT_EQ(volumeParams.factor, volumeFactorAtPosition(step.position));
    }

    // A drag keeps the slider where it was let go; the next key steps from there.
    box().dragSlider(volume_dialog::volumeSlider, 5000);
    EXPECT_EQ(sliderAt(), 5000);
    // 2 to the power (5000 - 8192) / 4096 = -0.7793 is 0.58265.
    EXPECT_EQ(factorText(), "0.58265");
    box().slide(volume_dialog::volumeSlider, SliderAction::lineDown);
    // 5000 + 2048: a step adds an eighth to the position as it is and does not snap to multiples
    // of 2048.
    EXPECT_EQ(sliderAt(), 7048);
}

TEST_F(VolumeDialog, ATypedFactorIsStoredWhenTheBoxLosesTheFocus) {
    run(volumeCommand);
    // Typing alone stores nothing yet.
    box().type(volume_dialog::factorBox, "2");
    EXPECT_EQ(volumeParams.factor, 1.0f);
    EXPECT_EQ(sliderAt(), 8192);

    // The position is 8192 + 4096 * log2(factor), kept within 0 to 16384. 1.5 gives 8192 + 2396 =
    // 10588; 8 would give 20480 and is shown at 16384; 0.1 falls below 0. Zero and negative
    // factors have no logarithm and are shown at 0.
    const struct {
        const char* text;
        float factor;
        int position;
    } cases[] = {
        {"2", 2.0f, 12288},
        {"1.5abc", 1.5f, 10588},  // the number the text begins with
        {"8", 8.0f, 16384},       // beyond the slider: kept, shown at its end
        {"0.1", 0.1f, 0},
        {"-2", -2.0f, 0},  // not corrected until OK
        {"x", 0.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        typeAndLeave(c.text);
        EXPECT_EQ(volumeParams.factor, c.factor);
        EXPECT_EQ(sliderAt(), c.position);
        EXPECT_EQ(factorText(), c.text);  // the box keeps what was typed
    }

    // The slider steps on from where the typed factor put it.
    typeAndLeave("3");
    // log2(3) is 1.58496, so 8192 + 6492 = 14684; the page to the left below then takes off 2048.
    EXPECT_EQ(sliderAt(), 14684);
    box().slide(volume_dialog::volumeSlider, SliderAction::pageUp);
    EXPECT_EQ(sliderAt(), 12636);
}

TEST_F(VolumeDialog, CancelKeepsWhatTheSliderTheBoxAndTheButtonsStored) {
    openWav("loud.wav", 1, 16, 44100, samples16({1000, -1000}));
    // Kept for comparison: the controls write to volumeParams at once, but the samples and the
    // modified flag must not change before OK.
    const Bytes before = samplesOf(current());
    run(volumeCommand);
    box().slide(volume_dialog::volumeSlider, SliderAction::pageDown);
    box().click(volume_dialog::smartFixDistortion);
    EXPECT_EQ(volumeParams.smartFix, 1);

    platform.delivered.clear();
    press(dialog::volume, cancelButton);
    EXPECT_FALSE(box().shown);
    EXPECT_TRUE(platform.windowEnabled);
    EXPECT_EQ(refreshesDelivered(), 1);
    EXPECT_EQ(samplesOf(current()), before);
    EXPECT_FALSE(current().modified);

    run(volumeCommand);
    EXPECT_EQ(sliderAt(), 10240);
    EXPECT_EQ(factorText(), "1.41421");
    EXPECT_TRUE(checked(dialog::volume, volume_dialog::smartFixDistortion));
    EXPECT_FALSE(checked(dialog::volume, volume_dialog::allowDistortion));

    // Wherever the slider was left, it is found there again.
    for (const int position : {2048, 5000, 10240, 14336, 16383}) {
        SCOPED_TRACE(position);
        box().dragSlider(volume_dialog::volumeSlider, position);
        press(dialog::volume, cancelButton);
        // Each pass ends with the dialog open again, which the next drag and the typing after the
        // loop depend on.
        run(volumeCommand);
        // One position changes the factor by about 0.017 percent, so returning to the same
        // position leaves little room for rounding. 16383 lies one short of the end, where a loss
        // would show as 16384 or 16382.
        EXPECT_EQ(sliderAt(), position);
    }

    // A factor typed and left is kept too, shown the next time as the dialog writes it.
    typeAndLeave("3");
    box().click(volume_dialog::allowDistortion);
    press(dialog::volume, cancelButton);
    // The click on allowDistortion had already put this back to 0; Cancel does not bring the 1
    // back.
    EXPECT_EQ(volumeParams.smartFix, 0);
    run(volumeCommand);
    // The text is written anew from the stored factor with five decimals, so the typed "3" itself
    // is not kept across showings.
    EXPECT_EQ(factorText(), "3.00000");
    EXPECT_EQ(sliderAt(), 14684);
    EXPECT_TRUE(checked(dialog::volume, volume_dialog::allowDistortion));
}

// OK reads the box as it stands, also when Enter pressed it without the box losing the focus.
TEST_F(VolumeDialog, OkScalesTheSelectionByTheTypedFactor) {
    // Frames 1 and 2, holding -2000 and 2000, are selected; 1000 and 300 lie outside and must come
    // through unchanged. A factor of 40 would give -80000 and 80000, which saturate at -32768 and
    // 32767. Fifteen zeros read as 0, so the sixteen-character text silences.
    const struct {
        const char* name;
        const char* text;
        float factor;
        std::vector<std::int16_t> samples;
    } cases[] = {
        {"a negative factor silences", "-2", 0.0f, {1000, 0, 0, 300}},
        {"a half", "0.5", 0.5f, {1000, -1000, 1000, 300}},
        {"clamped at full scale", "40", 40.0f, {1000, -32768, 32767, 300}},
        // Only fifteen characters are read: the 3 is the sixteenth.
        {"sixteen characters", "0000000000000003", 0.0f, {1000, 0, 0, 300}},
        {"fifteen characters", "000000000000003", 3.0f, {1000, -6000, 6000, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens a document of its own, so the scaling done by one does not feed the
        // next.
        openWav(std::string(c.name) + ".wav", 1, 16, 44100, samples16({1000, -2000, 2000, 300}));
        selectFrames(1, 2);
        run(volumeCommand);
        // No focus change follows, so it is left to OK to read and store this text.
        box().type(volume_dialog::factorBox, c.text);
        platform.delivered.clear();
        press(dialog::volume, okButton);

        // For "-2" the correction shows here: OK stores 0, where losing the focus alone had stored
        // -2.
        EXPECT_EQ(volumeParams.factor, c.factor);
        EXPECT_EQ(samplesOf(current()), samples16(c.samples));
        EXPECT_TRUE(current().modified);
        EXPECT_FALSE(box().shown);
        EXPECT_TRUE(platform.windowEnabled);
        EXPECT_EQ(refreshesDelivered(), 1);
    }
}

TEST_F(VolumeDialog, OkWithNothingSelectedScalesTheWholeDocumentAndCarriesTheChoice) {
    // 8-bit samples are centred on 0x80, so these are +16, -16, +32 and -32. Doubled they become
    // +32, -32, +64 and -64, that is 0xA0, 0x60, 0xC0 and 0x40.
    openWav("whole.wav", 2, 8, 11025, {0x90, 0x70, 0xA0, 0x60});
    run(volumeCommand);
    box().click(volume_dialog::smartFixDistortion);
    // Two steps of 2048 take the slider from 8192 to 12288, one octave of factor above the middle.
    box().slide(volume_dialog::volumeSlider, SliderAction::lineDown);
    box().slide(volume_dialog::volumeSlider, SliderAction::lineDown);  // factor 2
    press(dialog::volume, okButton);

    EXPECT_EQ(samplesOf(current()), (Bytes{0xA0, 0x60, 0xC0, 0x40}));
    // The journal entry carries the parameters the edit ran with. The doubled samples stay within
    // 8 bits, so the sample values alone would not reveal a lost smartFix choice.
    const VolumeParams carried = volumeParamsFrom(latestEdit().params);
    EXPECT_EQ(carried.factor, 2.0f);
    EXPECT_EQ(carried.smartFix, 1);
}

// ---------------------------------------------------------------------------------------------
// Create Fade Effect

class FadeDialog : public testing::DialogTest {
protected:
    testing::HeadlessDialog& box() { return platform.dialog(dialog::fade); }
    int startAt() { return box().sliderPosition(fade_dialog::startSlider); }
    int endAt() { return box().sliderPosition(fade_dialog::endSlider); }
};

// The fade sliders are linear, unlike the volume slider: the volume is position / 16384, so the
// defaults are a start of 1.0 and an end of 0.5.
TEST_F(FadeDialog, TheDefaultsPutTheSlidersAtFullAndHalf) {
    run(fadeCommand);
    ASSERT_TRUE(box().shown);
    EXPECT_EQ(startAt(), 16384);
    EXPECT_EQ(endAt(), 8192);
    for (const ControlId id : {fade_dialog::startSlider, fade_dialog::endSlider}) {
        SCOPED_TRACE(id);
        const testing::HeadlessControl& slider = box().controlRegistry[id];
        EXPECT_EQ(slider.sliderMinimum, 0);
        EXPECT_EQ(slider.sliderMaximum, 16384);
        // One tick for each eighth of the range, the distance one key moves the slider.
        EXPECT_EQ(slider.sliderTicks, 2048);
    }
}

// As in the volume dialog, the positions show that each slider steps from where the dialog
// last put it, not from the slider's own step.
TEST_F(FadeDialog, EachSliderStepsAnEighthAndStoresItsVolumeAtOnce) {
    run(fadeCommand);
    // Each slider goes on from its own last position, so the rows must keep their order. The start
    // goes from 16384 to 16384, 14336 and 12288; the end goes from 8192 to 10240, 0, 0 and 2048.
    const struct {
        ControlId slider;
        SliderStep step;
    } steps[] = {
        {fade_dialog::startSlider, {"start beyond the end", SliderAction::lineDown, 16384}},
        {fade_dialog::startSlider, {"start page left", SliderAction::pageUp, 14336}},
        {fade_dialog::startSlider, {"start line left", SliderAction::lineUp, 12288}},
        {fade_dialog::endSlider, {"end page right", SliderAction::pageDown, 10240}},
        {fade_dialog::endSlider, {"end home", SliderAction::top, 0}},
        {fade_dialog::endSlider, {"end below the start", SliderAction::pageUp, 0}},
        {fade_dialog::endSlider, {"end line right", SliderAction::lineDown, 2048}},
    };
    for (const auto& [slider, step] : steps) {
        SCOPED_TRACE(step.name);
        box().slide(slider, step.action);
        EXPECT_EQ(box().sliderPosition(slider), step.position);
        const float volume = slider == fade_dialog::startSlider ? fadeParams.startVolume
                                                                : fadeParams.endVolume;
        // Dividing a position by 16384, a power of two, is exact in a float, so the comparison
        // needs no tolerance.
        EXPECT_EQ(volume, static_cast<float>(step.position) / 16384.0f);
    }
    // One slider's keys leave the other alone.
    EXPECT_EQ(startAt(), 12288);

    box().dragSlider(fade_dialog::endSlider, 3000);
    // A drag is stored at once, as a key step is; no OK has been pressed.
    EXPECT_EQ(fadeParams.endVolume, 3000.0f / 16384.0f);
    box().slide(fade_dialog::endSlider, SliderAction::lineDown);
    EXPECT_EQ(endAt(), 5048);
}

TEST_F(FadeDialog, CancelKeepsTheSlidersForTheNextShowing) {
    openWav("tone.wav", 1, 16, 44100, samples16({1024, 1024}));
    const Bytes before = samplesOf(current());
    run(fadeCommand);
    // Both sliders are moved to positions that differ from the defaults of 16384 and 8192, so a
    // dialog that reopened with its defaults would fail below.
    box().slide(fade_dialog::startSlider, SliderAction::top);
    box().slide(fade_dialog::endSlider, SliderAction::bottom);
    platform.delivered.clear();
    press(dialog::fade, cancelButton);

    EXPECT_FALSE(box().shown);
    EXPECT_EQ(refreshesDelivered(), 1);
    EXPECT_EQ(samplesOf(current()), before);
    EXPECT_EQ(fadeParams.startVolume, 0.0f);
    EXPECT_EQ(fadeParams.endVolume, 1.0f);
    run(fadeCommand);
    EXPECT_EQ(startAt(), 0);
    EXPECT_EQ(endAt(), 16384);
}

TEST_F(FadeDialog, OkFadesTheSelectionFromTheStartVolumeTowardsTheEndVolume) {
    openWav("tone.wav", 1, 16, 44100, samples16({1024, 1024, 1024, 1024, 1024, 1024}));
    selectFrames(1, 4);
    run(fadeCommand);
    box().slide(fade_dialog::startSlider, SliderAction::pageUp);  // 0.875; the end stays 0.5
    press(dialog::fade, okButton);

    // The factor falls by (0.5 - 0.875) / 4 a frame.
    EXPECT_EQ(samplesOf(current()), samples16({1024, 896, 800, 704, 608, 1024}));
    EXPECT_FALSE(box().shown);
    // The volumes are read back from the journal entry, which shows that the edit recorded the
    // sliders' values and not the defaults.
    const FadeParams carried = fadeParamsFrom(latestEdit().params);
    EXPECT_EQ(carried.startVolume, 0.875f);
    EXPECT_EQ(carried.endVolume, 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Adjust Volume Baseline

class BaselineDialog : public testing::DialogTest {
protected:
    testing::HeadlessDialog& box() { return platform.dialog(dialog::volumeBaseline); }
    std::string valueText() { return box().text(baseline_dialog::valueBox); }
    bool automaticChecked() { return checked(dialog::volumeBaseline, baseline_dialog::automatic); }
    bool exactChecked() { return checked(dialog::volumeBaseline, baseline_dialog::exactValue); }
};

TEST_F(BaselineDialog, ShowsTheDefaultsAndTheButtonsStoreAtOnceButTheValueOnlyOnOk) {
    run(baselineCommand);
    ASSERT_TRUE(box().shown);
    EXPECT_EQ(valueText(), "0");
    EXPECT_TRUE(automaticChecked());
    EXPECT_FALSE(exactChecked());

    box().click(baseline_dialog::exactValue);
    EXPECT_EQ(baselineParams.useExactValue, 1);
    box().type(baseline_dialog::valueBox, "40");
    // The focus moves to the automatic button without a click, so useExactValue stays 1. Leaving
    // the box does not store the 40 either, unlike in the volume dialog, where a typed factor is
    // stored on losing the focus.
    box().moveFocus(baseline_dialog::automatic);
    platform.delivered.clear();
    press(dialog::volumeBaseline, cancelButton);

    EXPECT_FALSE(box().shown);
    EXPECT_EQ(refreshesDelivered(), 1);
    EXPECT_EQ(baselineParams.useExactValue, 1);
    EXPECT_EQ(baselineParams.baselineValue, 0);
    run(baselineCommand);
    EXPECT_EQ(valueText(), "0");
    EXPECT_TRUE(exactChecked());
    EXPECT_FALSE(automaticChecked());

    box().click(baseline_dialog::automatic);
    EXPECT_EQ(baselineParams.useExactValue, 0);
}

TEST_F(BaselineDialog, OkSubtractsTheTypedBaselineReadAsALeadingWholeNumber) {
    // The selected samples are +2 and +10 around 0x80. Less 12 they become -10 and -2; less 300
    // both fall below -128 and stop at 0x00. A negative value is stored as 0 and so changes
    // nothing. Leading spaces are skipped and reading ends at the first character that is not a
    // digit.
    const struct {
        const char* name;
        const char* text;
        std::int32_t stored;
        Bytes samples;
    } cases[] = {
        {"digits followed by letters", "12abc", 12, {0x80, 0x80 - 10, 0x80 - 2, 0x80}},
        {"a negative value is 0", "-5", 0, {0x80, 0x80 + 2, 0x80 + 10, 0x80}},
        {"saturates to the channel", "  300", 300, {0x80, 0x00, 0x00, 0x80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openWav(std::string(c.name) + ".wav", 1, 8, 11025, {0x80, 0x80 + 2, 0x80 + 10, 0x80});
        selectFrames(1, 2);
        run(baselineCommand);
        // The value is used in this mode; in the automatic mode the baseline would come from the
        // samples and the text would have no effect on them.
        box().click(baseline_dialog::exactValue);
        box().type(baseline_dialog::valueBox, c.text);
        platform.delivered.clear();
        press(dialog::volumeBaseline, okButton);

        // 300 is stored in full although no 8-bit sample can reach it; the limit applies to the
        // resulting samples.
        EXPECT_EQ(baselineParams.baselineValue, c.stored);
        EXPECT_EQ(samplesOf(current()), c.samples);
        EXPECT_FALSE(box().shown);
        EXPECT_EQ(refreshesDelivered(), 1);
        // The next showing writes the stored value.
        run(baselineCommand);
        EXPECT_EQ(valueText(), std::to_string(c.stored));
        // Closes the dialog that was reopened for the check, so that the next case starts with it
        // closed.
        press(dialog::volumeBaseline, cancelButton);
    }
}

TEST_F(BaselineDialog, TheAutomaticModeFindsTheBaselineButStoresTheTypedValue) {
    // First and last 3, extremes -1 and 10, mean 3: the baseline is 3.
    openWav("offset.wav", 1, 8, 11025, testing::encodeSamples(false, {3, -1, 10, 0, 3}));
    run(baselineCommand);
    box().type(baseline_dialog::valueBox, "50");
    press(dialog::volumeBaseline, okButton);

    // Each sample less 3. Had the typed 50 been used, the first would be -47 and not 0.
    EXPECT_EQ(samplesOf(current()), testing::encodeSamples(false, {0, -4, 7, -3, 0}));
    EXPECT_EQ(baselineParams.useExactValue, 0);
    // OK stores the typed number in either mode, so it is there if the user later switches to the
    // exact value.
    EXPECT_EQ(baselineParams.baselineValue, 50);
    run(baselineCommand);
    EXPECT_EQ(valueText(), "50");
    EXPECT_TRUE(automaticChecked());
}

}  // namespace
}  // namespace tessarune
