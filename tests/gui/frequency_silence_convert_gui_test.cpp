/*
 * Drives two dialogs of the Effects menu with keys and clicks, then reads the document to see what
 * was applied. The frequency test cancels once and confirms once, because the dialog keeps some
 * choices between openings. The silence test sets a selection directly, then checks every inserted
 * sample and the first one after them. Controls are looked up only after the menu command has
 * opened their dialog, and the frequency test goes on using the same pointers after closing and
 * reopening it.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "editor_fixture.h"
#include "ui/change_frequency_dialog.h"
#include "ui/insert_silence_dialog.h"

namespace tessarune {
namespace {

using testing::settle;

class FrequencyAndSilenceGui : public testing::EditorFixture {
  protected:
    template <typename Widget>
    Widget* dialogControl(DialogId id, ControlId control) {
        // The cast gives null for a widget of another class, hence the ASSERT_NE checks before the
        // stored pointers are used.
        return qobject_cast<Widget*>(dialogWindow(id).childControls().widget(control));
    }
};

TEST_F(FrequencyAndSilenceGui, AnOctaveUpChosenFromTheListsHalvesTheSound) {
    using namespace change_frequency_dialog;
    openRamp();
    chooseMenuItem("Effects", "Change Frequency...");
    ASSERT_TRUE(dialogWindow(dialog::changeFrequency).isVisible());
    auto* octave = dialogControl<QComboBox>(dialog::changeFrequency, targetOctaveList);
    auto* percent = dialogControl<QLineEdit>(dialog::changeFrequency, percentBox);
    auto* rate = dialogControl<QLabel>(dialog::changeFrequency, sampleRateLabel);
    ASSERT_NE(octave, nullptr);
    ASSERT_NE(percent, nullptr);
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->text(), "44100");
    EXPECT_EQ(octave->count(), 9);
    EXPECT_EQ(octave->currentText(), "4");

    // Esc leaves the sound alone.
    QTest::keyClick(octave, Qt::Key_Down);
    EXPECT_EQ(percent->text(), "200.00");
    QTest::keyClick(octave, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(dialogWindow(dialog::changeFrequency).isVisible());
    EXPECT_EQ(current().frameCount, 2000);

    chooseMenuItem("Effects", "Change Frequency...");
    // The cancelled visit left the list on 5, yet the percentage starts at 100.00 again. Only a
    // change in the list sets it, so the keys go up to 4 and back to 5 to get 200.00.
    EXPECT_EQ(octave->currentText(), "5");
    EXPECT_EQ(percent->text(), "100.00");
    EXPECT_TRUE(dialogControl<QRadioButton>(dialog::changeFrequency, notesButton)->isChecked());
    QTest::keyClick(octave, Qt::Key_Up);
    QTest::keyClick(octave, Qt::Key_Down);
    EXPECT_EQ(percent->text(), "200.00");
    QTest::keyClick(octave, Qt::Key_Return);
    settle();

    EXPECT_FALSE(dialogWindow(dialog::changeFrequency).isVisible());
    // At 200 percent the sound lasts half as long: 2000 * 100 / 200 = 1000 frames.
    EXPECT_EQ(current().frameCount, 1000);
    EXPECT_TRUE(current().modified);
}

TEST_F(FrequencyAndSilenceGui, ATypedLengthOfSilenceGoesInAtTheSelection) {
    using namespace insert_silence_dialog;
    openRamp();
    current().selStart = 200;  // frame 100
    current().selLength = 20;
    // The offset of the last selected frame, not the one past it: 200 + 20 - 2 = 218.
    current().selEnd = 218;
    chooseMenuItem("Effects", "Insert Silence...");
    ASSERT_TRUE(dialogWindow(dialog::insertSilence).isVisible());
    auto* length = dialogControl<QLineEdit>(dialog::insertSilence, lengthBox);
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->text(), "0");  // ten frames are 0.23 ms

    // Going into the box chooses the typed length.
    QTest::mouseClick(length, Qt::LeftButton);
    EXPECT_TRUE(dialogControl<QRadioButton>(dialog::insertSilence, typedLengthButton)->isChecked());
    length->selectAll();
    QTest::keyClicks(length, "10");
    EXPECT_TRUE(dialogControl<QRadioButton>(dialog::insertSilence, typedLengthButton)->isChecked());
    QTest::keyClick(length, Qt::Key_Return);
    settle();

    EXPECT_FALSE(dialogWindow(dialog::insertSilence).isVisible());
    // 10 ms at 44100 Hz are 441 frames.
    ASSERT_EQ(current().frameCount, 2000 + 441);
    const std::uint8_t* samples = current().samples.data();
    for (int frame = 100; frame < 100 + 441; ++frame) {
        ASSERT_EQ(samples[2 * frame], 0) << frame;
        ASSERT_EQ(samples[2 * frame + 1], 0) << frame;
    }
    // The ramp goes on after the silence: frame 100 rose to 1600.
    EXPECT_EQ(samples[2 * 541] | (samples[2 * 541 + 1] << 8), 1600);
    EXPECT_EQ(current().selStart, 200);
    // The new silence ends up selected in place of the old ten frames: 441 * 2 = 882 bytes.
    EXPECT_EQ(current().selLength, 882);
}

}  // namespace
}  // namespace tessarune
