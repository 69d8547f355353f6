// The echo, noise removal and vibrate dialogs driven as the user drives them: what each shows
// when opened, what its controls store at once, and what OK reads and starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "effects/echo.h"
#include "effects/noise_removal.h"
#include "effects/vibrate.h"
#include "ui/dialog_test.h"
#include "ui/echo_dialog.h"
#include "ui/noise_removal_dialog.h"
#include "ui/vibrate_dialog.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::encodeSamples;

constexpr CommandWord echoCommand = command::echo;
constexpr CommandWord noiseRemovalCommand = command::noiseRemoval;
constexpr CommandWord vibrateCommand = command::vibrate;

// Shared ground for the tests of the three effect dialogs. The settings structures are global, so
// they carry over from one showing to the next within a test, which is what many of these tests
// examine.
class EffectDialogs : public testing::DialogTest {
protected:
    testing::HeadlessDialog& echoBox() { return platform.dialog(dialog::echo); }
    testing::HeadlessDialog& noiseBox() { return platform.dialog(dialog::noiseRemoval); }
    testing::HeadlessDialog& vibrateBox() { return platform.dialog(dialog::vibrate); }

    // A 16-bit mono document of these channel values.
    void open16(const std::string& name, const std::vector<int>& values,
                std::uint32_t rate = 11025) {
        openWav(name, 1, 16, rate, encodeSamples(true, values));
    }
    static Bytes values16(const std::vector<int>& values) { return encodeSamples(true, values); }

    // The user checking or clearing a check box: it changes, then says it was clicked.
    static void toggle(testing::HeadlessDialog& box, ControlId id, bool checked) {
        // The state changes before the click because the dialog reacts to the click by storing the
        // box's state; the other way round it would store the old one.
        box.setChecked(id, checked);
        box.click(id);
    }
};

// --- Layout -------------------------------------------------------------------------------

struct Box {
    // Edges in dialog units. Right and bottom are the start plus the size, so they lie just past
    // the control.
    int left, top, right, bottom;
};

Box boxOf(const ControlTemplate& control) {
    // A drop-down list takes its own height, about that of an edit box.
    const int height = control.height == 0 ? 12 : control.height;
    return {control.x, control.y, control.x + control.width, control.y + height};
}

