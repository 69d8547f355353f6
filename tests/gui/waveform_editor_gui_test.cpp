// The Waveform Editor on the real widgets: its picture is drawn into the dialog's drawing
// area and follows what is typed.
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QTest>

#include "editor_fixture.h"
#include "ui/waveform_dialog.h"
#include "ui/waveform_picture.h"

namespace tessarune {
namespace {

using testing::settle;

class WaveformEditorGui : public testing::EditorFixture {
protected:
    QWidget* picture() {
        return dialogWindow(dialog::waveformEditor)
            .childControls()
            .widget(waveform_dialog::picture);
    }
    // The topmost row of the picture that holds the line's colour.
    int topOfLine() {
        const QImage image = picture()->grab().toImage();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if ((image.pixel(x, y) & 0xFFFFFF) == waveformPictureLine) {
                    return y;
                }
            }
        }
        return -1;
    }
};

TEST_F(WaveformEditorGui, ThePictureShowsTheWaveformAndFollowsTheTypedAmplitude) {
    chooseMenuItem("Waveform", "Edit Waveform...");
    ASSERT_TRUE(dialogWindow(dialog::waveformEditor).isVisible());
    ASSERT_NE(picture(), nullptr);
    const int height = picture()->height();
    EXPECT_EQ(topOfLine(), waveformPictureRow(1.0, height));  // a full-scale sine

    auto* amplitude = qobject_cast<QLineEdit*>(
        dialogWindow(dialog::waveformEditor).childControls().widget(waveform_dialog::amplitudeBox));
    amplitude->setFocus();
    amplitude->selectAll();
    QTest::keyClicks(amplitude, "-6");
    settle();
    EXPECT_EQ(topOfLine(), waveformPictureRow(0.501187, height));
    QTest::keyClick(&dialogWindow(dialog::waveformEditor), Qt::Key_Escape);
    settle();
}

}  // namespace
}  // namespace tessarune
