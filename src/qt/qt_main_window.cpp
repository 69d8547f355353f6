/*
 * Turns the main window's Qt events into calls on the program, and the program's requests back
 * into changes to Qt widgets. The program draws on an image held by ClientArea: acquireCanvas
 * attaches the canvas to that image, releaseCanvas asks for a repaint, and paintEvent copies the
 * exposed part to the screen. The constructor builds menus and status bar first, because later
 * calls use the pointers they leave behind. Size changes pass through afterShownWork, so that a
 * layout does not run in the middle of long work. Closing first asks the program, then keeps the
 * window's place and quits.
 */
#include "qt/qt_main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QMenu>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>

#include "document/command_ids.h"
#include "program/command_dispatcher.h"
#include "program/recent_files.h"
#include "qt/icons.h"
#include "qt/qt_progress.h"
#include "qt/qt_text.h"
#include "platform/settings_store.h"
#include "ui/main_window_procedure.h"
#include "ui/menu_table.h"
#include "ui/window_place.h"
#include "view/mouse_selection.h"

namespace tessarune::qt {

namespace {

// The image has this size until the first resize event; it is also the client size used when Qt
// reports no screen.
constexpr int clientWidth = 640;
constexpr int clientHeight = 480;
// Room for the toolbar, a little waveform and the strip.
constexpr int minimumClientWidth = 500;
constexpr int minimumClientHeight = 300;

// rgb() carries alpha in its top byte; the mask leaves 0xRRGGBB, so opaque white 0xFFFFFFFF
// becomes 0xFFFFFF.
Colour colourOf(const QColor& colour) { return colour.rgb() & 0xFFFFFF; }

// The window background and the face of menus and buttons, from the style's palette.
Colour windowColour() { return colourOf(QApplication::palette().color(QPalette::Base)); }
Colour menuColour() { return colourOf(QApplication::palette().color(QPalette::Window)); }

void dispatch(CommandWord command) { dispatchCommand(command); }

// The toolbar's controls and the painted labels share a small font, as their places are
// measured for one.
QFont controlFont() {
    QFont font = QApplication::font();
    font.setPointSizeF(8.0);
    return font;
}

}  // namespace

// Calls itself for a submenu, so nesting may go to any depth. Command actions are also entered in
// commandActions_, one per command, where setMenuItemEnabled finds them.
void QtMainWindow::addItems(QMenu& menu, std::span<const MenuItem> items) {
    for (const MenuItem& item : items) {
        switch (item.kind) {
            case MenuItem::Kind::separator:
                menu.addSeparator();
                break;
            case MenuItem::Kind::submenu:
                addItems(*menu.addMenu(fromUtf8(item.text)), item.submenu);
                break;
            case MenuItem::Kind::command: {
                // The lambda outlives this loop, so it holds its own copy of the command.
                const CommandWord command = item.command;
                QAction* action = menu.addAction(fromUtf8(item.text));
                QObject::connect(action, &QAction::triggered, [command] { dispatch(command); });
                commandActions_[command] = action;
                break;
            }
            case MenuItem::Kind::recentFiles:
                // The entries go before this separator, which shows only beneath some.
                recentMenu_ = &menu;
                // This separator is also the anchor for showRecentFiles, which inserts in front of
                // it; the entries thus keep their place even if the table has more items below.
                recentEnd_ = menu.addSeparator();
                recentEnd_->setVisible(false);
                // A file may have gone since the list was last shown.
                QObject::connect(&menu, &QMenu::aboutToShow, [] { tessarune::showRecentFiles(); });
                break;
        }
    }
}

namespace {

// Turns a QAbstractSlider action into the program's scroll code. An action without a counterpart
// gives nullopt, on which scrolled() does nothing.
std::optional<ScrollCode> scrollCodeOf(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            return ScrollCode::lineLeft;
        case QAbstractSlider::SliderSingleStepAdd:
            return ScrollCode::lineRight;
        case QAbstractSlider::SliderPageStepSub:
            return ScrollCode::pageLeft;
        case QAbstractSlider::SliderPageStepAdd:
            return ScrollCode::pageRight;
        case QAbstractSlider::SliderToMinimum:
            return ScrollCode::left;
        case QAbstractSlider::SliderToMaximum:
            return ScrollCode::right;
        // Sent while the thumb is dragged; letting go is reported apart, by the sliderReleased
        // handler in createControl.
        case QAbstractSlider::SliderMove:
            return ScrollCode::thumbTrack;
        default:
            return std::nullopt;
    }
}

}  // namespace