// The strict comparisons let neighbours share an edge: a control that ends at 50 does not overlap
// one that starts at 50.
bool overlap(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Touching the outer edge still counts as inside.
bool inside(const Box& inner, const Box& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// At the default font a character takes about four dialog units; a check mark or a radio
// circle about twelve more.
int widthNeeded(const ControlTemplate& control) {
    // A label of ten characters needs 40 units and a check box with the same text 52. Other kinds
    // return 0, which any width satisfies; the OK, Cancel and Preview buttons have their exact
    // size checked in the test instead.
    const int text = 4 * static_cast<int>(control.text.size());
    switch (control.kind) {
        case ControlKind::checkBox:
        case ControlKind::radioButton:
            return text + 12;
        case ControlKind::label:
            return text;
        default:
            return 0;
    }
}

TEST(EffectDialogLayout, TextsFitAndNothingOverlaps) {
    for (const DialogTemplate* layout :
         {&echoDialogTemplate, &noiseRemovalDialogTemplate, &vibrateDialogTemplate}) {
        SCOPED_TRACE(layout->caption);
        // Control positions are relative to the dialog, so its own box starts at 0, 0.
        const Box dialogBox{0, 0, layout->width, layout->height};
        // These start as all zeros and are filled in when the loop meets the matching button. If a
        // button is absent, its zeros do not fit the row that the checks after the loop describe.
        Box ok{};
        Box cancel{};
        Box preview{};
        for (const ControlTemplate& control : layout->controls) {
            SCOPED_TRACE(std::string(control.text) + " " + std::to_string(control.id));
            EXPECT_TRUE(inside(boxOf(control), dialogBox));
            EXPECT_GE(control.width, widthNeeded(control));
            if (control.kind == ControlKind::edit) {
                EXPECT_EQ(control.height, 12);
            }
            if (control.id == okButton || control.id == cancelButton ||
                control.id == previewButton) {
                EXPECT_EQ(control.width, 50);
                EXPECT_EQ(control.height, 14);
                (control.id == okButton ? ok : control.id == cancelButton ? cancel : preview) =
                    boxOf(control);
            }
            for (const ControlTemplate& other : layout->controls) {
                // A control is told from itself by address, which works even where ids repeat.
                // Group boxes are left out because they are meant to surround other controls.
                if (&other == &control || control.kind == ControlKind::groupBox ||
                    other.kind == ControlKind::groupBox) {
                    continue;
                }
                EXPECT_FALSE(overlap(boxOf(control), boxOf(other))) << other.text;
            }
        }
        // OK and Cancel side by side in the bottom right corner, Preview on their row at the
        // left.
        EXPECT_EQ(ok.top, cancel.top);
        EXPECT_EQ(preview.top, ok.top);
        EXPECT_LT(preview.right, ok.left);
        EXPECT_LT(ok.right, cancel.left);
        // The right and bottom margins beside Cancel may be at most 10 units.
        EXPECT_LE(layout->width - cancel.right, 10);
        EXPECT_LE(layout->height - cancel.bottom, 10);
        for (const ControlTemplate& control : layout->controls) {
            if (control.id != okButton && control.id != cancelButton &&
                control.id != previewButton) {
                // Everything else has to end above the button row, or just touch it.
                EXPECT_LE(boxOf(control).bottom, ok.top) << control.text;
            }
            if (control.kind == ControlKind::radioButton) {
                // Radio buttons sit inside their frame.
                const auto frame = std::find_if(
                    layout->controls.begin(), layout->controls.end(),
                    [](const ControlTemplate& c) { return c.kind == ControlKind::groupBox; });
                // The iterator is dereferenced next, so a missing frame has to stop the test here.
                ASSERT_NE(frame, layout->controls.end());
                EXPECT_TRUE(inside(boxOf(control), boxOf(*frame)));
            }
        }
    }
}

// --- Sliders of the echo and vibrate dialogs ----------------------------------------------

// Both volume sliders step by an eighth of their range from where the dialog last put them,
// whatever step the slider took itself, and store the volume at once.
TEST_F(EffectDialogs, VolumeSlidersStepFromWhereTheDialogPutThem) {
    // Points at the global setting that the slider writes, so one loop can check both dialogs.
    struct Dialog {
        CommandWord command;
        DialogId id;
        float* volume;
    };
    // The vibrate dialog does not open without a document; the echo dialog does.
    open16("any.wav", {1, 2, 3});
    for (const Dialog& d : {Dialog{echoCommand, dialog::echo, &echoParams.repeatVolume},
                            Dialog{vibrateCommand, dialog::vibrate, &vibrateParams.volume}}) {
        SCOPED_TRACE(d.id);
        run(d.command);
        testing::HeadlessDialog& box = platform.dialog(d.id);
        // Both dialogs give their volume slider the same id.
        constexpr ControlId slider = 1050;
        EXPECT_EQ(box.controlRegistry[slider].sliderMinimum, 0);
        EXPECT_EQ(box.controlRegistry[slider].sliderMaximum, 16384);
        // An eighth of the range: 16384 / 8 = 2048.
        EXPECT_EQ(box.controlRegistry[slider].sliderTicks, 2048);
        // The middle of the range, which stands for a volume of 0.5.
        ASSERT_EQ(box.sliderPosition(slider), 8192);

        struct Step {
            SliderAction action;
            int position;
        };
        // Down raises the volume and up lowers it, and a line and a page step are equally large.
        // From 8192 the first step gives 8192 + 2048 = 10240. Steps past either end stay at 16384
        // or 0.
        const Step steps[] = {
            {SliderAction::pageDown, 10240}, {SliderAction::lineDown, 12288},
            {SliderAction::lineUp, 10240},   {SliderAction::bottom, 16384},
            {SliderAction::pageDown, 16384}, {SliderAction::top, 0},
            {SliderAction::lineUp, 0},       {SliderAction::pageUp, 0},
        };
        for (const Step& step : steps) {
            box.slide(slider, step.action);
            EXPECT_EQ(box.sliderPosition(slider), step.position);
            // Exact comparison works here: these whole numbers fit a float, and dividing by a
            // power of two loses nothing.
            EXPECT_EQ(*d.volume, static_cast<float>(step.position) / 16384.0f);
        }
        // A drag leaves the slider where the thumb was let go, and keys step on from there.
        box.dragSlider(slider, 5000);
        EXPECT_EQ(*d.volume, 5000.0f / 16384.0f);
        box.slide(slider, SliderAction::lineDown);
        // 5000 + 2048 = 7048: the step counts from the dropped position and is not rounded to a
        // multiple of the step.
        EXPECT_EQ(box.sliderPosition(slider), 7048);
        EXPECT_EQ(*d.volume, 7048.0f / 16384.0f);
        press(d.id, cancelButton);
    }
}

// --- Echo ---------------------------------------------------------------------------------

TEST_F(EffectDialogs, EchoShowsItsSettings) {
    run(echoCommand);  // needs no document
    EXPECT_TRUE(echoBox().shown);
    EXPECT_EQ(echoBox().text(echo_dialog::delayBox), "50");
    EXPECT_EQ(echoBox().sliderPosition(echo_dialog::volumeSlider), 8192);
    EXPECT_FALSE(echoBox().isChecked(echo_dialog::linearDecayBox));
    press(dialog::echo, cancelButton);

    // Changing the settings while the dialog is hidden shows that its controls are filled from
    // them at each showing.
    echoParams = {0.3f, 250, 1};
    run(echoCommand);
    EXPECT_EQ(echoBox().text(echo_dialog::delayBox), "250");
    EXPECT_EQ(echoBox().sliderPosition(echo_dialog::volumeSlider), 4915);  // 4915.2 truncated
    EXPECT_TRUE(echoBox().isChecked(echo_dialog::linearDecayBox));
}

TEST_F(EffectDialogs, EchoOkReadsTheTypedDelayWithItsCorrections) {
    struct Case {
        const char* typed;
        std::int32_t delayMs;
    };
    // The digits of the fifth text lie behind 15 zeros, so only zeros are read. The last text fits
    // within the 15 characters but exceeds 32 bits, so it ends at the largest value. That delay is
    // then also used on a 64-frame document, far shorter than the echo's distance.
    const Case cases[] = {
        {"120", 120},
        {"-20", 0},                                                // never negative
        {"12 ms", 12},                                             // the leading number
        {"  7", 7},
        {"000000000000000123", 0},                                 // only 15 characters count
        {"99999999999999", std::numeric_limits<std::int32_t>::max()},  // saturated
    };
    open16("long.wav", std::vector<int>(64, 1000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        run(echoCommand);
        echoBox().type(echo_dialog::delayBox, c.typed);
        press(dialog::echo, okButton);
        EXPECT_EQ(echoParams.delayMs, c.delayMs);
        EXPECT_FALSE(echoBox().shown);
        // Opening again shows the corrected number instead of the typed text: "12 ms" comes back
        // as "12".
        run(echoCommand);
        EXPECT_EQ(echoBox().text(echo_dialog::delayBox), std::to_string(c.delayMs));
        press(dialog::echo, cancelButton);
    }
}

// At 11025 Hz one millisecond is 11 frames.
TEST_F(EffectDialogs, EchoOkEchoesTheDocumentWithTheDialogsSettings) {
    struct Case {
        const char* typed;
        bool linear;
        std::vector<int> expected;  // frames 0, 11, 22, 33
    };
    // The volume is still 0.5. Geometric repeats halve each time: 500, 250, 125. Linear ones lose
    // 0.5 of the original each time, so the second is already silent. A fourth geometric repeat
    // would fall on frame 44, past the 40 frames.
    const Case cases[] = {
        {"1", false, {1000, 500, 250, 125}},
        {"1", true, {1000, 500, 0, 0}},
        {"-4", true, {1500, 0, 0, 0}},  // the delay becomes 0: each frame adds itself once
    };
    int opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.typed << (c.linear ? " linear" : " geometric"));
        std::vector<int> impulse(40, 0);
        impulse[0] = 1000;
        // The counter gives each case its own file and document, so no case starts from samples
        // already echoed.
        open16("impulse" + std::to_string(opened++) + ".wav", impulse);
        run(echoCommand);
        echoBox().type(echo_dialog::delayBox, c.typed);
        // The check box setting survives from the case before, so it is set each time, even to
        // false.
        toggle(echoBox(), echo_dialog::linearDecayBox, c.linear);
        platform.delivered.clear();
        press(dialog::echo, okButton);

        std::vector<int> expected(40, 0);
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            // Repeats stand 11 frames apart, as 11025 * 1 / 1000 is 11.025, cut to 11. With delay
            // 0 only frame 0 differs from zero.
            expected[11 * i] = c.expected[i];
        }
        EXPECT_EQ(samplesOf(current()), values16(expected));
        EXPECT_TRUE(current().modified);
        EXPECT_EQ(refreshesDelivered(), 1);
    }
}

