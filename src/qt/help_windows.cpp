/*
 * Shows two windows that are built on first use and then kept: the manual, rendered from a
 * Markdown resource, and a searchable list of commands. In the index, each change of the typed
 * text rebuilds the list, and each row carries its command's number. Accepting a row hides the
 * window and posts that number to the program.
 */
#include "qt/help_windows.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/commands.h"
#include "qt/qt_text.h"
#include "ui/command_index.h"

// Outside any namespace, as the resource's own functions are.
static void loadManualResource() { Q_INIT_RESOURCE(manual); }

namespace tessarune::qt {

namespace {

// The manual is built into the program, so it is found wherever the program is installed.
constexpr const char* manualResource = ":/tessarune/manual.md";
// Column 0 of each row keeps the command's number under this role; fill writes it and accept reads
// it back.
constexpr int commandRole = Qt::UserRole;

// The resource must be registered before the file is opened. On failure the message itself becomes
// the manual's text, so the window still opens.
QString manualText() {
    loadManualResource();
    QFile file(manualResource);
    if (!file.open(QIODevice::ReadOnly)) {
        return "The manual could not be read.";
    }
    return QString::fromUtf8(file.readAll());
}

// About half the screen's width and most of its height, as a reading window.
QSize readingSize(const QWidget& owner) {
    // An available area of 1920 by 1080 gives 960 by 864; one of 1024 by 768 gives 640 by 614, as
    // half the width falls below the minimum.
    const QScreen* screen = owner.screen();
    const QSize available = screen != nullptr ? screen->availableSize() : QSize(1280, 800);
    return {std::max(640, available.width() / 2), std::max(480, available.height() * 4 / 5)};
}

// show() does nothing for a window that is already visible, perhaps behind others, so it is also
// raised and given the focus.
void bringToFront(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace

CommandIndexWindow::CommandIndexWindow(QWidget* owner)
    : QDialog(owner), filter_(new QLineEdit(this)), list_(new QTreeWidget(this)) {
    setWindowTitle("Command Index");
    filter_->setPlaceholderText("Type a command, a key or a menu");
    filter_->setClearButtonEnabled(true);
    list_->setColumnCount(3);
    list_->setHeaderLabels({"Command", "Key", "Menu"});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // A click in the list leaves the keyboard focus in the filter box, so the user can go on
    // typing.
    list_->setFocusProxy(filter_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* run = buttons->addButton("Run", QDialogButtonBox::AcceptRole);
    // As the default button, Run is pressed by Enter in the filter box.
    run->setDefault(true);
    buttons->addButton(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::accepted, this, &CommandIndexWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CommandIndexWindow::reject);
    connect(list_, &QTreeWidget::itemActivated, this, &CommandIndexWindow::accept);
    connect(filter_, &QLineEdit::textChanged, this, &CommandIndexWindow::fill);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filter_);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    resize(560, 480);
}

void CommandIndexWindow::start() {
    filter_->clear();
    // clear() signals no change when the box was already empty, so the list is filled here in
    // either case.
    fill({});
    filter_->setFocus();
}

void CommandIndexWindow::fill(const QString& typed) {
    list_->clear();
    for (const CommandIndexEntry& entry :
         filterCommandIndex(commandIndex(), typed.toStdString())) {
        auto* row = new QTreeWidgetItem(
            list_, {fromUtf8(entry.name), fromUtf8(entry.keys), fromUtf8(entry.menu)});
        row->setData(0, commandRole, static_cast<uint>(entry.command));
    }
    // The first match is chosen, so Enter can run it at once. Without a match topLevelItem(0) is
    // null, nothing is chosen and accept does nothing.
    list_->setCurrentItem(list_->topLevelItem(0));
}

void CommandIndexWindow::accept() {
    // Enter reaches both the list and the Run button; the first runs the command.
    const QTreeWidgetItem* chosen = list_->currentItem();
    if (!isVisible() || chosen == nullptr) {
        return;
    }
    const auto command = static_cast<CommandWord>(chosen->data(0, commandRole).toUInt());
    // Hiding comes before posting: it makes a second accept for the same key press fail the
    // visibility test above.
    hide();
    if (QWidget* owner = parentWidget()) {
        owner->activateWindow();
    }
    postCommand(command);
}

void CommandIndexWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The filter box has the focus but makes no use of these keys, so they arrive here and
            // are passed on to the list. The rest go to QDialog, which handles Escape and Enter.
            QCoreApplication::sendEvent(list_, event);
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void QtHelpWindows::showManual() {
    if (manual_ == nullptr) {
        manual_ = new QTextBrowser(&owner_);
        // A widget with a parent would otherwise be drawn inside it; the flag makes it a separate
        // window that the owner still deletes.
        manual_->setWindowFlag(Qt::Window);
        manual_->setWindowTitle("Tessarune Manual");
        manual_->setOpenExternalLinks(true);
        manual_->setMarkdown(manualText());
        manual_->resize(readingSize(owner_));
    }
    bringToFront(*manual_);
}

void QtHelpWindows::showCommandIndex() {
    if (index_ == nullptr) {
        index_ = new CommandIndexWindow(&owner_);
    }
    // Run on each showing, so an earlier filter text does not linger.
    index_->start();
    bringToFront(*index_);
}

}  // namespace tessarune::qt