ImageTextCanvas::ImageTextCanvas() : PixelCanvas(0xFFFFFF, 0xF0F0F0) {}

// Has to run again whenever the image is replaced, since the canvas keeps a raw pointer to its
// pixels. The last argument is the row length in pixels, not bytes: a 640-pixel RGB32 row takes
// 2560 bytes, which gives 640.
void ImageTextCanvas::attach(QImage& image) {
    image_ = &image;
    setSystemColours(windowColour(), menuColour());
    // bits() of an image that is not shared: the pointer stays valid while we draw.
    retarget(reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(),
             static_cast<int>(image.bytesPerLine() / 4));
}

// Needs attach() first. The rectangle is as large as the whole image but starts at x, y, so text
// is not cut at some narrower width, only where the image ends. fromRgb ignores the top byte of
// the colour, so text is opaque.
void ImageTextCanvas::text(int x, int y, std::string_view text, Colour colour) {
    QPainter painter(image_);
    painter.setFont(controlFont());
    painter.setPen(QColor::fromRgb(colour));
    painter.drawText(QRect(x, y, image_->width(), image_->height()), Qt::AlignLeft | Qt::AlignTop,
                     fromUtf8(text));
}

ClientArea::ClientArea(QWidget* parent)
    : QWidget(parent), image_(clientWidth, clientHeight, QImage::Format_RGB32) {
    image_.fill(QApplication::palette().color(QPalette::Window));
    // Without tracking, Qt reports moves only while a button is held, and mouseMoved would miss
    // plain hovering.
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(minimumClientWidth, minimumClientHeight);
    // Tells Qt not to clear the background first; this holds because paintEvent covers the whole
    // exposed rectangle with image pixels.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Source and target rectangle are the same, as image and widget share one coordinate system.
// Nothing is drawn afresh here: whatever is to appear must already be in the image.
void ClientArea::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.drawImage(event->rect(), image_, event->rect());
}

// Every new size is laid out as a restored window is; during long work the picture so far
// stays until the work is done.
void ClientArea::resizeEvent(QResizeEvent*) {
    // An event with an unchanged size keeps the image and its picture, but the layout below is
    // still asked for.
    if (image_.size() != size()) {
        QImage resized(size(), QImage::Format_RGB32);
        resized.fill(QApplication::palette().color(QPalette::Window));
        // The layout is put off while work is shown, so the old picture is copied to the top left
        // and any added area stays in the background colour until then.
        if (workIsShown()) {
            QPainter(&resized).drawImage(0, 0, image_);
        }
        // Pixel pointers taken from the old image end here; the next acquireCanvas attaches to the
        // new one.
        image_ = resized;
    }
    afterShownWork([] { mainWindowSized(SizeChange::restored); });
}

// Positions go on in client pixels, which are also image pixels. Shift matters only for the left
// button, and buttons other than left and right do nothing.
void ClientArea::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        mainWindowButtonDown(at.x(), at.y(), event->modifiers().testFlag(Qt::ShiftModifier));
    } else if (event->button() == Qt::RightButton) {
        mainWindowContextMenu(at.x(), at.y());
    }
}

void ClientArea::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    mouseMoved(at.x(), at.y());
}

void ClientArea::leaveEvent(QEvent*) { mouseLeft(); }

void ClientArea::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        mainWindowButtonUp(at.x(), at.y());
    }
}