TEST_F(EffectDialogs, EchoCancelKeepsTheSliderAndTheCheckBoxButNotTheDelay) {
    open16("tone.wav", {1000, 0, 0, 0, 0, 0, 0, 0});
    const Bytes before = samplesOf(current());
    run(echoCommand);
    echoBox().slide(echo_dialog::volumeSlider, SliderAction::pageUp);
    toggle(echoBox(), echo_dialog::linearDecayBox, true);
    echoBox().type(echo_dialog::delayBox, "300");
    press(dialog::echo, cancelButton);

    // One step up from the middle: 8192 - 2048 = 6144, and 6144 / 16384 = 0.375. The slider and
    // check box write to the settings at once, so Cancel has nothing to take back; the delay is
    // read only by OK.
    EXPECT_EQ(echoParams.repeatVolume, 0.375f);
    EXPECT_EQ(echoParams.linearDecay, 1);
    EXPECT_EQ(echoParams.delayMs, 50);
    EXPECT_EQ(samplesOf(current()), before);
    EXPECT_FALSE(current().modified);

    run(echoCommand);
    EXPECT_EQ(echoBox().text(echo_dialog::delayBox), "50");
    EXPECT_EQ(echoBox().sliderPosition(echo_dialog::volumeSlider), 6144);
    EXPECT_TRUE(echoBox().isChecked(echo_dialog::linearDecayBox));
    toggle(echoBox(), echo_dialog::linearDecayBox, false);
    // Clearing the box is stored without any button being pressed.
    EXPECT_EQ(echoParams.linearDecay, 0);
}

