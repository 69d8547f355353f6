// The Help menu's windows over Qt: the manual in a text browser and the command index, a
// list of every command with a box that filters it as the user types.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QTextBrowser>

#include "platform/help_windows.h"

class QLineEdit;
class QTreeWidget;

namespace tessarune::qt {

class CommandIndexWindow final : public QDialog {
public:
    explicit CommandIndexWindow(QWidget* owner);

    QLineEdit& filterBox() { return *filter_; }
    QTreeWidget& list() { return *list_; }
    // Shown afresh: every command listed, nothing typed, the first one chosen.
    void start();

protected:
    // Enter, a double click or Run: the chosen command is given as its menu item gives it.
    void accept() override;
    // The arrow and page keys typed in the filter box move through the list.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fill(const QString& typed);

    QLineEdit* filter_;
    QTreeWidget* list_;
};

class QtHelpWindows final : public HelpWindows {
public:
    explicit QtHelpWindows(QWidget& owner) : owner_(owner) {}

    void showManual() override;
    void showCommandIndex() override;

    // Null until first shown.
    QTextBrowser* manual() const { return manual_; }
    CommandIndexWindow* commandIndex() const { return index_; }

private:
    QWidget& owner_;
    QPointer<QTextBrowser> manual_;  // owned by owner_
    QPointer<CommandIndexWindow> index_;  // owned by owner_
};

}  // namespace tessarune::qt
