// The platform without a window: every message box is recorded, questions and file choosers
// are answered from scripts, child controls live in a registry, and posted commands wait in
// a queue that the test pumps.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/commands.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/file_choosers.h"
#include "platform/help_windows.h"
#include "platform/main_window.h"
#include "platform/message_boxes.h"
#include "platform/plot_windows.h"
#include "platform/progress.h"
#include "platform/settings_store.h"
#include "platform/timers.h"
#include "support/image_canvas.h"
#include "support/headless_capture_device.h"
#include "support/virtual_sound_device.h"

namespace tessarune::testing {

struct ShownMessage {
    enum class Kind { warning, question };
    Kind kind;
    std::string text;
    std::string caption;

    bool operator==(const ShownMessage&) const = default;
    // Readable in a failed expectation.
    friend void PrintTo(const ShownMessage& message, std::ostream* out) {
        *out << '"' << message.text << "\" / \"" << message.caption << '"';
    }
};

struct MenuItem {
    CommandWord command;
    std::string label;

    bool operator==(const MenuItem&) const = default;
    friend void PrintTo(const MenuItem& item, std::ostream* out) {
        *out << item.command << " \"" << item.label << '"';
    }
};

// The settings a run keeps, in memory: what one HeadlessPlatform's run writes, the next
// start-up on the same platform reads.
class MemorySettingsStore final : public SettingsStore {
public:
    using Value = std::variant<std::string, std::int64_t, double, std::vector<std::uint8_t>>;

    std::optional<std::string> text(std::string_view key) override;
    void setText(std::string_view key, std::string_view value) override;
    std::optional<std::int64_t> integer(std::string_view key) override;
    void setInteger(std::string_view key, std::int64_t value) override;
    std::optional<double> real(std::string_view key) override;
    void setReal(std::string_view key, double value) override;
    std::optional<std::vector<std::uint8_t>> bytes(std::string_view key) override;
    void setBytes(std::string_view key, std::span<const std::uint8_t> value) override;
    void remove(std::string_view key) override;
    void commit() override { ++commits; }

    // A value as a hand-edited file could hold it: any kind under any name. A number read
    // as the other kind of number converts, as it does from a text file.
    std::map<std::string, Value, std::less<>> values;
    int commits = 0;
};

struct RecentEntry {
    CommandWord command;
    std::string label;
    bool available;

    bool operator==(const RecentEntry&) const = default;
    friend void PrintTo(const RecentEntry& entry, std::ostream* out) {
        *out << entry.command << " \"" << entry.label << '"' << (entry.available ? "" : " greyed");
    }
};

struct HeadlessControl {
    std::string text;
    std::vector<std::string> items;
    int current = -1;
    bool editBox = false;  // says when it takes or loses the focus
    bool enabled = true;
    bool checked = false;
    Rect place;
    int sliderMinimum = 0;
    int sliderMaximum = 100;
    int sliderTicks = 0;
    int sliderPosition = 0;
    ScrollSettings scroll;
};

// Child controls in a registry: a control springs into being when first used. Notifications
// go to the owner (the main window's dispatcher or a dialog's procedure).
class HeadlessControls : public Controls {
public:
    std::string text(ControlId id) override;
    void setText(ControlId id, std::string_view text) override;
    bool hasFocus(ControlId id) override;
    void setFocus(ControlId id) override;
    void setEnabled(ControlId id, bool enabled) override;
    Rect geometry(ControlId id) override;
    void setGeometry(ControlId id, const Rect& place) override;
    bool isChecked(ControlId id) override;
    void setChecked(ControlId id, bool checked) override;
    void addItem(ControlId id, std::string_view text) override;
    void insertItem(ControlId id, int index, std::string_view text) override;
    void removeItem(ControlId id, int index) override;
    void clearItems(ControlId id) override;
    void selectItem(ControlId id, int index) override;
    int currentItem(ControlId id) override;
    int findItemPrefix(ControlId id, int startAfter, std::string_view prefix) override;
    void setSliderRange(ControlId id, int minimum, int maximum) override;
    void setSliderTicks(ControlId id, int frequency) override;
    void setSliderPosition(ControlId id, int position) override;
    int sliderPosition(ControlId id) override;
    void setScrollSettings(ControlId id, const ScrollSettings& settings) override;
    void setScrollPosition(ControlId id, std::int32_t position) override;
    ScrollSettings scrollSettings(ControlId id) override;
    Canvas* acquireCanvas(ControlId id) override;
    void releaseCanvas(ControlId id) override;

