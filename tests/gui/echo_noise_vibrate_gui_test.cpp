// The echo, noise removal and vibrate dialogs in the real window: opened from the Effects
// menu, changed with keys and clicks, closed with Enter or Esc.
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

#include <string>
#include <vector>

#include "effects/noise_removal.h"
#include "effects/vibrate.h"
#include "gui/editor_fixture.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::encodeSamples;
using testing::settle;

// Drives three effect dialogs through simulated keys and clicks and compares the document's bytes
// afterwards with sample values worked out by hand. A test opens small sounds from files, picks
// the effect from the menu, changes controls found by dialog and control id, and presses Enter or
// Esc. The events must be settled before the result is read, since commands may still be waiting
// in the event loop. The last test changes nothing and only measures the widgets the dialogs
// already hold.
class EffectDialogWindows : public testing::EditorFixture {
protected:
    template <typename Widget>
    Widget* in(DialogId dialog, ControlId id) {
        // The dialog has to be named because ids repeat between dialogs: 1060 is a text box in all
        // three. The cast gives null when the control is of another type than Widget.
        return qobject_cast<Widget*>(dialogWindow(dialog).childControls().widget(id));
    }

    // 16-bit mono documents of these channel values at 11025 Hz, opened in this order.
    void openAll(const std::vector<std::pair<std::string, std::vector<int>>>& sounds) {
        std::vector<std::string> paths;
        for (const auto& [name, values] : sounds) {
            paths.push_back(directory.file(name));
            testing::writeFileBytes(paths.back(),
                                    testing::canonicalWav(1, 16, 11025, encodeSamples(true, values)));
        }
        // The order matters to callers: the tests expect the last path to end up as the current
        // document.
        openNamedFiles(paths);
        settle();
    }

    static Bytes samples() {
        // Copies the whole data, so a comparison also fails if an effect changes the document's
        // length.
        return Bytes(current().samples.data(), current().samples.data() + current().dataBytes);
    }

    // A click on the button's mark: only the mark and the text take clicks.
    static void clickMark(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, {4, button->height() / 2});
    }

    static void replaceText(QLineEdit* box, const QString& text) {
        box->setFocus();
        // With the old text selected the first key replaces it; otherwise typing 1 would add to
        // the 50 already there.
        box->selectAll();
        QTest::keyClicks(box, text);
    }
};

// At 11025 Hz a delay of 1 ms is 11 frames; the slider one step left is a volume of 0.375.
TEST_F(EffectDialogWindows, EchoTakesTheTypedDelayAndTheSliderOnEnter) {
    std::vector<int> impulse(40, 0);
    impulse[0] = 1000;
    openAll({{"impulse.wav", impulse}});
    chooseMenuItem("Effects", "Echo...");
    ASSERT_TRUE(dialogWindow(dialog::echo).isVisible());
    auto* delay = in<QLineEdit>(dialog::echo, 1060);
    auto* volume = in<QSlider>(dialog::echo, 1050);
    ASSERT_NE(delay, nullptr);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(delay->text(), "50");
    EXPECT_EQ(volume->value(), 8192);
    EXPECT_FALSE(in<QCheckBox>(dialog::echo, 1080)->isChecked());

    QTest::keyClick(volume, Qt::Key_Left);
    EXPECT_EQ(volume->value(), 6144);
    replaceText(delay, "1");
    QTest::keyClick(delay, Qt::Key_Return);
    settle();

    EXPECT_FALSE(dialogWindow(dialog::echo).isVisible());
    std::vector<int> expected(40, 0);
    expected[0] = 1000;
    // Each repeat is 0.375 of the one before: 1000, 375, 140.625, 52.73. The next would fall on
    // frame 44, past the 40 frames of the document.
    expected[11] = 375;
    expected[22] = 140;  // 140.625 truncated
    expected[33] = 52;   // 52.73…
    EXPECT_EQ(samples(), encodeSamples(true, expected));
}

