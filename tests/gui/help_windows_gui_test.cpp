// The Help menu's windows: the manual opened by F1 and the command index opened by
// Shift+F1, which runs the command chosen in it.
#include <QLineEdit>
#include <QTextBrowser>
#include <QTreeWidget>

#include "qt/help_windows.h"
#include "gui/editor_fixture.h"

namespace tessarune::testing {
namespace {

class HelpWindowsGui : public EditorFixture {
protected:
    qt::QtHelpWindows& help() { return editor->helpWindows(); }

    void pressOnWaveform(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        client().setFocus();
        QTest::keyClick(&client(), key, modifiers);
        settle();
    }
};

TEST_F(HelpWindowsGui, F1OpensTheManualInAWindowOfItsOwnWhoseKeysAreItsOwn) {
    openRamp();
    drag(104, 204);
    pressOnWaveform(Qt::Key_F1);
    QTextBrowser* manual = help().manual();
    ASSERT_NE(manual, nullptr);
    EXPECT_TRUE(manual->isVisible());
    EXPECT_TRUE(manual->isWindow());
    EXPECT_EQ(manual->windowTitle(), "Tessarune Manual");
    const QString text = manual->toPlainText();
    EXPECT_TRUE(text.contains("Noise threshold")) << text.left(200).toStdString();
    EXPECT_TRUE(text.contains("tessarune-cli info FILE..."));
    EXPECT_FALSE(text.contains("# The window"));  // shown as a heading, not as Markdown

    // Delete in the manual deletes nothing from the sound.
    manual->activateWindow();
    manual->setFocus();
    settle();
    ASSERT_EQ(QApplication::focusWidget(), manual);
    QTest::keyClick(manual, Qt::Key_Delete);
    settle();
    EXPECT_EQ(current().dataBytes, 4000);
}

TEST_F(HelpWindowsGui, TheIndexFiltersAsTheUserTypesAndEnterRunsTheChosenCommand) {
    openRamp();
    pressOnWaveform(Qt::Key_F1, Qt::ShiftModifier);
    qt::CommandIndexWindow* index = help().commandIndex();
    ASSERT_NE(index, nullptr);
    ASSERT_TRUE(index->isVisible());
    EXPECT_GT(index->list().topLevelItemCount(), 60);

    QTest::keyClicks(&index->filterBox(), "select a");
    ASSERT_EQ(index->list().topLevelItemCount(), 1);
    EXPECT_EQ(index->list().topLevelItem(0)->text(0), "Select All");
    EXPECT_EQ(index->list().topLevelItem(0)->text(1), "Ctrl+A");
    EXPECT_EQ(index->list().topLevelItem(0)->text(2), "Edit");
    EXPECT_EQ(current().selLength, 0);

    QTest::keyClick(&index->filterBox(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(index->isVisible());
    EXPECT_EQ(current().selLength, 4000);

    // Shown again, it starts afresh; Down chooses the next row.
    pressOnWaveform(Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_TRUE(index->filterBox().text().isEmpty());
    QTest::keyClicks(&index->filterBox(), "zoom");
    QTest::keyClick(&index->filterBox(), Qt::Key_Down);
    EXPECT_EQ(index->list().currentItem()->text(0), "Zoom Out");
}

}  // namespace
}  // namespace tessarune::testing