// --- Noise removal ------------------------------------------------------------------------

using noise_removal_dialog::thresholdBox;

// The example channel with T = 256: frames 3 to 6 are one quiet stretch.
const std::vector<int> noisy{1000, 800, 600, 100, 50, -30, 20, 700, 900, 1000};

// Replaces the values from frame 3 on and keeps the loud frames around them. The stretch may hold
// at most seven values, or the copy would run past the ten frames.
std::vector<int> withStretch(const std::vector<int>& stretch) {
    std::vector<int> values = noisy;
    std::copy(stretch.begin(), stretch.end(), values.begin() + 3);
    return values;
}

TEST_F(EffectDialogs, NoiseThresholdIsOfferedAfreshAtEachShowing) {
    open16("wide.wav", noisy);                          // document 0, 16-bit
    openWav("narrow.wav", 1, 8, 11025, Bytes(8, 0x80));  // document 1, 8-bit, current
    run(noiseRemovalCommand);
    // The offered threshold depends on the sample width: 1 for 8-bit and 256 for 16-bit, the same
    // level in both, since one 8-bit step covers 256 steps of 16-bit.
    EXPECT_EQ(noiseBox().text(thresholdBox), "1");
    // Showing the dialog already stores the offered value, before OK is pressed.
    EXPECT_EQ(noiseRemovalParams.threshold, 1);
    noiseBox().type(thresholdBox, "40");
    press(dialog::noiseRemoval, okButton);
    EXPECT_EQ(noiseRemovalParams.threshold, 40);

    // Whatever was typed before, each showing starts from the current document's width.
    run(noiseRemovalCommand);
    EXPECT_EQ(noiseBox().text(thresholdBox), "1");
    EXPECT_EQ(noiseRemovalParams.threshold, 1);
    press(dialog::noiseRemoval, cancelButton);

    // Document commands count up from firstDocument, so adding 0 makes document 0 current.
    run(command::firstDocument + 0);
    run(noiseRemovalCommand);
    EXPECT_EQ(noiseBox().text(thresholdBox), "256");
    noiseBox().type(thresholdBox, "7");
    press(dialog::noiseRemoval, cancelButton);
    EXPECT_EQ(noiseRemovalParams.threshold, 256);  // the typed text needs OK
    run(noiseRemovalCommand);
    EXPECT_EQ(noiseBox().text(thresholdBox), "256");
}

