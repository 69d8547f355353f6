// The platform without a window: every message box is recorded, questions and file choosers
// are answered from scripts, child controls live in a registry, and posted commands wait in
// a queue that the test pumps.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/commands.h"
#include "platform/controls.h"
#include "platform/file_choosers.h"
#include "platform/main_window.h"
#include "platform/message_boxes.h"
#include "platform/timers.h"
#include "support/image_canvas.h"

namespace tessarune::testing {

struct ShownMessage {
    enum class Kind { warning, question };
    Kind kind;
    std::string text;
    std::string caption;

    bool operator==(const ShownMessage&) const = default;
};

struct MenuItem {
    CommandWord command;
    std::string label;

    bool operator==(const MenuItem&) const = default;
};

struct HeadlessControl {
    std::string text;
    std::vector<std::string> items;
    int current = -1;
    bool enabled = true;
    ScrollSettings scroll;
};

// What a chooser was asked, kept as owned strings.
struct ChooserCall {
    enum class Kind { open, save };
    Kind kind;
    std::string title;
    std::vector<std::string> filters;  // name and pattern, in pairs
    std::string defaultExtension;
    std::string initialPath;
    bool multiSelect;
    bool overwritePrompt;
};

class HeadlessPlatform final : public MessageBoxes,
                               public CommandChannel,
                               public Controls,
                               public MainWindow,
                               public Timers,
                               public FileChoosers {
public:
    HeadlessPlatform();
    // Installs this object as every platform service.
    void install();

    // MessageBoxes
    void warn(std::string_view text, std::string_view caption) override;
    // Takes the next scripted answer; a question nobody scripted fails the test.
    Answer ask(std::string_view text, std::string_view caption) override;

    // CommandChannel
    void post(CommandWord command) override;
    void send(CommandWord command) override;
    // Delivers the queued commands in order, also those posted meanwhile.
    void pump();

    // Controls: a control springs into being when first used.
    std::string text(ControlId id) override;
    void setText(ControlId id, std::string_view text) override;
    bool hasFocus(ControlId id) override;
    void setFocus(ControlId id) override;
    void setEnabled(ControlId id, bool enabled) override;
    void addItem(ControlId id, std::string_view text) override;
    void clearItems(ControlId id) override;
    void selectItem(ControlId id, int index) override;
    int currentItem(ControlId id) override;
    int findItemPrefix(ControlId id, int startAfter, std::string_view prefix) override;
    void setScrollSettings(ControlId id, const ScrollSettings& settings) override;
    void setScrollPosition(ControlId id, std::int32_t position) override;
    ScrollSettings scrollSettings(ControlId id) override;
    // The user typing into a box that has the focus: the text changes and notifies.
    void type(ControlId id, std::string_view text);
    // The user choosing a list entry: it is selected and notifies.
    void choose(ControlId id, int index);

    // MainWindow
    void setTitle(std::string_view title) override;
    void appendWindowMenuItem(CommandWord command, std::string_view label) override;
    void deleteWindowMenuItem(int position) override;
    void redrawMenuBar() override;
    ClientSize clientSize() override;
    Canvas* acquireCanvas() override;
    void releaseCanvas(Canvas& canvas) override;
    void postClose() override;
    // The document entries of the Window menu (after its two fixed items).
    std::vector<MenuItem> windowEntries() const;

    // Timers
    void startTimer(int id, int milliseconds) override;
    void stopTimer(int id) override;

    // FileChoosers
    std::vector<std::string> chooseOpen(const FileChooserRequest& request) override;
    std::optional<std::string> chooseSave(const FileChooserRequest& request) override;

    std::vector<ShownMessage> messages;
    std::deque<Answer> answers;

    std::deque<CommandWord> posted;
    std::vector<CommandWord> delivered;
    // Receives sent and pumped commands; none by default.
    std::function<void(CommandWord)> dispatcher;

    std::map<ControlId, HeadlessControl> controlRegistry;
    ControlId focus = 0;

    std::string title;
    std::vector<MenuItem> windowMenu;  // the whole Window menu
    int menuBarRedraws = 0;
    ClientSize client{640, 480};
    ImageCanvas canvas{640, 480};
    bool canvasAvailable = true;
    int canvasReleases = 0;
    int closeRequests = 0;

    std::map<int, int> runningTimers;  // id -> period in ms

    // Scripted chooser results, taken in order; an unscripted chooser is cancelled.
    std::deque<std::vector<std::string>> openResults;
    std::deque<std::optional<std::string>> saveResults;
    std::vector<ChooserCall> chooserCalls;
};

// A warning as the platform would have shown it.
ShownMessage warning(std::string_view text, std::string_view caption);
ShownMessage question(std::string_view text, std::string_view caption);

}  // namespace tessarune::testing
