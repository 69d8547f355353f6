// The real editor window on Qt's offscreen platform, driven as a user drives it, with its
// client area's pixels readable.
#pragma once

#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "document/command_ids.h"
#include "document/dialog_windows.h"
#include "document/document_table.h"
#include "program/program_state.h"
#include "qt/editor.h"
#include "qt/qt_dialogs.h"
#include "qt/qt_main_window.h"
#include "support/headless_capture_device.h"
#include "support/temporary_directory.h"
#include "support/virtual_sound_device.h"
#include "support/wav_bytes.h"
#include "ui/main_window_procedure.h"
#include "view/waveform_drawing.h"

namespace tessarune::testing {

inline constexpr QRgb red = 0xFF0000;
inline constexpr int inWave = 150;  // a row of the waveform area

// Gives the event loop a turn, so that posted commands and repaints run.
inline void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

// Presses a button of the next message box once it is shown, remembering its text.
inline void answerNextMessage(QMessageBox::StandardButton button, QString* text) {
    QTimer::singleShot(0, [button, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr) << "no message box was shown";
        *text = box->text();
        box->button(button)->click();
    });
}

class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        useXdgFoldersIn(directory);
        editor = std::make_unique<qt::Editor>(sound, capture);
        ASSERT_TRUE(editor->start({}));
        settle();
        // The window opens at a size of the screen's; the tests' rows and columns are
        // measured in a client area of 640 x 480.
        window().resize(640, 480 + window().height() - window().clientSize().height);
        settle();
    }
    void TearDown() override {
        editor.reset();
        resetProgramState();
    }

    qt::QtMainWindow& window() { return editor->window(); }
    qt::ClientArea& client() { return window().clientArea(); }
    template <typename Widget>
    Widget* control(ControlId id) {
        return qobject_cast<Widget*>(window().childControls().widget(id));
    }
    QRgb pixel(int x, int y) { return client().image().pixel(x, y) & 0xFFFFFF; }

    void open(const Bytes& wav) {
        const std::string path = directory.file("sound.wav");
        writeFileBytes(path, wav);
        const std::string paths[] = {path};
        openNamedFiles(paths);
        settle();
    }

    // An entry of the Magnify list chosen, as the user picks it.
    void chooseMagnification(const QString& entry) {
        auto* list = qobject_cast<QComboBox*>(window().childControls().widget(control::magnificationCombo));
        const int index = list->findText(entry);
        ASSERT_GE(index, 0) << "no entry " << entry.toStdString();
        list->setCurrentIndex(index);
        emit list->activated(index);
        settle();
    }

    // A 16-bit mono sound of 2000 frames rising from silence, at one pixel a frame (it opens
    // at Fit, being longer than the view).
    void openRamp() {
        std::vector<std::int16_t> samples(2000);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i] = static_cast<std::int16_t>(i * 16);
        }
        open(canonicalWav(1, 16, 44100, samples16(samples)));
        chooseMagnification("1");
        current().viewStart = 0;
        sendCommand(command::refreshAll);
        settle();
    }

    void drag(int fromX, int toX) {
        QTest::mousePress(&client(), Qt::LeftButton, Qt::NoModifier, {fromX, inWave});
        QTest::mouseMove(&client(), {toX, inWave});
        QTest::mouseRelease(&client(), Qt::LeftButton, Qt::NoModifier, {toX, inWave});
        settle();
    }

    static AudioDocument& current() { return *documentTable.currentDocument; }

    // The dialog of that id, as the Qt layer made it.
    qt::TemplateDialog& dialogWindow(DialogId id) { return *editor->dialogs().find(id); }
    // A menu item chosen, as the user would: through the window's menu bar. The item is
    // named without its key ("Echo..." for "Echo...\tE"); submenus are searched too.
    void chooseMenuItem(const QString& menu, const QString& item) {
        for (QAction* bar : window().menuBar()->actions()) {
            if (bar->text() == menu && bar->menu() != nullptr) {
                if (QAction* found = findItem(*bar->menu(), item)) {
                    found->trigger();
                    settle();
                    return;
                }
            }
        }
        ADD_FAILURE() << "no menu item " << item.toStdString() << " in " << menu.toStdString();
    }

    VirtualSoundDevice sound;
    HeadlessCaptureDevice capture;
    std::unique_ptr<qt::Editor> editor;
    TemporaryDirectory directory;

private:
    static QAction* findItem(QMenu& menu, const QString& item) {
        for (QAction* action : menu.actions()) {
            if (action->menu() != nullptr) {
                if (QAction* inner = findItem(*action->menu(), item)) {
                    return inner;
                }
            } else if (action->text().section('\t', 0, 0) == item) {
                return action;
            }
        }
        return nullptr;
    }
};

}  // namespace tessarune::testing
