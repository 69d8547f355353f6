// Record in the real window: the toolbar's key starts a take that grows on screen, and Record
// Options' check box is what enables its length box.
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "program/capture_take.h"
#include "program/recording.h"
#include "ui/record_options_dialog.h"

namespace tessarune {
namespace {

using testing::settle;

// Drives recording and its options with key and mouse events on the editor's widgets. The take
// test stands in for the sound input: it hands a block of samples to the fixture's capture object
// and runs the recording tick by hand, then looks at the document and the pixels. The options test
// opens the dialog from the menu and finds its widgets by control id.
class RecordingWindow : public testing::EditorFixture {
protected:
    // The cast gives null for a control of another widget type, so the test asserts the pointers
    // first.
    template <typename Widget>
    Widget* in(DialogId dialog, ControlId id) {
        return qobject_cast<Widget*>(dialogWindow(dialog).childControls().widget(id));
    }
};

TEST_F(RecordingWindow, RKeyStartsATakeThatTheWaveformShowsAndSpaceEnds) {
    QTest::keyClick(&client(), Qt::Key_R);
    settle();
    ASSERT_EQ(recordMode(), RecordMode::recording);
    // Half scale on the left: its trace reaches well above the left channel's zero line.
    testing::Bytes frames;
    // A square wave that changes sign every 20 frames beside a silent right channel. Bytes go low
    // first: 16000 is 80 3E, -16000 is 80 C1. At 4 bytes a frame, 2000 frames make 8000 bytes.
    for (int i = 0; i < 2000; ++i) {
        const std::int16_t left = (i / 20) % 2 == 0 ? 16000 : -16000;
        frames.push_back(static_cast<std::uint8_t>(left & 0xFF));
        frames.push_back(static_cast<std::uint8_t>((left >> 8) & 0xFF));
        frames.push_back(0);
        frames.push_back(0);
    }
    capture.arrive(frames);
    recordingTimerTick();
    settle();
    EXPECT_EQ(current().dataBytes, 8000);
    EXPECT_EQ(window().windowTitle().toStdString().find("Recording1"), 0u);
    bool redSeen = false;
    for (int y = 0; y < client().image().height() && !redSeen; ++y) {
        for (int x = 4; x < 600 && !redSeen; x += 3) {
            redSeen = pixel(x, y) == testing::red;
        }
    }
    EXPECT_TRUE(redSeen) << "the take's left channel is drawn";

    QTest::keyClick(&client(), Qt::Key_Space);
    settle();
    EXPECT_EQ(recordMode(), RecordMode::stopped);
    EXPECT_EQ(current().dataBytes, 8000);
}

TEST_F(RecordingWindow, TheStopAfterBoxIsEnabledByItsCheckBox) {
    chooseMenuItem("Play/Record", "Record Options...");
    auto* check = in<QCheckBox>(dialog::recordOptions, record_options_dialog::stopAfterCheck);
    auto* length = in<QLineEdit>(dialog::recordOptions, record_options_dialog::lengthBox);
    ASSERT_NE(check, nullptr);
    ASSERT_NE(length, nullptr);
    EXPECT_FALSE(length->isEnabled());
    // Without a point the click would land in the widget's centre, which can lie beyond the label
    // and miss.
    QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, {4, check->height() / 2});
    settle();
    EXPECT_TRUE(length->isEnabled());
    length->setFocus();
    length->selectAll();
    QTest::keyClicks(length, "3");
    QTest::keyClick(length, Qt::Key_Return);
    settle();
    EXPECT_DOUBLE_EQ(recordOptions.stopAfterSeconds, 3.0);
}

}  // namespace
}  // namespace tessarune