// A wheel turns in notches of 120; finer wheels and touchpads add up to whole notches.
void ClientArea::wheelEvent(QWheelEvent* event) {
    const QPoint turned = event->angleDelta();
    // Sideways turning counts only when the event has no vertical part. Three events of 50 add up
    // to 150: the third gives one step and leaves 30 for later. Division rounds towards zero, so
    // -150 gives -1 step and leaves -30.
    wheelTurn_ += turned.y() != 0 ? turned.y() : turned.x();
    const int steps = wheelTurn_ / notch;
    wheelTurn_ -= steps * notch;
    if (steps != 0) {
        const QPoint at = event->position().toPoint();
        mouseWheel(at.x(), at.y(), steps, event->modifiers().testFlag(Qt::ControlModifier));
    }
    // Accepted even when no whole notch came together, so that Qt does not hand the event on to
    // the parent widget.
    event->accept();
}

// Qt delivers the drop only if the drag was accepted here. Any kind of URL passes this test;
// dropEvent then keeps the local files, so the list it opens can be empty.
void ClientArea::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void ClientArea::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            paths.push_back(url.toLocalFile().toStdString());
        }
    }
    event->acceptProposedAction();
    openNamedFiles(paths);
}

// The client area comes first because controls_ places its widgets on it. Both builders run before
// the constructor ends, so the menu and label pointers are set by the time other methods use them.
QtMainWindow::QtMainWindow() : client_(new ClientArea(this)) {
    setWindowTitle("Tessarune");
    setWindowIcon(iconForResource(programIcon));
    setCentralWidget(client_);
    client_->setFont(controlFont());
    controls_ = std::make_unique<WidgetControls>(*client_, dispatch);
    controls_->fitListsToEntries();
    buildMenus();
    buildStatusBar();
}

// Members go before the QMainWindow base, so controls_ is destroyed while the client area, a child
// widget deleted by the base, still exists.
QtMainWindow::~QtMainWindow() = default;

// windowMenu_ is found by its position in the table, so moving a menu there means changing
// windowMenuPosition too. The methods for window items use the pointer without a check.
void QtMainWindow::buildMenus() {
    const std::span<const Menu> menus = tessarune::menuBar();
    for (std::size_t i = 0; i < menus.size(); ++i) {
        QMenu* menu = QMainWindow::menuBar()->addMenu(fromUtf8(menus[i].title));
        addItems(*menu, menus[i].items);
        if (static_cast<int>(i) == windowMenuPosition) {
            windowMenu_ = menu;
        }
    }
}

// The selection's field takes the room that is left; the others are as wide as their text.
void QtMainWindow::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(true);
    // The index is the StatusField value, as in setStatusText, so the fields stand in the order of
    // the enumeration. A stretch of 1 against 0 gives the selection all spare width.
    for (std::size_t i = 0; i < statusFields_.size(); ++i) {
        statusFields_[i] = new QLabel(bar);
        const bool selection = static_cast<StatusField>(i) == StatusField::selection;
        bar->addWidget(statusFields_[i], selection ? 1 : 0);
    }
}

// Gives false, with nothing connected, when the control could not be made. A scrollbar also gets
// its signals wired: actions go to scrolled(), the end of a drag to the handler below.
bool QtMainWindow::createControl(const ControlTemplate& control) {
    if (!controls_->create(control)) {
        return false;
    }
    if (QScrollBar* bar = controls_->scrollbar(control.id)) {
        connect(bar, &QAbstractSlider::actionTriggered, this, &QtMainWindow::scrolled);
        // One release yields two calls in a fixed order: first the final thumb position, then the
        // end of scrolling.
        connect(bar, &QAbstractSlider::sliderReleased, this, [bar] {
            horizontalScroll(ScrollCode::thumbPosition, bar->sliderPosition());
            horizontalScroll(ScrollCode::endScroll, 0);
        });
    }
    return true;
}

