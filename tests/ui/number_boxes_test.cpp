// The effect dialogs' number boxes: OK with a box that holds no number at all is refused,
// and a text that begins with a number is read as before.
#include "ui/number_boxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/volume_params.h"
#include "ui/baseline_dialog.h"
#include "ui/change_frequency_dialog.h"
#include "ui/dialog_test.h"
#include "ui/echo_dialog.h"
#include "ui/filter_dialog.h"
#include "ui/insert_silence_dialog.h"
#include "ui/modulate_dialog.h"
#include "ui/noise_removal_dialog.h"
#include "ui/vibrate_dialog.h"
#include "ui/volume_dialog.h"

namespace tessarune {
namespace {

using testing::samples16;
using testing::warning;

// A box that OK reads, and how its dialog is shown with the box in use.
struct NumberBox {
    const char* name;
    CommandWord command;  // 0: the dialog has no command and is shown directly
    DialogId dialog;
    ControlId box;
    ControlId modeButton;  // clicked first to choose the mode that reads the box; 0: none
    const char* caption;
    const char* numberText;  // begins with a number: accepted
    bool emptyIsNone = false;  // an empty box is no value, which OK takes
};

constexpr NumberBox numberBoxes[] = {
    {"volume factor", command::volume, dialog::volume, volume_dialog::factorBox, 0,
     "Adjust Sample Volume", "0.5x"},
    {"exact baseline", command::adjustVolumeBaseline, dialog::volumeBaseline,
     baseline_dialog::valueBox, baseline_dialog::exactValue, "Adjust Volume Baseline", "5x"},
    {"echo delay", command::echo, dialog::echo, echo_dialog::delayBox, 0, "Create Echo Effect",
     "5x"},
    {"noise threshold", command::noiseRemoval, dialog::noiseRemoval,
     noise_removal_dialog::thresholdBox, 0, "Noise Removal", "5x"},
    {"vibrate frequency", command::vibrate, dialog::vibrate, vibrate_dialog::frequencyBox, 0,
     "Vibrate Sample", "0.5x"},
    {"target rate", command::changeFrequency, dialog::changeFrequency,
     change_frequency_dialog::rateBox, 0, "Change Sample Frequency", "8000.5x"},
    {"percent", command::changeFrequency, dialog::changeFrequency,
     change_frequency_dialog::percentBox, 0, "Change Sample Frequency", "50.5x"},
    {"typed silence", command::insertSilence, dialog::insertSilence,
     insert_silence_dialog::lengthBox, insert_silence_dialog::typedLengthButton, "Insert Silence",
     "5x"},
    {"tremolo depth", command::modulate, dialog::modulate, modulate_dialog::depthBox,
     modulate_dialog::tremoloButton, "Modulate Sound", "50x"},
    {"upper filter bound", command::filter, dialog::filter, filter_dialog::maxBox, 0,
     "Filter Sample", "5000.5x", true},
    {"lower filter bound", command::filter, dialog::filter, filter_dialog::minBox, 0,
     "Filter Sample", "50.5x", true},
};

class NumberBoxes : public testing::DialogTest {
  protected:
    void show(const NumberBox& row) {
        if (row.command != 0) {
            run(row.command);
        } else {
            showDialog(row.dialog);
            platform.pump();
        }
        if (row.modeButton != 0) {
            platform.dialog(row.dialog).click(row.modeButton);
        }
    }
};

TEST_F(NumberBoxes, OkWithABoxHoldingNoNumberAsksForOneAndChangesNothing) {
    const std::vector<std::int16_t> sound{1000, -2000, 2000, 300, -300, 50};
    for (const NumberBox& row : numberBoxes) {
        for (const char* typed : {"abc", ""}) {
            if (row.emptyIsNone && *typed == '\0') {
                continue;
            }
            SCOPED_TRACE(std::string(row.name) + ", typed \"" + typed + "\"");
            resetProgramState();
            resetDialogSettings();
            platform.messages.clear();
            // 22050 Hz, where the filter's default max of 7000 Hz lies below half the rate.
            openWav("sound.wav", 1, 16, 22050, samples16(sound));
            selectFrames(1, 3);
            show(row);
            testing::HeadlessDialog& box = platform.dialog(row.dialog);
            box.type(row.box, typed);
            press(row.dialog, okButton);

            EXPECT_EQ(platform.messages,
                      std::vector{warning("Please type a number.", row.caption)});
            EXPECT_TRUE(box.shown);
            EXPECT_FALSE(platform.windowEnabled);
            EXPECT_EQ(box.focus, row.box);
            EXPECT_EQ(samplesOf(current()), samples16(sound));
            EXPECT_FALSE(current().modified);

            // A text that begins with a number is taken.
            platform.messages.clear();
            box.type(row.box, row.numberText);
            press(row.dialog, okButton);
            EXPECT_FALSE(box.shown);
            EXPECT_TRUE(platform.messages.empty());
            EXPECT_TRUE(current().modified);
        }
    }
}

TEST_F(NumberBoxes, ATextThatBeginsWithANumberIsReadAsThatNumber) {
    openWav("sound.wav", 1, 16, 11025, samples16({1000, -2000, 2000, 300}));
    selectFrames(1, 2);
    run(command::volume);
    platform.dialog(dialog::volume).type(volume_dialog::factorBox, "0.5x");
    press(dialog::volume, okButton);
    EXPECT_EQ(volumeParams.factor, 0.5f);
    EXPECT_EQ(samplesOf(current()), samples16({1000, -1000, 1000, 300}));
}

// The automatic baseline does not use the typed value, so it may be anything.
TEST_F(NumberBoxes, TheAutomaticBaselineDoesNotAskForAValue) {
    openWav("sound.wav", 1, 16, 11025, samples16({1000, -2000, 2000, 300}));
    run(command::adjustVolumeBaseline);
    testing::HeadlessDialog& box = platform.dialog(dialog::volumeBaseline);
    box.type(baseline_dialog::valueBox, "abc");
    box.click(baseline_dialog::automatic);
    press(dialog::volumeBaseline, okButton);
    EXPECT_FALSE(box.shown);
    EXPECT_TRUE(platform.messages.empty());
}

}  // namespace
}  // namespace tessarune
