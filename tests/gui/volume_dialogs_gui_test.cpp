// The volume, fade and volume baseline dialogs on the real widgets: opened from the Effects
// menu, changed with keys and clicks, closed with Enter or Esc.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <QSlider>

#include "editor_fixture.h"
#include "effects/volume_baseline.h"
#include "effects/volume_params.h"
#include "ui/baseline_dialog.h"
#include "ui/fade_dialog.h"
#include "ui/volume_dialog.h"

namespace tessarune {
namespace {

using testing::settle;

// Opens the dialogs that change a sound's level from the Effects menu, works their controls by key
// and mouse, and compares the resulting samples with values worked out by hand. The tests start
// from the fixture's ramp, whose frame i holds 16 * i, so a scaled, faded or shifted result can be
// predicted for a chosen frame. Besides the samples they check the modified flag, and in places
// the parameter structures that the dialogs write to.
class VolumeDialogsGui : public testing::EditorFixture {
protected:
    template <typename Widget>
    Widget* dialogControl(DialogId dialog, ControlId id) {
        return qobject_cast<Widget*>(dialogWindow(dialog).childControls().widget(id));
    }
    // Frame i of the current 16-bit mono document.
    static int sampleAt(int i) {
        // Two bytes a frame, low byte first. The cast to 16 bits restores the sign: F0 FF joins to
        // 0xFFF0, or 65520, and becomes -16.
        const std::uint8_t* bytes = current().samples.data() + 2 * i;
        return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
    }
    // Replaces a line edit's text as the user would: select all, type.
    static void retype(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        // With the old text selected the first typed character replaces it; otherwise the new text
        // would be added to the old.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
};

TEST_F(VolumeDialogsGui, ATypedFactorAndEnterScaleTheWholeDocument) {
    openRamp();  // frame i is 16 * i
    chooseMenuItem("Effects", "Volume...");
    qt::TemplateDialog& dialog = dialogWindow(dialog::volume);
    ASSERT_TRUE(dialog.isVisible());
    auto* factor = dialogControl<QLineEdit>(dialog::volume, volume_dialog::factorBox);
    auto* slider = dialogControl<QSlider>(dialog::volume, volume_dialog::volumeSlider);
    ASSERT_NE(factor, nullptr);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(factor->text(), "1.00000");
    // Slider position 8192 stands for factor 1 here, while in the fade dialog a volume of 1 is at
    // 16384.
    EXPECT_EQ(slider->value(), 8192);

    retype(factor, "0.5");
    QTest::keyClick(factor, Qt::Key_Return);
    settle();

    EXPECT_FALSE(dialog.isVisible());
    for (const int i : {0, 1, 999, 1999}) {
        // Half of 16 * i is a whole number, so no rounding enters and the match can be exact:
        // frame 999 goes from 15984 to 7992.
        EXPECT_EQ(sampleAt(i), 8 * i) << "frame " << i;
    }
    EXPECT_TRUE(current().modified);
}

TEST_F(VolumeDialogsGui, PreviewPlaysWithTheDialogOpenAndCancelStopsIt) {
    openRamp();
    chooseMenuItem("Effects", "Volume...");
    qt::TemplateDialog& dialog = dialogWindow(dialog::volume);
    auto* factor = dialogControl<QLineEdit>(dialog::volume, volume_dialog::factorBox);
    auto* preview = dialogControl<QPushButton>(dialog::volume, previewButton);
    auto* ok = dialogControl<QPushButton>(dialog::volume, okButton);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->text(), "Preview");
    EXPECT_TRUE(preview->isVisible());
    EXPECT_FALSE(preview->geometry().intersects(ok->geometry()));

    retype(factor, "0.5");
    QTest::mouseClick(preview, Qt::LeftButton);
    settle();

    EXPECT_TRUE(sound.playing);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(window().menuBar()->isEnabled()) << "the window waits for the dialog, as before";
    // The preview is heard at the typed factor's dialog setting, but the document keeps its
    // samples: frame 999 is still 15984, not 7992, and the document does not count as modified.
    EXPECT_EQ(sampleAt(999), 16 * 999);
    EXPECT_FALSE(current().modified);