TEST_F(EffectDialogs, NoiseRemovalOkRebuildsTheQuietStretchWithTheChosenTransition) {
    struct Case {
        ControlId button;
        std::int8_t transition;
        std::vector<int> stretch;
    };
    // All four quiet frames lie under the offered threshold of 256, and the loud ones on both
    // sides stay as they are. Without a transition the stretch becomes plain silence; the other
    // two lead down from 600 and up again to 700.
    const Case cases[] = {
        {1038, parabolicTransition, {400, 133, 0, 400}},
        {1039, linearTransition, {400, 166, 200, 500}},
        {1040, noTransition, {0, 0, 0, 0}},
    };
    int opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        open16("noisy" + std::to_string(opened++) + ".wav", noisy);
        run(noiseRemovalCommand);
        noiseBox().click(c.button);
        // A radio button stores its choice at the click, ahead of OK.
        EXPECT_EQ(noiseRemovalParams.transition, c.transition);
        press(dialog::noiseRemoval, okButton);
        EXPECT_EQ(samplesOf(current()), values16(withStretch(c.stretch)));
    }
}

TEST_F(EffectDialogs, NoiseRemovalOkReadsTheTypedThresholdWithItsCorrections) {
    struct Case {
        const char* typed;
        std::int32_t threshold;
        bool changes;
    };
    // A negative threshold becomes 0, and the samples hold no zero, so nothing changes. In the
    // last text the 1000 stands behind 15 zeros and is never read. With 300, the frames 100, 50,
    // -30 and 20 are quiet and get rebuilt.
    const Case cases[] = {
        {"-3", 0, false},  // only frames of exactly 0 are quiet: there are none
        {"300 or so", 300, true},
        {"0000000000000001000", 0, false},  // only 15 characters count
    };
    int opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        open16("noisy" + std::to_string(opened++) + ".wav", noisy);
        run(noiseRemovalCommand);
        noiseBox().type(thresholdBox, c.typed);
        press(dialog::noiseRemoval, okButton);
        EXPECT_EQ(noiseRemovalParams.threshold, c.threshold);
        // Compares only whether the samples changed; the exact results belong to the test of the
        // transitions.
        EXPECT_EQ(samplesOf(current()) != values16(noisy), c.changes);
    }
}

