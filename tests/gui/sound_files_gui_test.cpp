// A FLAC file opened in the real window and saved through the real chooser, whose file type
// gives a name typed without an extension its own.
#include <QFileDialog>

#include "support/sound_files.h"
#include "editor_fixture.h"

namespace tessarune {
namespace {

using testing::EditorFixture;

class SoundFilesGui : public EditorFixture {};

// Once the chooser is shown: picks the file type of that index as a user does, types a name
// and presses Enter.
void saveThroughChooser(int typeIndex, const QString& typed) {
    auto* poll = new QTimer;
    // A chooser that never shows fails the test below. One that shows late, on a loaded
    // machine, is still answered; past a minute every dialog is closed, so nothing waits.
    QObject::connect(poll, &QTimer::timeout, [poll, typeIndex, typed, tries = 0]() mutable {
        if (++tries > 6000) {
            poll->stop();
            poll->deleteLater();
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
                    dialog->reject();
                }
            }
            return;
        }
        QFileDialog* chooser = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
                chooser = dialog;
            }
        }
        if (chooser == nullptr) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        auto* types = chooser->findChild<QComboBox*>("fileTypeCombo");
        auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
        if (types == nullptr || name == nullptr) {
            ADD_FAILURE() << "the chooser has no file type or name box";
            chooser->reject();
            return;
        }
        // The arrow keys step through the types as the user's clicks would.
        while (types->currentIndex() < typeIndex) {
            QTest::keyClick(types, Qt::Key_Down);
        }
        name->setText(typed);
        QTest::keyClick(name, Qt::Key_Return);
    });
    poll->start(10);
}

TEST_F(SoundFilesGui, SaveAsFlacByTheFileTypeAndTheTitleSaysSo) {
    const std::string path = directory.file("take.flac");
    testing::writeIntegerSound(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1, 48000, 24,
                               {0x10000, -0x10000, 0x20000});
    const std::string paths[] = {path};
    openNamedFiles(paths);
    testing::settle();
    ASSERT_EQ(documentTable.documentCount, 1);
    EXPECT_EQ(window().windowTitle(), "take.flac (FLAC 24-bit) - Tessarune");

    saveThroughChooser(1, "typed");  // "FLAC file (*.flac)"
    chooseMenuItem("File", "Save As...");
    const testing::SoundRead read = testing::readSound(directory.file("typed.flac"));
    EXPECT_EQ(read.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    EXPECT_EQ(read.values, (std::vector<short>{0x100, -0x100, 0x200}));
    EXPECT_EQ(window().windowTitle(), "typed.flac (FLAC 16-bit) - Tessarune");
}

}  // namespace
}  // namespace tessarune