    // The user moving a slider with a key or a click: the slider takes its own step, then
    // the owner sees the action.
    void slide(ControlId id, SliderAction action);
    // The user dragging a slider's thumb to position and letting it go.
    void dragSlider(ControlId id, int position);
    // The user moves the keyboard focus to another control: the control losing it and the
    // one taking it say so.
    void moveFocus(ControlId to);

    // The user typing into a box, moving the focus there first: the text changes and notifies.
    void type(ControlId id, std::string_view text);
    // The user pressing Enter in a box.
    void pressEnter(ControlId id);
    // The user choosing a list entry: it is selected and notifies.
    void choose(ControlId id, int index);
    // The user clicking a button, which takes the focus; a radio button is checked first, the others of its group
    // unchecked when the group is known.
    void click(ControlId id);

    std::map<ControlId, HeadlessControl> controlRegistry;
    std::map<ControlId, int> radioGroups;  // radio button -> group, from a template
    // Drawing areas, each with a canvas of its place's size, and how often each was drawn.
    std::map<ControlId, ImageCanvas> drawingAreas;
    std::map<ControlId, int> drawings;
    ControlId focus = 0;

protected:
    virtual void notify(CommandWord command) = 0;
    virtual void notifySlider(ControlId, SliderAction) {}
};

struct HeadlessDialog final : HeadlessControls {
    DialogProcedure procedure = nullptr;
    std::string caption;
    std::vector<ControlTemplate> layout;
    bool shown = false;

    void notify(CommandWord command) override;
    void notifySlider(ControlId id, SliderAction action) override;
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

// The Help menu's windows, counted as they are shown.
struct HeadlessHelpWindows final : HelpWindows {
    void showManual() override { ++manualShown; }
    void showCommandIndex() override { ++commandIndexShown; }

    int manualShown = 0;
    int commandIndexShown = 0;
};

// A plot window as the program left it; its canvas is the plot's pixels.
struct HeadlessPlotWindow {
    bool shown = false;
    int shows = 0;
    PlotProcedure procedure = nullptr;
    std::string title;
    std::vector<std::string> optionLabels;
    std::vector<std::vector<std::string>> optionChoices;
    std::vector<int> choices;  // the choice shown in each list
    std::string readout;
    ImageCanvas canvas{plotCanvasWidth, plotCanvasHeight};
    int drawings = 0;  // canvases released
};

struct HeadlessPlotWindows final : PlotWindows {
    void show(int window, const PlotWindowLayout& layout, PlotProcedure procedure) override;
    bool isShown(int window) override;
    void setTitle(int window, std::string_view title) override;
    void setChoice(int window, int option, int choice) override;
    void setReadout(int window, std::string_view text) override;
    Canvas* acquireCanvas(int window) override;
    void releaseCanvas(int window, Canvas& canvas) override;

    // A window shown at least once; a test asking for another fails.
    HeadlessPlotWindow& window(int id);
    // The user's doings in a window: each reaches its procedure.
    void choose(int window, int option, int choice);
    void movePointer(int window, int x, int y);
    void pressExport(int window);
    void closeBox(int window);