TEST_F(EffectDialogWindows, NoiseRemovalKeepsItsTransitionOnEscAndAppliesItOnEnter) {
    const std::vector<int> noisy{1000, 800, 600, 100, 50, -30, 20, 700, 900, 1000};
    openAll({{"noisy.wav", noisy}});
    chooseMenuItem("Effects", "Noise Removal...");
    qt::TemplateDialog& window = dialogWindow(dialog::noiseRemoval);
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(in<QLineEdit>(dialog::noiseRemoval, 1060)->text(), "256");
    EXPECT_TRUE(in<QRadioButton>(dialog::noiseRemoval, 1038)->isChecked());

    clickMark(in<QRadioButton>(dialog::noiseRemoval, 1040));
    QTest::keyClick(&window, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(window.isVisible());
    // Esc leaves the samples alone but still stores the chosen button, which is why the reopened
    // dialog shows 1040 checked.
    EXPECT_EQ(noiseRemovalParams.transition, noTransition);
    EXPECT_EQ(samples(), encodeSamples(true, noisy));

    chooseMenuItem("Effects", "Noise Removal...");
    EXPECT_TRUE(in<QRadioButton>(dialog::noiseRemoval, 1040)->isChecked());
    clickMark(in<QRadioButton>(dialog::noiseRemoval, 1039));
    // The reference taken before Esc is used again here, so the test relies on the dialog object
    // outliving its closing.
    QTest::keyClick(&window, Qt::Key_Return);
    settle();
    EXPECT_FALSE(window.isVisible());
    // Only the run 100, 50, -30, 20 lies below the threshold of 256, and only those four frames
    // change.
    EXPECT_EQ(samples(),
              encodeSamples(true, {1000, 800, 600, 400, 166, 200, 500, 700, 900, 1000}));
}

// The burst example: the wave vibrated at full volume, period two frames, with three frames
// of 16384 from the other document.
TEST_F(EffectDialogWindows, VibrateMixesInTheDocumentChosenFromItsList) {
    openAll({{"burst.wav", {16384, 16384, 16384}},
             {"wave.wav", {5, 10, 20, 10, 0, -10, -20, -10, 0, 10, 20, 10}}});
    ASSERT_EQ(documentTable.currentIndex, 1);
    chooseMenuItem("Effects", "Vibrate...");
    ASSERT_TRUE(dialogWindow(dialog::vibrate).isVisible());
    auto* sources = in<QComboBox>(dialog::vibrate, 1001);
    ASSERT_NE(sources, nullptr);
    ASSERT_EQ(sources->count(), 2);
    EXPECT_EQ(sources->itemText(0), "burst.wav");
    EXPECT_EQ(sources->itemText(1), "wave.wav");
    EXPECT_EQ(sources->currentIndex(), 1);  // the current document
    auto* frequency = in<QLineEdit>(dialog::vibrate, 1060);
    EXPECT_EQ(frequency->text(), "20.00");

    sources->setFocus();
    QTest::keyClick(sources, Qt::Key_Up);
    EXPECT_EQ(sources->currentIndex(), 0);
    QTest::keyClick(in<QSlider>(dialog::vibrate, 1050), Qt::Key_End);
    // Half of 11025, which gives the period of two frames.
    replaceText(frequency, "5512.5");
    QTest::keyClick(frequency, Qt::Key_Return);
    settle();

    EXPECT_FALSE(dialogWindow(dialog::vibrate).isVisible());
    EXPECT_EQ(vibrateParams.volume, 1.0f);
    // The burst is half of full scale, so it adds half of the wave's value where it starts: 10
    // from the 20 at frame 2, -10 from the -20 at frame 6, 10 from the 20 at frame 10. Each lasts
    // three frames, except the last, which the end of the document cuts to two.
    EXPECT_EQ(samples(),
              encodeSamples(true, {5, 10, 30, 20, 10, -10, -30, -20, -10, 10, 30, 20}));
}

// At the window's own font every label and button shows its whole text.
TEST_F(EffectDialogWindows, TextsAreNotCutOff) {
    for (const DialogId id : {dialog::echo, dialog::noiseRemoval, dialog::vibrate}) {
        // The dialogs are not opened first: their widgets exist once the editor has started.
        for (QWidget* child : dialogWindow(id).findChildren<QWidget*>()) {
            QString text;
            if (auto* label = qobject_cast<QLabel*>(child)) {
                text = label->text();
            } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
                // Radio buttons, check boxes and push buttons all come through here, as they share
                // this base class.
                text = button->text();
            } else {
                continue;
            }
            // The size hint is the width the widget needs for its text in the current font; a
            // narrower widget would clip it.
            EXPECT_LE(child->sizeHint().width(), child->width())
                << "dialog " << id << ": " << text.toStdString();
        }
    }
}

}  // namespace
}  // namespace tessarune