// The program moves the thumb itself; Qt's own step is replaced by where it put it.
void QtMainWindow::scrolled(int action) {
    QScrollBar* bar = controls_->scrollbar(control::scrollbar);
    const std::optional<ScrollCode> code = scrollCodeOf(action);
    if (bar == nullptr || !code) {
        return;
    }
    // While actionTriggered is handled, sliderPosition() already holds the place Qt proposes but
    // value() does not yet. Setting the slider position afterwards therefore overrides Qt's step:
    // if Qt proposes 40 and the program settles on 35, the bar ends at 35.
    horizontalScroll(*code, bar->sliderPosition());
    bar->setSliderPosition(controls_->scrollSettings(control::scrollbar).position);
}

// The window opens where the last run left it; the first time it takes about two thirds of
// the screen, centred.
void QtMainWindow::show() {
    if (!restoreKeptPlace()) {
        placeOnScreen();
    }
    // The size and place are set before this call, so the window first appears where it belongs.
    QMainWindow::show();
    // Keys start as commands, not as typing into the first box.
    client_->setFocus(Qt::OtherFocusReason);
}

// False means that no place was restored: there is no settings store, nothing was kept, or Qt
// refused the bytes. show() then falls back on placeOnScreen().
bool QtMainWindow::restoreKeptPlace() {
    SettingsStore* store = installedSettingsStore();
    if (store == nullptr) {
        return false;
    }
    const std::optional<std::vector<std::uint8_t>> kept = store->bytes(windowPlaceSetting);
    // A damaged block is refused by Qt, and a place off every screen is moved onto one.
    return kept && restoreGeometry(QByteArray(reinterpret_cast<const char*>(kept->data()),
                                              static_cast<qsizetype>(kept->size())));
}

void QtMainWindow::placeOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        // With no screen to measure, the client area gets its default size, and the bars' heights
        // are added because resize() counts them in.
        resize(clientWidth, clientHeight + QMainWindow::menuBar()->sizeHint().height() +
                                statusBar()->sizeHint().height());
        return;
    }
    const QRect available = screen->availableGeometry();
    const ClientSize size = startingWindowSize({available.width(), available.height()});
    resize(size.width, size.height);
    // Subtracting the window's own centre turns a centre point into a top left corner. For an
    // available area of 1920 by 1040 at 0, 0 and a window of 1280 by 693, that is (959, 519) less
    // (639, 346), or (320, 173).
    move(available.center() - rect().center());
}

// Writes the setting that restoreKeptPlace reads. Without a store the place is simply not kept.
void QtMainWindow::keepPlace() {
    if (SettingsStore* store = installedSettingsStore()) {
        const QByteArray place = saveGeometry();
        store->setBytes(windowPlaceSetting,
                        {reinterpret_cast<const std::uint8_t*>(place.constData()),
                         static_cast<std::size_t>(place.size())});
        store->commit();
    }
}

// A shown dialog is application-modal, which keeps input away from the window; the menu
// bar is greyed as well so that the state is visible.
void QtMainWindow::setEnabled(bool enabled) { QMainWindow::menuBar()->setEnabled(enabled); }

void QtMainWindow::takeFocus() {
    activateWindow();
    client_->setFocus(Qt::OtherFocusReason);
}

void QtMainWindow::setTitle(std::string_view title) { setWindowTitle(fromUtf8(title)); }

void QtMainWindow::setStatusText(StatusField field, std::string_view text) {
    statusFields_[static_cast<std::size_t>(field)]->setText(fromUtf8(text));
}

void QtMainWindow::appendWindowMenuItem(CommandWord command, std::string_view label) {
    // An ampersand in a file name is a letter, not a mnemonic.
    QString text = fromUtf8(label);
    // "R&B" becomes "R&&B", which Qt shows as "R&B" again.
    text.replace('&', "&&");
    connect(windowMenu_->addAction(text), &QAction::triggered, [command] { dispatch(command); });
}

