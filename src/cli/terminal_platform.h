// The platform services for a terminal: messages go to stderr, there is no window.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/commands.h"
#include "platform/controls.h"
#include "platform/main_window.h"
#include "platform/message_boxes.h"
#include "platform/progress.h"

namespace tessarune {

class TerminalMessageBoxes final : public MessageBoxes {
public:
    // Messages name the file being worked on, since many can pass in one run.
    void setSubject(std::string_view subject) { subject_ = subject; }
    // While a job reads one file and writes another, a failure to load names the file read;
    // empty, every message names the subject.
    void setReadSubject(std::string_view subject) { readSubject_ = subject; }
    void warn(std::string_view text, std::string_view caption) override;
    // Nobody can answer in a batch run, so every question is cancelled.
    Answer ask(std::string_view text, std::string_view caption) override;
    // What the command line asked for is done without asking, silently.
    Answer confirm(std::string_view, std::string_view) override { return Answer::yes; }
    // Messages shown so far: a command that showed one was refused or went wrong.
    int shownCount() const { return shown_; }

private:
    void print(std::string_view text, std::string_view caption, std::string_view suffix);

    std::string subject_;
    std::string readSubject_;
    int shown_ = 0;
};

// Commands ask for window refreshes only; without a window there is nothing to do.
class TerminalCommandChannel final : public CommandChannel {
public:
    void post(CommandWord) override {}
    void send(CommandWord) override {}
};

// Documents opened in a batch run still keep their Window menu entries and title; with no
// window they go nowhere. The benchmarks give it a canvas to draw on.
class TerminalMainWindow : public MainWindow {
public:
    bool createControl(const ControlTemplate&) override { return true; }
    void show() override {}
    void setEnabled(bool) override {}
    void takeFocus() override {}
    void setTitle(std::string_view) override {}
    void setStatusText(StatusField, std::string_view) override {}
    void appendWindowMenuItem(CommandWord, std::string_view) override {}
    void deleteWindowMenuItem(int) override {}
    void redrawMenuBar() override {}
    void showRecentFiles(std::span<const RecentFileItem>) override {}
    void setMenuItemEnabled(CommandWord, bool) override {}
    ClientSize clientSize() override { return {640, 480}; }
    Canvas* acquireCanvas() override { return nullptr; }
    void releaseCanvas(Canvas&) override {}
    void postClose() override {}
    void popUpMenu(int, int, std::span<const PopupItem>) override {}
};

// The position boxes and lists that edits keep up to date; nobody sees them in a batch run.
class TerminalControls final : public Controls {
public:
    std::string text(ControlId) override { return {}; }
    void setText(ControlId, std::string_view) override {}
    bool hasFocus(ControlId) override { return false; }
    void setFocus(ControlId) override {}
    void setEnabled(ControlId, bool) override {}
    Rect geometry(ControlId) override { return {}; }
    void setGeometry(ControlId, const Rect&) override {}
    bool isChecked(ControlId) override { return false; }
    void setChecked(ControlId, bool) override {}
    void addItem(ControlId, std::string_view) override {}
    void insertItem(ControlId, int, std::string_view) override {}
    void removeItem(ControlId, int) override {}
    void clearItems(ControlId) override {}
    void selectItem(ControlId, int) override {}
    int currentItem(ControlId) override { return -1; }
    int findItemPrefix(ControlId, int, std::string_view) override { return -1; }
    void setSliderRange(ControlId, int, int) override {}
    void setSliderTicks(ControlId, int) override {}
    void setSliderPosition(ControlId, int) override {}
    int sliderPosition(ControlId) override { return 0; }
    void setScrollSettings(ControlId, const ScrollSettings&) override {}
    void setScrollPosition(ControlId, std::int32_t) override {}
    ScrollSettings scrollSettings(ControlId) override { return {}; }
};

// Work that runs over a second, shown as one line ("Vibrate: 42%") rewritten in place and
// cleared when the work ends. Nobody answers a batch run: Ctrl+C ends it, and the save in
// progress leaves no temporary file.
class TerminalProgress final : public ProgressDisplay {
public:
    explicit TerminalProgress(std::ostream& out) : out_(out) {}
    std::int64_t milliseconds() override;
    void open(std::string_view name, bool cancellable) override;
    bool update(double fraction) override;
    void close() override;
    bool offersCancel() const override { return false; }

private:
    std::ostream& out_;
    std::string name_;
    int shownPercent_ = -1;
};

inline constexpr std::int64_t terminalProgressDelayMs = 1000;

// Installs the services for the life of the process and returns the message boxes.
TerminalMessageBoxes& installTerminalPlatform();
// Shows long work on stderr when stderr is a terminal and the run is not quiet.
void installTerminalProgress(bool quiet);

}  // namespace tessarune
