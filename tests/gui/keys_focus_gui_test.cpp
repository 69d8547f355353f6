// The cursor keys and the position boxes' focus on the real window: which widget a key
// reaches is decided by Qt's focus, which only the real widgets show.
#include "gui/editor_fixture.h"

#include "playback/playback_state.h"

namespace tessarune {
namespace {

using testing::settle;

class KeysAndFocusGui : public testing::EditorFixture {
protected:
    // A key as the user presses it: to whichever widget has the focus.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
        settle();
    }

    // Clicks into the box, as the user moves there, and types over its text.
    QLineEdit* typeInto(ControlId id, const QString& text) {
        QLineEdit* box = control<QLineEdit>(id);
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClicks(box, text);
        settle();
        return box;
    }
};

TEST_F(KeysAndFocusGui, TheCursorKeysMoveTheCursorAndWithShiftSelect) {
    openRamp();  // 2000 frames of two bytes
    drag(104, 104);
    press(Qt::Key_Right);
    EXPECT_EQ(current().selStart, 202);
    EXPECT_EQ(current().selLength, 0);
    press(Qt::Key_Right, Qt::ShiftModifier);
    press(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(current().selStart, 202);
    EXPECT_EQ(current().selEnd, 206);
    EXPECT_EQ(control<QLineEdit>(control::lengthBox)->text(), "3");
    press(Qt::Key_End);
    EXPECT_EQ(current().selStart, 3998);
    EXPECT_EQ(current().selLength, 0);
    EXPECT_EQ(current().viewStart, (2000 - 632) * 2);  // the end in view
    press(Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(current().selStart, 0);
    EXPECT_EQ(current().selLength, 4000);
    EXPECT_EQ(current().viewStart, 0);
    press(Qt::Key_PageDown);
    EXPECT_EQ(current().viewStart, 632 * 2);
    EXPECT_EQ(current().selLength, 4000);
    press(Qt::Key_PageUp);
    EXPECT_EQ(current().viewStart, 0);
}

TEST_F(KeysAndFocusGui, EnterInABoxAppliesItAndGivesTheKeysBackToTheWaveform) {
    openRamp();
    drag(104, 204);
    typeInto(control::startBox, "150");
    press(Qt::Key_Return);
    EXPECT_EQ(current().selStart, 300);  // the length is kept
    EXPECT_EQ(current().selEnd, 500);
    EXPECT_EQ(QApplication::focusWidget(), &client());
    press(Qt::Key_Space);
    EXPECT_EQ(playbackState.playMode, PlayMode::playing);
    press(Qt::Key_Space);
    EXPECT_EQ(playbackState.playMode, PlayMode::stopped);

    typeInto(control::lengthBox, "10");
    press(Qt::Key_Return);
    press(Qt::Key_Delete);
    EXPECT_EQ(current().dataBytes, 4000 - 20);
    EXPECT_EQ(current().selStart, 300);  // a cursor where the range began
    EXPECT_EQ(current().selLength, 0);
}

TEST_F(KeysAndFocusGui, EscapeLeavesABoxWithoutApplyingIt) {
    openRamp();
    drag(104, 204);
    QLineEdit* start = typeInto(control::startBox, "150");
    press(Qt::Key_Escape);
    EXPECT_EQ(current().selStart, 200);
    EXPECT_EQ(current().selEnd, 400);
    EXPECT_EQ(start->text(), "100");
    EXPECT_EQ(QApplication::focusWidget(), &client());
    press(Qt::Key_Delete);  // the keys are the waveform's again
    EXPECT_EQ(current().dataBytes, 4000 - 202);
}

TEST_F(KeysAndFocusGui, KeysTypedInABoxStayInTheBox) {
    openRamp();
    drag(104, 204);
    QLineEdit* start = typeInto(control::startBox, "1");
    // Play, Echo, Stop and Volume are single letters outside the box.
    for (const Qt::Key letter : {Qt::Key_P, Qt::Key_E, Qt::Key_S, Qt::Key_V}) {
        press(letter);
    }
    press(Qt::Key_Space);
    EXPECT_EQ(playbackState.playMode, PlayMode::stopped);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), start);
    // Home and Delete edit the box's text, not the sound.
    press(Qt::Key_Home);
    press(Qt::Key_Delete);
    EXPECT_EQ(start->text(), "");
    EXPECT_EQ(current().dataBytes, 4000);
    EXPECT_EQ(current().selStart, 200);
    EXPECT_EQ(current().selEnd, 400);
}

}  // namespace
}  // namespace tessarune