// The position counts from 0 over every action in the menu, separators and fixed items included.
// One out of range is ignored.
void QtMainWindow::deleteWindowMenuItem(int position) {
    const QList<QAction*> actions = windowMenu_->actions();
    if (position >= 0 && position < actions.size()) {
        QAction* action = actions[position];
        windowMenu_->removeAction(action);
        delete action;
    }
}

// Replaces the whole list. The old actions are taken out and deleted before the new ones are made,
// and each new one goes directly before the separator, so A, B, C appear in that order. The menu
// table must hold a recentFiles entry, as both menu pointers are used unchecked, even for an empty
// list.
void QtMainWindow::showRecentFiles(std::span<const RecentFileItem> items) {
    for (QAction* action : recentActions_) {
        recentMenu_->removeAction(action);
        delete action;
    }
    recentActions_.clear();
    for (const RecentFileItem& item : items) {
        auto* action = new QAction(fromUtf8(item.label), recentMenu_);
        action->setEnabled(item.available);
        const CommandWord command = item.command;
        connect(action, &QAction::triggered, [command] { dispatch(command); });
        recentMenu_->insertAction(recentEnd_, action);
        recentActions_.push_back(action);
    }
    recentEnd_->setVisible(!items.empty());
}

void QtMainWindow::redrawMenuBar() { QMainWindow::menuBar()->update(); }

// Reaches only commands from the menu table; window items and recent files are not in the map. An
// unknown command is ignored.
void QtMainWindow::setMenuItemEnabled(CommandWord command, bool enabled) {
    if (const auto found = commandActions_.find(command); found != commandActions_.end()) {
        found->second->setEnabled(enabled);
    }
}

ClientSize QtMainWindow::clientSize() { return {client_->width(), client_->height()}; }

// Attaches anew on each call, because a resize may have replaced the image since the last one. The
// drawing reaches the screen after releaseCanvas.
Canvas* QtMainWindow::acquireCanvas() {
    canvas_.attach(client_->image());
    return &canvas_;
}

// update() only schedules a paint, and Qt merges several requests into one.
void QtMainWindow::releaseCanvas(Canvas&) { client_->update(); }

// Queued, so the close event arrives after the running handler has returned and not in the middle
// of it.
void QtMainWindow::postClose() { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); }

void QtMainWindow::popUpMenu(int x, int y, std::span<const PopupItem> items) {
    QMenu menu(this);
    for (const PopupItem& item : items) {
        QAction* action = menu.addAction(fromUtf8(item.text));
        action->setData(static_cast<qulonglong>(item.command));
    }
    // exec() waits until the menu closes and gives null if nothing was chosen. The choice is read
    // while the local menu, which owns the action, still exists.
    if (const QAction* chosen = menu.exec(client_->mapToGlobal(QPoint(x, y)))) {
        sendCommand(static_cast<CommandWord>(chosen->data().toULongLong()));
    }
}

void QtMainWindow::closeEvent(QCloseEvent* event) {
    // The work's Cancel ends it; the window closes only once it has.
    if (workIsShown() && !closed_) {
        event->ignore();
        return;
    }
    if (closed_ || mainWindowCloseRequested()) {
        // closed_ is set before quit(), which may itself send the windows another close event;
        // that one is accepted without asking the program or storing the place a second time.
        if (!closed_) {
            keepPlace();
        }
        closed_ = true;
        event->accept();
        QApplication::quit();
    } else {
        event->ignore();
    }
}

void QtMainWindow::changeEvent(QEvent* event) {
    // Minimising is not passed on. resizeEvent reports every size as restored, so within this
    // class only this handler reports a maximised window.
    if (event->type() == QEvent::WindowStateChange && !isMinimized()) {
        const SizeChange change = isMaximized() ? SizeChange::maximised : SizeChange::restored;
        afterShownWork([change] { mainWindowSized(change); });
    }
    QMainWindow::changeEvent(event);
}

}  // namespace tessarune::qt
