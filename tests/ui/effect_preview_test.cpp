// The effect dialogs' Preview button: what plays is the start of what OK makes, and the
// document stays as it was until OK.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "document/command_ids.h"
#include "document/dialog_windows.h"
#include "editing/undo_journal.h"
#include "playback/playback_state.h"
#include "playback/streaming_playback.h"
#include "ui/dialog_test.h"
#include "ui/baseline_dialog.h"
#include "ui/change_frequency_dialog.h"
#include "ui/echo_dialog.h"
#include "ui/noise_removal_dialog.h"
#include "ui/vibrate_dialog.h"
#include "ui/volume_dialog.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::HeadlessDialog;

constexpr std::uint32_t rate = 44100;  // the device's own layout: the ring holds the frames
// Two channels of 16 bits; this factor turns frame numbers into byte offsets.
constexpr std::int32_t frameBytes = 4;
constexpr std::int32_t documentFrames = 8 * rate;
// The longest a preview plays: 5 s, which is 220500 frames or 882000 bytes. The document lasts 8
// s, so a preview of the whole of it has to be cut.
constexpr std::int32_t previewFrames = 5 * rate;

// A tone with short quiet stretches every half second, none of them at the preview's end, so
// that Noise Removal has something to remove; from 6 s on it stands off zero, so that a
// baseline found from the first seconds alone is not the whole selection's.
Bytes toneWithGaps() {
    std::vector<std::int16_t> values;
    values.reserve(std::size_t{documentFrames} * 2);
    for (std::int32_t i = 0; i < documentFrames; ++i) {
        // Quiet for 4410 frames (0.1 s) in each 22050, first at frames 11025 to 15434. Frame
        // 220500, where a preview from the start is cut, gives (220500 + 11025) % 22050 = 11025
        // and is loud; so is frame 264600, the cut for a selection that begins at 1 s.
        const bool quiet = (i + 11'025) % 22'050 < 4'410;
        const double t = static_cast<double>(i) / rate;
        const double offset = i < 6 * static_cast<std::int32_t>(rate) ? 0.0 : 3000.0;
        const auto loud =
            static_cast<std::int16_t>(std::lround(offset + 9000.0 * std::sin(2 * M_PI * 440 * t)));
        // The left channel runs through -1, 0 and 1 while quiet. When loud, the right one is
        // scaled and shifted against it, so swapped channels would show.
        const auto left = quiet ? static_cast<std::int16_t>(i % 3 - 1) : loud;
        values.push_back(left);
        values.push_back(static_cast<std::int16_t>(quiet ? 0 : loud / 3 + 100));
    }
    return testing::samples16(values);
}

// One dialog, the selection it works on and the settings to type. The settings are a plain
// function pointer, so the lambdas in the table cannot capture anything and work through the box
// they are given.
struct PreviewCase {
    const char* name;
    CommandWord command;
    DialogId dialog;
    std::int32_t firstFrame;  // of the selection
    std::int32_t frames;      // 0: nothing selected
    void (*settings)(HeadlessDialog& box);
};

// googletest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const PreviewCase& c, std::ostream* out) { *out << c.name; }

// The selections lie on both sides of the 5 s limit. A fade over 1 s must preview 1 s and then
// silence; one over 7 s plays its first 5 s at the levels of the full 7 s fade. At 33075 Hz the 6
// s selected grow to 6 * 44100 / 33075 = 8 s and are cut as well.
const PreviewCase previewCases[] = {
    {"Volume", command::volume, dialog::volume, 0, 0,
     [](HeadlessDialog& box) { box.type(volume_dialog::factorBox, "2.5"); }},
    {"FadeOfALongSelection", command::fade, dialog::fade, rate, 7 * rate, [](HeadlessDialog&) {}},
    {"FadeOfAShortSelection", command::fade, dialog::fade, rate, rate, [](HeadlessDialog&) {}},
    {"Echo", command::echo, dialog::echo, rate, 6 * rate,
     [](HeadlessDialog& box) { box.type(echo_dialog::delayBox, "120"); }},
    {"TypedBaseline", command::adjustVolumeBaseline, dialog::volumeBaseline, 0, 0,
     [](HeadlessDialog& box) {
         box.click(baseline_dialog::exactValue);
         box.type(baseline_dialog::valueBox, "300");
     }},
    // The baseline is found from the whole selection, not from the seconds played.
    {"FoundBaseline", command::adjustVolumeBaseline, dialog::volumeBaseline, rate, 7 * rate,
     [](HeadlessDialog& box) { box.click(baseline_dialog::automatic); }},
    {"NoiseRemoval", command::noiseRemoval, dialog::noiseRemoval, 0, 0,
     [](HeadlessDialog& box) { box.type(noise_removal_dialog::thresholdBox, "256"); }},
    {"Vibrate", command::vibrate, dialog::vibrate, 0, 0,
     [](HeadlessDialog& box) { box.type(vibrate_dialog::frequencyBox, "30"); }},
    {"SlowerFrequency", command::changeFrequency, dialog::changeFrequency, rate, 6 * rate,
     [](HeadlessDialog& box) { box.type(change_frequency_dialog::rateBox, "33075"); }},
    // Twice as fast, the 7 s selected last 3.5 s.
    {"FasterFrequency", command::changeFrequency, dialog::changeFrequency, rate, 7 * rate,
     [](HeadlessDialog& box) { box.type(change_frequency_dialog::rateBox, "88200"); }},
};

class EffectPreview : public testing::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // A failure here leaves SetUp early, and googletest then skips the test body instead of
        // running it without a device.
        ASSERT_TRUE(startDevice());
        openWav("tone.wav", 2, 16, rate, toneWithGaps());
    }

    testing::VirtualSoundDevice& device() { return platform.sound; }

    // The frames the ring holds before the silence after them.
    Bytes playedFrames(std::size_t bytes) const {
        const std::vector<std::uint8_t>& ring = platform.sound.ring;
        return Bytes(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(bytes));
    }

    // Zero bytes are silence in 16-bit samples. With from at or past the ring's end the result is
    // true, as nothing is left to check.
    static bool silentFrom(const std::vector<std::uint8_t>& ring, std::size_t from) {
        for (std::size_t i = from; i < ring.size(); ++i) {
            if (ring[i] != 0) {
                return false;
            }
        }
        return true;
    }
};

