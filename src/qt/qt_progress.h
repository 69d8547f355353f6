// Long work over Qt: an application-modal dialog with the work's name, a bar and Cancel. Each
// move of the bar lets Qt handle its waiting events, so that the windows stay painted; what
// would reach the program from the event loop meanwhile waits until the work is done.
#pragma once

#include <functional>

#include <QDialog>

#include "platform/progress.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tessarune::qt {

class ProgressWindow final : public QDialog {
public:
    explicit ProgressWindow(QWidget* owner);
    void start(const QString& name, bool cancellable);
    void setFraction(double fraction);
    bool cancelPressed() const { return cancelPressed_; }
    QPushButton& cancelButton() { return *cancel_; }

protected:
    // Esc and the close box are Cancel too.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void pressCancel();

    QLabel* name_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    bool cancelPressed_ = false;
};

class QtProgress final : public ProgressDisplay {
public:
    using Clock = std::function<std::int64_t()>;

    explicit QtProgress(QWidget& owner);
    ~QtProgress() override;

    std::int64_t milliseconds() override;
    void open(std::string_view name, bool cancellable) override;
    bool update(double fraction) override;
    void close() override;

    // Tests stand in for the steady clock.
    void setClock(Clock clock) { clock_ = std::move(clock); }
    ProgressWindow& window() { return *window_; }

private:
    ProgressWindow* window_;  // owned by the owner widget
    Clock clock_;
};

// Runs call at once, or, while long work is shown, queued on the event loop once it is
// done: the program's state must not change under the work.
void afterShownWork(std::function<void()> call);
// Whether long work is shown, its events being handled.
bool workIsShown();

}  // namespace tessarune::qt