TEST_F(EffectDialogs, NoiseRemovalCancelKeepsTheTransition) {
    open16("noisy.wav", noisy);
    run(noiseRemovalCommand);
    // The parabolic transition is the one chosen at the start.
    EXPECT_TRUE(noiseBox().isChecked(1038));
    noiseBox().click(1040);
    press(dialog::noiseRemoval, cancelButton);
    // The click had already stored the transition, so Cancel leaves it while the samples stay
    // untouched.
    EXPECT_EQ(noiseRemovalParams.transition, noTransition);
    EXPECT_EQ(samplesOf(current()), values16(noisy));

    run(noiseRemovalCommand);
    EXPECT_FALSE(noiseBox().isChecked(1038));
    EXPECT_FALSE(noiseBox().isChecked(1039));
    // Together with the two checks above, this shows that exactly one of the three buttons is
    // marked on reopening.
    EXPECT_TRUE(noiseBox().isChecked(1040));
}

TEST_F(EffectDialogs, NoiseRemovalOkWithoutADocumentDoesNothing) {
    run(noiseRemovalCommand);
    ASSERT_TRUE(noiseBox().shown);
    // With no document open, OK still closes the dialog, and it neither reports an error nor
    // creates a document.
    press(dialog::noiseRemoval, okButton);
    EXPECT_FALSE(noiseBox().shown);
    EXPECT_EQ(documentTable.documentCount, 0);
    EXPECT_TRUE(platform.messages.empty());
}

// --- Vibrate ------------------------------------------------------------------------------

using vibrate_dialog::frequencyBox;
using vibrate_dialog::sourceList;
using vibrate_dialog::volumeSlider;

// The burst example: a peak, a trough and a peak two frames apart, vibrated at full volume
// with three frames of 16384 at a period of two frames.
const std::vector<int> wave{5, 10, 20, 10, 0, -10, -20, -10, 0, 10, 20, 10};
const std::vector<int> burst{16384, 16384, 16384};
// Each peak or trough starts a burst scaled by its own value: 16384 is half of full scale, and
// half of 20 is 10. Frames 2 to 4 gain 10, frames 6 to 8 lose 10, and frames 10 and 11 gain 10
// before the samples end and cut the third burst short.
const std::vector<int> waveAfterBurst{5, 10, 30, 20, 10, -10, -30, -20, -10, 10, 30, 20};

TEST_F(EffectDialogs, VibrateListsTheOpenDocumentsAfreshAtEachShowing) {
    run(vibrateCommand);
    EXPECT_FALSE(vibrateBox().shown);  // nothing to vibrate with

    open16("a.wav", wave);
    open16("b.wav", wave);
    run(vibrateCommand);
    using Names = std::vector<std::string>;
    EXPECT_EQ(vibrateBox().controlRegistry[sourceList].items, (Names{"a.wav", "b.wav"}));
    EXPECT_EQ(vibrateBox().currentItem(sourceList), 1);  // the current document
    EXPECT_EQ(vibrateBox().text(frequencyBox), "20.00");
    vibrateBox().choose(sourceList, 1);
    press(dialog::vibrate, cancelButton);

    open16("c.wav", wave);
    run(vibrateCommand);
    EXPECT_EQ(vibrateBox().controlRegistry[sourceList].items,
              (Names{"a.wav", "b.wav", "c.wav"}));
    EXPECT_EQ(vibrateBox().currentItem(sourceList), 2);  // the earlier choice is gone
    press(dialog::vibrate, cancelButton);

    // Closing the first document moves the last one into its slot, and so in the list.
    run(command::firstDocument + 0);
    run(command::close);
    run(vibrateCommand);
    EXPECT_EQ(vibrateBox().controlRegistry[sourceList].items, (Names{"c.wav", "b.wav"}));
}

