// A FLAC file opened in the real window and saved through the real chooser, whose file type
// gives a name typed without an extension its own.
#include <QFileDialog>

#include <memory>

#include "editor_fixture.h"
#include "support/sound_files.h"

namespace tessarune {
namespace {

using testing::EditorFixture;

class SoundFilesGui : public EditorFixture {};

QFileDialog* shownChooser() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

// Once the chooser is shown: picks the file type of that index as a user does, types a name
// and presses Enter, again while the chooser stays open (a key can be lost on a loaded
// machine). Past a minute every dialog is closed, so that nothing waits for ever. The test
// keeps the timer: its last tick may come after the test's end, or never.
std::unique_ptr<QTimer> saveThroughChooser(int typeIndex, const QString& typed) {
    auto timer = std::make_unique<QTimer>();
    QTimer* poll = timer.get();
    QObject::connect(poll, &QTimer::timeout, [poll, typeIndex, typed, tries = 0]() mutable {
        QFileDialog* chooser = shownChooser();
        if (++tries > 6000 ||
            (chooser == nullptr && tries > 1 && poll->property("answered").toBool())) {
            poll->stop();
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
                    dialog->reject();
                }
            }
            return;
        }
        if (chooser == nullptr || tries % 50 != 0) {
            return;
        }
        auto* types = chooser->findChild<QComboBox*>("fileTypeCombo");
        auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
        if (types == nullptr || name == nullptr) {
            ADD_FAILURE() << "the chooser has no file type or name box";
            chooser->reject();
            return;
        }
        // The arrow keys step through the types as the user's clicks would.
        for (int step = 0; step < types->count() && types->currentIndex() < typeIndex; ++step) {
            QTest::keyClick(types, Qt::Key_Down);
        }
        name->setText(typed);
        QTest::keyClick(name, Qt::Key_Return);
        poll->setProperty("answered", true);
    });
    poll->start(10);
    return timer;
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

    const auto chooser = saveThroughChooser(1, "typed");  // "FLAC file (*.flac)"
    chooseMenuItem("File", "Save As...");
    const testing::SoundRead read = testing::readSound(directory.file("typed.flac"));
    EXPECT_EQ(read.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    EXPECT_EQ(read.values, (std::vector<short>{0x100, -0x100, 0x200}));
    EXPECT_EQ(window().windowTitle(), "typed.flac (FLAC 16-bit) - Tessarune");
}

}  // namespace
}  // namespace tessarune