    QTest::mouseClick(dialogControl<QPushButton>(dialog::volume, cancelButton), Qt::LeftButton);
    settle();
    EXPECT_FALSE(sound.playing);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(current().modified);
}

TEST_F(VolumeDialogsGui, AFactorThatIsNoNumberIsAskedForWithTheFocusBackInTheBox) {
    openRamp();
    chooseMenuItem("Effects", "Volume...");
    qt::TemplateDialog& dialog = dialogWindow(dialog::volume);
    auto* factor = dialogControl<QLineEdit>(dialog::volume, volume_dialog::factorBox);
    ASSERT_NE(factor, nullptr);

    retype(factor, "abc");
    QString asked;
    // The answer has to be arranged before the click, because the click itself brings up the
    // message.
    testing::answerNextMessage(QMessageBox::Ok, &asked);
    QTest::mouseClick(dialogControl<QPushButton>(dialog::volume, okButton), Qt::LeftButton);
    settle();

    EXPECT_EQ(asked.toStdString(), "Please type a number.");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.focusWidget(), factor);
    EXPECT_EQ(sampleAt(999), 16 * 999);
    EXPECT_FALSE(current().modified);
}

TEST_F(VolumeDialogsGui, AnArrowKeyStepsTheEndSliderAnEighthAndEnterFades) {
    openRamp();
    chooseMenuItem("Effects", "Fade In/Out...");
    qt::TemplateDialog& dialog = dialogWindow(dialog::fade);
    ASSERT_TRUE(dialog.isVisible());
    auto* start = dialogControl<QSlider>(dialog::fade, fade_dialog::startSlider);
    auto* end = dialogControl<QSlider>(dialog::fade, fade_dialog::endSlider);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(start->value(), 16384);
    EXPECT_EQ(end->value(), 8192);

    end->setFocus();
    QTest::keyClick(end, Qt::Key_Left);
    // One arrow step is 2048, an eighth of the 16384 range: 8192 - 2048 = 6144, and 6144 / 16384 =
    // 0.375. The parameter already holds the new volume before Enter is pressed.
    EXPECT_EQ(end->value(), 6144);
    EXPECT_EQ(fadeParams.endVolume, 0.375f);
    QTest::keyClick(end, Qt::Key_Return);
    settle();

    EXPECT_FALSE(dialog.isVisible());
    // From full volume at the first frame down towards 0.375 just after the last.
    EXPECT_EQ(sampleAt(0), 0);
    // The factor falls in a straight line by 0.625 over 2000 frames. Frame 1000 is halfway, so
    // 16000 * 0.6875 = 11000; frame 1999 comes to about 12004. The tolerance of 1 allows for
    // rounding to whole samples.
    EXPECT_NEAR(sampleAt(1000), 16000 * (1.0 - 0.625 * 0.5), 1);
    EXPECT_NEAR(sampleAt(1999), 31984 * (1.0 - 0.625 * 1999 / 2000), 1);
}

TEST_F(VolumeDialogsGui, EscKeepsTheClickedModeAndEnterSubtractsTheTypedBaseline) {
    openRamp();
    chooseMenuItem("Effects", "Adjust Volume Baseline...");
    qt::TemplateDialog& dialog = dialogWindow(dialog::volumeBaseline);
    ASSERT_TRUE(dialog.isVisible());
    auto* exact = dialogControl<QRadioButton>(dialog::volumeBaseline, baseline_dialog::exactValue);
    auto* value = dialogControl<QLineEdit>(dialog::volumeBaseline, baseline_dialog::valueBox);
    ASSERT_NE(exact, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->text(), "0");

    QTest::mouseClick(exact, Qt::LeftButton);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(current().modified);
    // The click on the radio button has set the parameter, and Esc does not take it back; it
    // leaves the sound alone.
    EXPECT_EQ(baselineParams.useExactValue, 1);

    chooseMenuItem("Effects", "Adjust Volume Baseline...");
    ASSERT_TRUE(dialog.isVisible());
    // The pointers fetched earlier are used again, so this relies on the reopened dialog being the
    // same object with the same widgets.
    EXPECT_TRUE(exact->isChecked());
    retype(value, "16");
    QTest::keyClick(value, Qt::Key_Return);
    settle();

    EXPECT_FALSE(dialog.isVisible());
    for (const int i : {0, 1, 1999}) {
        // Subtracting 16 moves the ramp down by one frame's step: frame 0 becomes -16, frame 1
        // becomes 0 and frame 1999 becomes 31968. Frame 0 also shows that results below zero keep
        // their sign.
        EXPECT_EQ(sampleAt(i), 16 * i - 16) << "frame " << i;
    }
    EXPECT_EQ(baselineParams.baselineValue, 16);
}

}  // namespace
}  // namespace tessarune