TEST_F(EffectDialogs, VibrateOkMixesInTheChosenDocument) {
    open16("burst.wav", burst);  // document 0
    open16("wave.wav", wave);    // document 1, current
    run(vibrateCommand);
    vibrateBox().choose(sourceList, 0);
    // The bottom of the slider is 16384, a volume of 1.0, so the bursts are mixed in unreduced.
    vibrateBox().slide(volumeSlider, SliderAction::bottom);
    // 11025 / 5512.5 gives a period of two frames.
    vibrateBox().type(frequencyBox, "5512.5");
    press(dialog::vibrate, okButton);

    EXPECT_EQ(vibrateParams, (VibrateParams{1.0f, 0, 5512.5f}));
    EXPECT_EQ(samplesOf(current()), values16(waveAfterBurst));
    // The source is only read; its own samples must not change.
    EXPECT_EQ(samplesOf(document(0)), values16(burst));

    run(vibrateCommand);
    // The frequency is shown with two decimals, whatever was typed.
    EXPECT_EQ(vibrateBox().text(frequencyBox), "5512.50");
    EXPECT_EQ(vibrateBox().sliderPosition(volumeSlider), 16384);
}

// With nothing chosen the current document vibrates with itself, not with the document
// chosen last time or with document 0.
TEST_F(EffectDialogs, VibrateOkWithoutAChoiceUsesTheCurrentDocument) {
    open16("silence.wav", std::vector<int>(12, 0));  // document 0: bursts of it add nothing
    open16("wave.wav", wave);                         // document 1, current
    run(vibrateCommand);
    vibrateBox().type(frequencyBox, "5512.5");
    press(dialog::vibrate, okButton);
    // The list shows the current document as selected although the user chose nothing, and OK
    // stores that index.
    EXPECT_EQ(vibrateParams.sourceDocument, 1);
    // Document 0 is silent, so using it as the source would leave the wave as it was and fail this
    // check.
    EXPECT_NE(samplesOf(current()), values16(wave));
}

TEST_F(EffectDialogs, VibrateOkReadsTheTypedFrequencyWithItsCorrections) {
    struct Case {
        const char* typed;
        float frequency;
    };
    // Text without a usable number above 0 gives 1. Cut to 15 characters, the long fraction is all
    // zeros and counts as 0. A number too large for a float ends at the largest finite value, not
    // at infinity.
    const Case cases[] = {
        {"440", 440.0f},
        {"12.5 Hz", 12.5f},
        {"0", 1.0f},  // a frequency must be above 0
        {"-7", 1.0f},
        {"", 1.0f},
        {"0.0000000000000001", 1.0f},  // only 15 characters count: 0
        {"1e999", std::numeric_limits<float>::max()},
    };
    open16("wave.wav", wave);
    // Every case vibrates the same document again, so the samples keep changing and only the
    // stored frequency is compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        run(vibrateCommand);
        vibrateBox().type(frequencyBox, c.typed);
        press(dialog::vibrate, okButton);
        EXPECT_EQ(vibrateParams.frequency, c.frequency);
    }
}

TEST_F(EffectDialogs, VibrateCancelKeepsTheVolumeOnly) {
    open16("a.wav", wave);
    open16("b.wav", wave);
    run(vibrateCommand);
    vibrateBox().slide(volumeSlider, SliderAction::pageUp);
    vibrateBox().choose(sourceList, 1);
    vibrateBox().type(frequencyBox, "99");
    press(dialog::vibrate, cancelButton);

    // The slider stored 6144 / 16384 = 0.375 at once. The source stays 0 although entry 1 was
    // chosen, and the frequency stays 20, because both are read only by OK.
    EXPECT_EQ(vibrateParams, (VibrateParams{0.375f, 0, 20.0f}));
    EXPECT_EQ(samplesOf(current()), values16(wave));
    run(vibrateCommand);
    EXPECT_EQ(vibrateBox().sliderPosition(volumeSlider), 6144);
    EXPECT_EQ(vibrateBox().text(frequencyBox), "20.00");
    // The list returns to the current document; the choice made before Cancel is not remembered.
    EXPECT_EQ(vibrateBox().currentItem(sourceList), documentTable.currentIndex);
}

}  // namespace
}  // namespace tessarune
