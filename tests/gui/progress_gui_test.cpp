// Long work in the real window: the progress dialog with the work's name and its bar, its
// Cancel, and the commands that wait while it is shown.
#include <QProgressBar>

#include <cmath>
#include <vector>

#include "gui/editor_fixture.h"
#include "qt/editor.h"
#include "qt/qt_progress.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::settle;

class ProgressWindows : public testing::EditorFixture {
protected:
    // A clock a second on at each reading: the work is shown at its first step and its bar
    // moves at every one.
    void hurryTheClock() {
        editor->progress().setClock([this] { return clockMs += 1000; });
    }
    qt::ProgressWindow& progressWindow() { return editor->progress().window(); }

    static Bytes samples() {
        return Bytes(current().samples.data(), current().samples.data() + current().dataBytes);
    }

    std::int64_t clockMs = 0;
};

// A selection of the first 150000 frames of 200000; a command posted while the echo runs
// (Select All) waits until Cancel has ended it.
TEST_F(ProgressWindows, CancelEndsTheWorkWithTheDocumentAsItWasAndPostedCommandsWait) {
    std::vector<std::int16_t> tone;
    for (int i = 0; i < 400000; ++i) {
        tone.push_back(static_cast<std::int16_t>(9000 * std::sin(i * 0.031 + 0.5)));
    }
    open(testing::canonicalWav(2, 16, 44100, testing::samples16(tone)));
    const Bytes before = samples();
    current().selStart = 0;
    current().selLength = 150000 * 4;
    current().selEnd = current().selLength - 4;
    hurryTheClock();
    chooseMenuItem("Effects", "Echo...");
    ASSERT_TRUE(dialogWindow(dialog::echo).isVisible());

    int ticks = 0;
    QString shownName;
    bool selectAllWaited = false;
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!progressWindow().isVisible()) {
            return;
        }
        ++ticks;
        if (ticks == 1) {
            shownName = progressWindow().windowTitle();
            EXPECT_EQ(QApplication::activeModalWidget(), &progressWindow());
            postCommand(command::selectAll);
        } else if (ticks == 2) {
            selectAllWaited = current().selLength == 150000 * 4;
            EXPECT_GT(progressWindow().findChild<QProgressBar*>()->value(), 0);
            QTest::mouseClick(&progressWindow().cancelButton(), Qt::LeftButton);
        }
    });
    watcher.start();
    auto* ok = qobject_cast<QPushButton*>(dialogWindow(dialog::echo).childControls().widget(1));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    watcher.stop();
    settle();

    EXPECT_EQ(shownName, "Echo");
    EXPECT_GE(ticks, 2);
    EXPECT_FALSE(progressWindow().isVisible());
    EXPECT_EQ(samples(), before);
    EXPECT_FALSE(current().modified);
    EXPECT_FALSE(dialogWindow(dialog::echo).isVisible());
    EXPECT_TRUE(selectAllWaited);
    EXPECT_EQ(current().selLength, current().dataBytes);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace tessarune