    std::map<int, HeadlessPlotWindow> windows;
};

class HeadlessPlatform final : public MessageBoxes,
                               public CommandChannel,
                               public HeadlessControls,
                               public MainWindow,
                               public Timers,
                               public FileChoosers,
                               public Dialogs,
                               public ProgressDisplay {
public:
    HeadlessPlatform();
    ~HeadlessPlatform() override;
    // Installs this object as every platform service.
    void install();

    // MessageBoxes
    void warn(std::string_view text, std::string_view caption) override;
    // Takes the next scripted answer; a question nobody scripted fails the test.
    Answer ask(std::string_view text, std::string_view caption) override;

    // CommandChannel
    void post(CommandWord command) override;
    void send(CommandWord command) override;
    // Delivers the queued commands in order, also those posted meanwhile, then the queued
    // dialog closes, until both queues are empty.
    void pump();

    // MainWindow
    bool createControl(const ControlTemplate& control) override;
    void show() override;
    void setEnabled(bool enabled) override;
    void takeFocus() override;
    using HeadlessControls::setEnabled;
    void setTitle(std::string_view title) override;
    void setStatusText(StatusField field, std::string_view text) override;
    // The status bar's field as last set.
    const std::string& statusText(StatusField field) const;
    void appendWindowMenuItem(CommandWord command, std::string_view label) override;
    void deleteWindowMenuItem(int position) override;
    void redrawMenuBar() override;
    void showRecentFiles(std::span<const RecentFileItem> items) override;
    void setMenuItemEnabled(CommandWord command, bool enabled) override;
    ClientSize clientSize() override;
    Canvas* acquireCanvas() override;
    void releaseCanvas(Canvas& canvas) override;
    void postClose() override;
    void popUpMenu(int x, int y, std::span<const PopupItem> items) override;
    // The document entries of the Window menu (after its two fixed items).
    std::vector<MenuItem> windowEntries() const;

    // Timers
    void startTimer(int id, int milliseconds) override;
    void stopTimer(int id) override;

    // FileChoosers
    std::vector<std::string> chooseOpen(const FileChooserRequest& request) override;
    std::optional<std::string> chooseSave(const FileChooserRequest& request) override;
    // Takes the next scripted folder; an unscripted chooser is cancelled.
    std::optional<std::string> chooseFolder(std::string_view title,
                                            std::string_view initialFolder) override;

    // Dialogs
    bool create(const DialogTemplate& dialog, DialogProcedure procedure) override;
    void show(DialogId id) override;
    void hide(DialogId id) override;
    bool isShown(DialogId id) override;
    void postClose(DialogId id) override;
    Controls& controlsOf(DialogId id) override;
    // A created dialog; a test asking for one never created fails.
    HeadlessDialog& dialog(DialogId id);
    // The user pressing a dialog's close box.
    void closeBox(DialogId id);

    // ProgressDisplay: a fake clock, and Cancel pressed at a scripted update.
    std::int64_t milliseconds() override;
    void open(std::string_view name, bool cancellable) override;
    bool update(double fraction) override;
    void close() override;
    bool offersCancel() const override { return cancelOffered; }

    std::vector<ShownMessage> messages;
    std::deque<Answer> answers;

    std::deque<CommandWord> posted;
    std::vector<CommandWord> delivered;
    // Receives sent and pumped commands; none by default.
    std::function<void(CommandWord)> dispatcher;

protected:
    void notify(CommandWord command) override { send(command); }

public:
    std::string title;
    std::array<std::string, statusFieldCount> status;
    std::vector<MenuItem> windowMenu;  // the whole Window menu
    std::vector<RecentEntry> recentMenu;  // the File menu's recent files
    MemorySettingsStore settings;
    int menuBarRedraws = 0;
    std::set<CommandWord> greyedMenuItems;
    ClientSize client{640, 480};
    ImageCanvas canvas{640, 480};
    bool canvasAvailable = true;
    int canvasReleases = 0;
    int closeRequests = 0;
    // Every context menu shown, its items' commands in order; the test chooses by running one.
    struct ShownPopup {
        int x = 0;
        int y = 0;
        std::vector<CommandWord> commands;
        std::vector<std::string> texts;
    };
    std::vector<ShownPopup> popups;
    std::vector<ControlTemplate> windowControls;  // as created, in order
    bool windowShown = false;
    bool windowEnabled = true;
    int windowFocusTaken = 0;

    VirtualSoundDevice sound;
    HeadlessCaptureDevice capture;
    HeadlessHelpWindows help;
    HeadlessPlotWindows plots;

    std::map<DialogId, HeadlessDialog> dialogRegistry;
    // Close messages the dialogs posted to themselves; pumped after the posted commands.
    std::deque<DialogId> postedCloses;

    std::map<int, int> runningTimers;  // id -> period in ms

    // Scripted chooser results, taken in order; an unscripted chooser is cancelled.
    std::deque<std::vector<std::string>> openResults;
    std::deque<std::optional<std::string>> saveResults;
    std::deque<std::optional<std::string>> folderResults;
    std::vector<std::string> folderChooserStarts;
    std::vector<ChooserCall> chooserCalls;

    // The clock moves on by clockStepMs at each reading; still by default, so that nothing
    // is ever shown.
    std::int64_t clockMs = 0;
    std::int64_t clockStepMs = 0;
    // The update (counted from 1) at which the user presses Cancel; 0: never.
    int cancelAtUpdate = 0;
    // False: a front end without a Cancel button, as the terminal is.
    bool cancelOffered = true;
    struct ShownProgress {
        std::string name;
        bool cancellable = false;
        std::vector<double> fractions;  // every update, in order
        bool closed = false;
    };
    std::vector<ShownProgress> progress;  // one per opening
};

// A warning as the platform would have shown it.
ShownMessage warning(std::string_view text, std::string_view caption);
ShownMessage question(std::string_view text, std::string_view caption);

}  // namespace tessarune::testing