class EffectPreviewOfEachDialog : public EffectPreview,
                                  public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(EffectPreviewOfEachDialog, PlaysTheStartOfWhatOkMakesAndLeavesTheDocumentAlone) {
    const PreviewCase& c = GetParam();
    selectFrames(c.firstFrame, c.frames);
    const Bytes before = samplesOf(current());
    const std::uint64_t revision = current().revision;
    run(c.command);
    HeadlessDialog& box = platform.dialog(c.dialog);
    c.settings(box);
    press(c.dialog, previewButton);

    ASSERT_TRUE(device().playing);
    EXPECT_TRUE(playsSamples());
    EXPECT_EQ(samplesOf(current()), before);
    EXPECT_FALSE(current().modified);
    EXPECT_EQ(current().revision, revision);
    EXPECT_EQ(undoJournal.entryCount, 0);
    EXPECT_EQ(current().selStart, c.firstFrame * frameBytes);
    EXPECT_EQ(current().selLength, c.frames * frameBytes);
    EXPECT_TRUE(platform.isShown(c.dialog));
    // A copy taken while the preview still plays: OK ends it, and the comparison needs the ring as
    // the preview filled it.
    const std::vector<std::uint8_t> ring = device().ring;

    press(c.dialog, okButton);
    EXPECT_FALSE(device().playing) << "OK ends the preview";
    // Stops here if OK changed nothing, since the comparison below would then only match the
    // preview with untouched samples.
    ASSERT_TRUE(current().modified);
    const Bytes after = samplesOf(current());
    const std::size_t start = std::size_t(c.firstFrame) * frameBytes;
    // The bytes the effect's result covers: the whole document when nothing was selected, else the
    // selection plus what the document grew or shrank by. FasterFrequency gives 793800 - 1411200 +
    // 1234800 = 617400 bytes, or 3.5 s. The first difference wraps below zero in size_t, and
    // adding the selection wraps it back.
    const std::size_t changed = c.frames == 0 ? after.size() : after.size() - before.size() +
                                                                   std::size_t(c.frames) * frameBytes;
    const std::size_t played = std::min<std::size_t>(changed, std::size_t{previewFrames} * frameBytes);
    const Bytes expected(after.begin() + static_cast<std::ptrdiff_t>(start),
                         after.begin() + static_cast<std::ptrdiff_t>(start + played));
    EXPECT_TRUE(Bytes(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(played)) == expected)
        << "the preview's frames differ from the effect's";
    EXPECT_TRUE(silentFrom(ring, played)) << "the preview ends after " << played << " bytes";
}

