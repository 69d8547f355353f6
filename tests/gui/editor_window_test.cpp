// The real window, driven as a user drives it: clicks, drags and keys on the widgets, with
// the client area's pixels read back.
#include "gui/editor_fixture.h"

#include <QDropEvent>
#include <QMimeData>

#include "platform/capture_device.h"

namespace tessarune {
namespace {

using testing::answerNextMessage;
using testing::inWave;
using testing::red;
using testing::settle;

// The subclass adds nothing but the suite's name. SetUp still starts a new editor for each test,
// and TearDown destroys it before the program state is reset.
class EditorWindow : public testing::EditorFixture {};

TEST_F(EditorWindow, StartsWithNoDocumentInSamplesAtMagnificationOne) {
    EXPECT_EQ(window().windowTitle(), "Tessarune");
    EXPECT_EQ(control<QComboBox>(control::unitsCombo)->currentText(), "Samples");
    EXPECT_EQ(control<QComboBox>(control::magnificationCombo)->currentText(), "1");
    // The boxes show the empty selection of no document.
    for (ControlId box : {control::startBox, control::lengthBox, control::endBox}) {
        EXPECT_EQ(control<QLineEdit>(box)->text(), "0");
    }
    // The layout of the fixture's client area.
    EXPECT_EQ(window().clientSize().width, 640);
    EXPECT_EQ(window().clientSize().height, 480);
    EXPECT_EQ(waveHeight, 480 - 16 - waveTop - 128);
    EXPECT_EQ(QApplication::focusWidget(), &client());  // keys are commands from the start
}

// Record reaches the input through the editor's capture device, and only while it lives.
TEST_F(EditorWindow, InstallsItsCaptureDeviceForItsLifetime) {
    ASSERT_TRUE(hasCaptureDevice());
    EXPECT_EQ(&captureDevice(), &capture);
    editor.reset();
    EXPECT_FALSE(hasCaptureDevice());
}

TEST_F(EditorWindow, DrawsTheWaveformWhereTheViewPutsIt) {
    // A 200-pixel view: its centre is row waveTop + 102, and full scale is 98 rows away.
    window().resize(window().width(), window().height() - 52);
    settle();
    ASSERT_EQ(waveHeight, 200);
    open(testing::canonicalWav(1, 16, 44100,
                               testing::samples16({0, -32768, -32768, 32767, 32767, 0})));
    EXPECT_EQ(window().windowTitle(), "sound.wav - Tessarune");
    const int centre = waveTop + 4 + 98;
    EXPECT_EQ(pixel(5, centre + 98), red);
    EXPECT_EQ(pixel(7, centre - 97), red);
    // The overview strip: the second frame, -32768, is a bar from the strip's zero row 63
    // downwards, spread over the columns of a whole window's width.
    const int stripTop = client().height() - 128;
    EXPECT_EQ(pixel(200, stripTop + 100), red);
    EXPECT_EQ(pixel(200, stripTop + 30), pixel(2, stripTop + 2));  // window colour above
}

TEST_F(EditorWindow, ADragSelectsAndShiftClickExtends) {
    openRamp();
    const QRgb before = pixel(150, 100);
    drag(104, 204);
    EXPECT_EQ(current().selStart, 200);  // frame 100
    EXPECT_EQ(current().selEnd, 400);
    EXPECT_EQ(control<QLineEdit>(control::startBox)->text(), "100");
    EXPECT_EQ(pixel(150, 100), before ^ 0xFFFFFF);  // inverted inside
    EXPECT_EQ(pixel(300, 100), before);             // and not beyond

    QTest::mouseClick(&client(), Qt::LeftButton, Qt::ShiftModifier, {304, inWave});
    settle();
    EXPECT_EQ(current().selStart, 200);
    EXPECT_EQ(current().selEnd, 600);
    EXPECT_EQ(pixel(300, 100), before ^ 0xFFFFFF);
}

TEST_F(EditorWindow, ATypedStartIsAppliedByUpdateSelection) {
    openRamp();
    drag(104, 204);
    QLineEdit* start = control<QLineEdit>(control::startBox);
    start->setFocus();
    start->selectAll();
    QTest::keyClicks(start, "150");
    QTest::mouseClick(control<QPushButton>(control::updateSelectionButton), Qt::LeftButton);
    settle();
    // Frame 150 is byte 300. Only the start was typed, so the end moves along with it from 400 to
    // 500.
    EXPECT_EQ(current().selStart, 300);  // the length is kept
    EXPECT_EQ(current().selEnd, 500);
}

TEST_F(EditorWindow, EnterInAPositionBoxAppliesItAsUpdateSelectionDoes) {
    openRamp();
    drag(104, 204);
    QLineEdit* start = control<QLineEdit>(control::startBox);
    start->setFocus();
    start->selectAll();
    QTest::keyClicks(start, "150");
    // Return takes the place of the button's click and must give the same offsets: 150 * 2 = 300,
    // with the end 200 bytes later.
    QTest::keyClick(start, Qt::Key_Return);
    settle();
    EXPECT_EQ(current().selStart, 300);
    EXPECT_EQ(current().selEnd, 500);
}

TEST_F(EditorWindow, TheToolbarsListsShowTheirLongestEntryWhole) {
    for (const ControlId id : {control::unitsCombo, control::magnificationCombo}) {
        auto* list = control<QComboBox>(id);
        int longest = 0;
        for (int i = 0; i < list->count(); ++i) {
            longest = std::max(longest, list->fontMetrics().horizontalAdvance(list->itemText(i)));
        }
        SCOPED_TRACE(list->itemText(0).toStdString());
        // Room for the text beside the arrow.
        EXPECT_GE(list->width(), longest + 20);
    }
}

TEST_F(EditorWindow, KeysGiveCommandsExceptWhileAnEditFieldHasTheFocus) {
    openRamp();
    QLineEdit* start = control<QLineEdit>(control::startBox);
    start->setFocus();
    QTest::keyClick(start, Qt::Key_A, Qt::ControlModifier);  // selects the box's text
    settle();
    EXPECT_EQ(current().selLength, 0);

    // The list does not keep Ctrl+A for itself as the line edit does, so the key becomes the
    // window's command: 2000 frames of 2 bytes are 4000.
    QComboBox* units = control<QComboBox>(control::unitsCombo);
    units->setFocus();
    QTest::keyClick(units, Qt::Key_A, Qt::ControlModifier);  // Select All
    settle();
    EXPECT_EQ(current().selLength, 4000);
}

TEST_F(EditorWindow, DeleteThenUndoRestoresThePicture) {
    openRamp();
    // The picture of the whole sound with the cursor where the deleted range will begin.
    drag(104, 104);
    const QImage before = client().image().copy();
    drag(104, 204);
    client().setFocus();
    QTest::keyClick(&client(), Qt::Key_Delete);
    settle();
    EXPECT_EQ(current().dataBytes, 4000 - 202);
    EXPECT_NE(client().image(), before);
    QTest::keyClick(&client(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_EQ(current().dataBytes, 4000);
    EXPECT_EQ(client().image(), before);
}

TEST_F(EditorWindow, ExitAsksAboutAModifiedDocumentAndCancelKeepsRunning) {
    openRamp();
    drag(104, 204);
    client().setFocus();
    QTest::keyClick(&client(), Qt::Key_Delete);
    settle();

    QString asked;
    // The answer is arranged before close(), which does not return until the message box is
    // answered; the timer fires inside the box's own event loop.
    answerNextMessage(QMessageBox::Cancel, &asked);
    window().close();
    settle();
    EXPECT_EQ(asked.toStdString(), "The file \"sound.wav\" was not saved.  Save now?");
    EXPECT_FALSE(window().closed());
    EXPECT_EQ(documentTable.documentCount, 1);

    // The timer fires only once, so the second question needs an answer of its own.
    answerNextMessage(QMessageBox::No, &asked);
    window().close();
    settle();
    EXPECT_TRUE(window().closed());
    EXPECT_EQ(documentTable.documentCount, 0);
}

TEST_F(EditorWindow, AFileDroppedOnTheWindowIsOpened) {
    const std::string path = directory.file("dropped.wav");
    testing::writeFileBytes(path, testing::canonicalWav(1, 8, 11025, {10, 20, 30}));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QDragEnterEvent enter(QPoint(300, 200), Qt::CopyAction, &files, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(&client(), &enter);
    // A real drag drops only on a widget that accepted its entry. sendEvent would deliver the drop
    // regardless, so acceptance is checked by itself.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(300, 200), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&client(), &drop);
    settle();
    EXPECT_EQ(documentTable.documentCount, 1);
    EXPECT_EQ(window().windowTitle(), "dropped.wav - Tessarune");
}

TEST_F(EditorWindow, TheMixOptionsButtonOpensItsDialogAndEscClosesIt) {
    // The dialog is modal, yet the click returns while it is still open, so the test can go on to
    // inspect it.
    QTest::mouseClick(control<QPushButton>(159), Qt::LeftButton);
    settle();
    qt::TemplateDialog* dialog = editor->dialogs().find(dialog::mixOptions);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(dialog->isVisible());
    // The window takes input again.
    QTest::mouseClick(control<QPushButton>(159), Qt::LeftButton);
    settle();
    // The same pointer serves both openings: Esc only hides the dialog, and the button shows that
    // object again.
    EXPECT_TRUE(dialog->isVisible());
}

}  // namespace
}  // namespace tessarune
