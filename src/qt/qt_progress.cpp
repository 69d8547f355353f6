/*
 * Shows a progress dialog during long work and holds back calls that would disturb it. open()
 * marks work as shown, each update() moves the bar, handles pending events and reports whether to
 * go on, and close() releases the held calls to the event loop. The flag and the queue are shared
 * by the whole program, so one piece of work is shown at a time.
 */
#include "qt/qt_progress.h"

#include <chrono>
#include <vector>

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt/qt_text.h"

namespace tessarune::qt {

namespace {

// A fraction of 0.2567 becomes step 256, as the cast drops the rest.
constexpr int barSteps = 1000;

bool shown = false;
std::vector<std::function<void()>> waiting;

std::int64_t steadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void afterShownWork(std::function<void()> call) {
    if (shown) {
        waiting.push_back(std::move(call));
    } else {
        call();
    }
}

bool workIsShown() { return shown; }

ProgressWindow::ProgressWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      name_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      cancel_(new QPushButton("Cancel", this)) {
    setObjectName("progress");
    setWindowModality(Qt::ApplicationModal);
    bar_->setRange(0, barSteps);
    bar_->setMinimumWidth(320);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name_);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, [this] { pressCancel(); });
}

// The same window serves every piece of work, so each start clears the bar and the earlier Cancel.
void ProgressWindow::start(const QString& name, bool cancellable) {
    setWindowTitle(name);
    name_->setText(name);
    bar_->setValue(0);
    cancel_->setEnabled(cancellable);
    cancelPressed_ = false;
    show();
    raise();
    activateWindow();
}

void ProgressWindow::setFraction(double fraction) {
    bar_->setValue(static_cast<int>(fraction * barSteps));
}

// Counts once: the button is greyed after the first press. Work that cannot be cancelled starts
// with it greyed, so Esc does nothing either.
void ProgressWindow::pressCancel() {
    if (cancel_->isEnabled()) {
        cancelPressed_ = true;
        cancel_->setEnabled(false);
    }
}

void ProgressWindow::reject() { pressCancel(); }

// The window stays up until QtProgress::close() hides it, as the work may need time to stop.
void ProgressWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    pressCancel();
}

QtProgress::QtProgress(QWidget& owner)
    : window_(new ProgressWindow(&owner)), clock_(steadyMilliseconds) {}

QtProgress::~QtProgress() = default;

std::int64_t QtProgress::milliseconds() { return clock_(); }

void QtProgress::open(std::string_view name, bool cancellable) {
    // Set before the window appears, since showing it and handling events can already bring
    // resizes that have to wait.
    shown = true;
    window_->start(fromUtf8(name), cancellable);
    QCoreApplication::processEvents();
}

bool QtProgress::update(double fraction) {
    window_->setFraction(fraction);
    // A click on Cancel is handled in here, so the answer below already includes it.
    QCoreApplication::processEvents();
    return !window_->cancelPressed();
}

void QtProgress::close() {
    window_->hide();
    shown = false;
    // In the order they came, each after whatever handler is running now.
    for (std::function<void()>& call : waiting) {
        QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
    }
    waiting.clear();
}

}  // namespace tessarune::qt