// The names in the table become part of the test names, so they must be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(, EffectPreviewOfEachDialog, ::testing::ValuesIn(previewCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectPreview, ASecondPressPlaysTheNewSettings) {
    run(command::volume);
    HeadlessDialog& box = platform.dialog(dialog::volume);
    box.type(volume_dialog::factorBox, "2");
    press(dialog::volume, previewButton);
    const Bytes louder = playedFrames(std::size_t{previewFrames} * frameBytes);
    box.type(volume_dialog::factorBox, "0.5");
    // Nothing stops the first preview in between, so this press has to replace one that is still
    // playing.
    press(dialog::volume, previewButton);
    const Bytes softer = playedFrames(std::size_t{previewFrames} * frameBytes);
    EXPECT_NE(louder, softer);
    EXPECT_TRUE(device().playing);
    EXPECT_EQ(device().cursor, 0) << "the new preview plays from its start";

    press(dialog::volume, okButton);
    const Bytes after = samplesOf(current());
    // The factor 0.5 applies to the document's own samples; applied on top of the louder preview
    // it would give the original level again.
    EXPECT_TRUE(softer == Bytes(after.begin(), after.begin() + softer.size()));
}

TEST_F(EffectPreview, CancelStopsItAndKeepsTheTypedSettingsUnstored) {
    run(command::echo);
    HeadlessDialog& box = platform.dialog(dialog::echo);
    const std::string delay = box.text(echo_dialog::delayBox);
    box.type(echo_dialog::delayBox, "77");
    press(dialog::echo, previewButton);
    ASSERT_TRUE(device().playing);
    press(dialog::echo, cancelButton);
    EXPECT_FALSE(device().playing);
    EXPECT_EQ(playbackState.playMode, PlayMode::stopped);
    EXPECT_FALSE(platform.isShown(dialog::echo));
    EXPECT_FALSE(current().modified);
    run(command::echo);
    EXPECT_EQ(box.text(echo_dialog::delayBox), delay) << "only OK stores the delay";
}

TEST_F(EffectPreview, EndsByItselfWithoutAPlayCursorInTheView) {
    run(command::fade);
    press(dialog::fade, previewButton);
    // The cap of 1000 rounds makes a preview that never ends fail the check below instead of
    // hanging the run.
    for (int i = 0; i < 1000 && playbackState.playMode == PlayMode::playing; ++i) {
        device().advance(17'640);
        playbackTimerTick();
        // A negative frame number means there is no place in the document at which the view could
        // draw a cursor.
        EXPECT_LT(framePlaying(), 0);
    }
    EXPECT_EQ(playbackState.playMode, PlayMode::stopped);
    EXPECT_FALSE(playsSamples());
    EXPECT_TRUE(platform.isShown(dialog::fade)) << "the dialog stays open";
}

}  // namespace
}  // namespace tessarune
