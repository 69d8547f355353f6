// The view's keys, menu and wheel and the Space key on the real window: the paths that
// only Qt's own events take.
#include "gui/editor_fixture.h"

#include <QWheelEvent>

#include "playback/playback_state.h"

namespace tessarune {
namespace {

using testing::inWave;
using testing::settle;

class ViewAndPlaybackGui : public testing::EditorFixture {
protected:
    // A 16-bit mono sound of 100,000 frames, silent but for a loud stretch in the middle.
    void openLong() {
        std::vector<std::int16_t> samples(100'000, 0);
        for (std::size_t i = 50'000; i < 50'500; ++i) {
            samples[i] = static_cast<std::int16_t>(i % 2 == 0 ? 30'000 : -30'000);
        }
        open(testing::canonicalWav(1, 16, 44100, testing::samples16(samples)));
        client().setFocus();
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&client(), key, modifiers);
        settle();
    }

    void wheel(int x, int y, int notches, Qt::KeyboardModifiers modifiers) {
        const QPointF at(x, y);
        QWheelEvent event(at, client().mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&client(), &event);
        settle();
    }

    QString magnification() {
        return control<QComboBox>(control::magnificationCombo)->currentText();
    }
};

TEST_F(ViewAndPlaybackGui, TheZoomKeysAndTheViewMenu) {
    openLong();
    key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(magnification(), "Fit");
    // The loud stretch is a tall line in the middle, in the waveform and in the strip.
    const int middle = 4 + 632 / 2;
    const int centre = waveTop + 4 + (252 - 4) / 2;
    EXPECT_EQ(pixel(middle, centre - 110), testing::red);
    EXPECT_EQ(pixel(middle, centre + 110), testing::red);
    const int stripTop = client().height() - 128;
    EXPECT_EQ(pixel(middle, stripTop + 63 - 55), testing::red);
    EXPECT_EQ(pixel(middle, stripTop + 63 + 55), testing::red);

    key(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(magnification(), "1/128");
    key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(magnification(), "Fit");

    current().selStart = 4000 * 2;
    current().selEnd = 4631 * 2;
    current().selLength = 632 * 2;
    key(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(magnification(), "1");
    EXPECT_EQ(current().viewStart, 4000 * 2);

    chooseMenuItem("View", "Zoom to Fit");
    EXPECT_EQ(magnification(), "Fit");
    const QList<QAction*> menus = window().menuBar()->actions();
    ASSERT_GE(menus.size(), 4);
    EXPECT_EQ(menus[1]->text(), "Edit");
    EXPECT_EQ(menus[2]->text(), "View");
    EXPECT_EQ(menus[3]->text(), "Play/Record");
}

TEST_F(ViewAndPlaybackGui, TheWheelScrollsAndWithCtrlZoomsAtThePointer) {
    openLong();
    chooseMagnification("1");
    current().viewStart = 2 * 10'000;
    wheel(300, inWave, -1, Qt::NoModifier);
    EXPECT_EQ(current().viewStart, 2 * (10'000 + 79));
    EXPECT_EQ(current().magnification, 1.0f);

    const std::int32_t under = current().viewStart / 2 + 296;
    wheel(300, inWave, 1, Qt::ControlModifier);
    EXPECT_EQ(current().magnification, 2.0f);
    EXPECT_EQ(magnification(), "2");
    EXPECT_EQ(current().viewStart / 2 + 296 / 2, under);
}

TEST_F(ViewAndPlaybackGui, SpacePlaysAndStopsAndTheCursorShows) {
    openLong();
    key(Qt::Key_Space);
    EXPECT_EQ(playbackState.playMode, PlayMode::playing);
    EXPECT_EQ(pixel(4, inWave), 0x00A000);  // the cursor at the first frame
    key(Qt::Key_Space);
    EXPECT_EQ(playbackState.playMode, PlayMode::stopped);
    EXPECT_NE(pixel(4, inWave), 0x00A000);

    // A click in the waveform selects, which stops playback; one in the strip does not.
    key(Qt::Key_Space);
    QTest::mouseClick(&client(), Qt::LeftButton, Qt::NoModifier, {300, client().height() - 60});
    settle();
    EXPECT_EQ(playbackState.playMode, PlayMode::playing);
    QTest::mouseClick(&client(), Qt::LeftButton, Qt::NoModifier, {300, inWave});
    settle();
    EXPECT_EQ(playbackState.playMode, PlayMode::stopped);
}

}  // namespace
}  // namespace tessarune
