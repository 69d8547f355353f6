/*
 * Keeps the windowing system's part in memory: calls from the program are recorded in public
 * fields, and calls that play the user change those fields, then notify the program. The main
 * window's notifications go through send() to the dispatcher and a dialog's go to its procedure,
 * both at once, while posted commands and dialog closes wait in queues for pump(). Questions and
 * choosers take scripted results from the front of their queues. install() has to run before the
 * program uses these services. A test that asks for a dialog or plot window that does not exist
 * gets a gtest failure.
 */
#include "support/headless_platform.h"

#include <algorithm>
#include <cctype>

#include <gtest/gtest.h>

#include "platform/list_search.h"

namespace tessarune::testing {

namespace {

// Decides editBox when a control is created from a template. A control that first appears through
// the registry keeps false and stays silent on focus changes.
bool isEditBox(ControlKind kind) {
    return kind == ControlKind::edit || kind == ControlKind::numberEdit ||
           kind == ControlKind::positionEdit;
}

// The request holds views, which may be gone by the time the test looks, so they are copied.
// Filter i ends up at filters[2 * i] and filters[2 * i + 1].
ChooserCall recordCall(ChooserCall::Kind kind, const FileChooserRequest& request) {
    ChooserCall call{kind,
                     std::string(request.title),
                     {},
                     std::string(request.defaultExtension),
                     std::string(request.initialPath),
                     request.multiSelect,
                     request.overwritePrompt};
    for (const FileFilter& filter : request.filters) {
        call.filters.emplace_back(filter.name);
        call.filters.emplace_back(filter.pattern);
    }
    return call;
}

}  // namespace

// windowEntries() skips exactly these two entries, so their number and the offset there must
// change together.
HeadlessPlatform::HeadlessPlatform() : windowMenu{{169, "Close All"}, {0, "-"}} {}

// The program never reaches a platform that is gone; the other services are replaced by the
// next test's, but work may run without a display.
HeadlessPlatform::~HeadlessPlatform() {
    // Each service is withdrawn only while it is still this platform's, so that one installed
    // since stays in place. hasCaptureDevice() is asked first because captureDevice() yields a
    // reference, which cannot stand for none.
    if (hasCaptureDevice() && &captureDevice() == &capture) {
        installCaptureDevice(nullptr);
    }
    if (installedProgressDisplay() == this) {
        installProgressDisplay(nullptr);
    }
    if (installedSettingsStore() == &settings) {
        installSettingsStore(nullptr);
    }
    if (installedPlotWindows() == &plots) {
        installPlotWindows(nullptr);
    }
}

// Registers pointers to this object and its members, so it must stay alive and in place while the
// services are in use. The dispatcher is set separately; without one, send() just records the
// command.
void HeadlessPlatform::install() {
    installMessageBoxes(this);
    installCommandChannel(this);
    installControls(this);
    installMainWindow(this);
    installTimers(this);
    installFileChoosers(this);
    installDialogs(this);
    installSoundDevice(&sound);
    installCaptureDevice(&capture);
    installProgressDisplay(this);
    installHelpWindows(&help);
    installPlotWindows(&plots);
    installSettingsStore(&settings);
}

void HeadlessPlatform::warn(std::string_view text, std::string_view caption) {
    messages.push_back({ShownMessage::Kind::warning, std::string(text), std::string(caption)});
}

Answer HeadlessPlatform::ask(std::string_view text, std::string_view caption) {
    messages.push_back({ShownMessage::Kind::question, std::string(text), std::string(caption)});
    // ADD_FAILURE() does not stop the test, so an unscripted question still needs an answer, and
    // the program goes on with cancel.
    if (answers.empty()) {
        ADD_FAILURE() << "unscripted question: " << text;
        return Answer::cancel;
    }
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

void HeadlessPlatform::post(CommandWord command) { posted.push_back(command); }

void HeadlessPlatform::send(CommandWord command) {
    // Recorded before the dispatcher runs, so a command sent from within a handler stands after
    // the one that caused it.
    delivered.push_back(command);
    if (dispatcher) {
        dispatcher(command);
    }
}

void HeadlessPlatform::pump() {
    // Closes go one at a time, and commands posted by one are delivered before the next. With
    // closes A and B queued and A posting command c, the order is A, c, B. A handler that keeps
    // posting keeps this loop running.
    while (!posted.empty() || !postedCloses.empty()) {
        if (!posted.empty()) {
            const CommandWord command = posted.front();
            posted.pop_front();
            send(command);
        } else {
            const DialogId id = postedCloses.front();
            postedCloses.pop_front();
            closeBox(id);
        }
    }
}

std::string HeadlessControls::text(ControlId id) { return controlRegistry[id].text; }

// Notifies on each call, also when the text is unchanged or the program itself sets it, so an
// editChanged handler that calls setText() is entered again.
void HeadlessControls::setText(ControlId id, std::string_view text) {
    controlRegistry[id].text = text;
    notify(commandWord(static_cast<std::uint16_t>(id), notification::editChanged));
}

Rect HeadlessControls::geometry(ControlId id) { return controlRegistry[id].place; }

Canvas* HeadlessControls::acquireCanvas(ControlId id) {
    // Looked up with find(), so that asking about an id without a drawing area gives null and adds
    // no entry.
    const auto found = drawingAreas.find(id);
    return found != drawingAreas.end() ? &found->second : nullptr;
}

void HeadlessControls::releaseCanvas(ControlId id) { ++drawings[id]; }
void HeadlessControls::setGeometry(ControlId id, const Rect& place) {
    controlRegistry[id].place = place;
}

bool HeadlessControls::isChecked(ControlId id) { return controlRegistry[id].checked; }
void HeadlessControls::setChecked(ControlId id, bool checked) {
    controlRegistry[id].checked = checked;
}

bool HeadlessControls::hasFocus(ControlId id) { return focus == id; }
// Silent, unlike moveFocus(): the program's own focus changes send neither lostFocus nor gotFocus.
void HeadlessControls::setFocus(ControlId id) { focus = id; }
void HeadlessControls::setEnabled(ControlId id, bool enabled) {
    controlRegistry[id].enabled = enabled;
}

void HeadlessControls::addItem(ControlId id, std::string_view text) {
    controlRegistry[id].items.emplace_back(text);
}

void HeadlessControls::insertItem(ControlId id, int index, std::string_view text) {
    std::vector<std::string>& items = controlRegistry[id].items;
    // A failed ASSERT_ records the failure and returns from this method, leaving the list as it
    // was. An index equal to the item count is allowed and appends.
    ASSERT_GE(index, 0);
    ASSERT_LE(index, static_cast<int>(items.size()));
    items.insert(items.begin() + index, std::string(text));
}

void HeadlessControls::removeItem(ControlId id, int index) {
    HeadlessControl& list = controlRegistry[id];
    ASSERT_GE(index, 0);
    ASSERT_LT(index, static_cast<int>(list.items.size()));
    list.items.erase(list.items.begin() + index);
    // The selection is dropped once its index lies past the end: with 3 items and current 2,
    // removing one leaves 2 items and current becomes -1.
    if (list.current >= static_cast<int>(list.items.size())) {
        list.current = -1;
    }
}

void HeadlessControls::clearItems(ControlId id) {
    controlRegistry[id].items.clear();
    controlRegistry[id].current = -1;
}

void HeadlessControls::selectItem(ControlId id, int index) {
    HeadlessControl& control = controlRegistry[id];
    // An index outside the list, -1 included, clears the selection. No notification goes out from
    // here; choose() adds it.
    control.current = index >= 0 && index < static_cast<int>(control.items.size()) ? index : -1;
}

int HeadlessControls::currentItem(ControlId id) { return controlRegistry[id].current; }

int HeadlessControls::findItemPrefix(ControlId id, int startAfter, std::string_view prefix) {
    const std::vector<std::string>& items = controlRegistry[id].items;
    // The matching rule is findEntryWithPrefix()'s own. The lookup passed to it returns views into
    // the registry's strings, so the list must not change during the search.
    return findEntryWithPrefix(static_cast<int>(items.size()), startAfter, prefix,
                               [&](int i) { return std::string_view(items[static_cast<std::size_t>(i)]); });
}

void HeadlessControls::setSliderRange(ControlId id, int minimum, int maximum) {
    controlRegistry[id].sliderMinimum = minimum;
    controlRegistry[id].sliderMaximum = maximum;
}

void HeadlessControls::setSliderTicks(ControlId id, int frequency) {
    controlRegistry[id].sliderTicks = frequency;
}

void HeadlessControls::setSliderPosition(ControlId id, int position) {
    HeadlessControl& slider = controlRegistry[id];
    // std::clamp needs minimum <= maximum, so setSliderRange() must have been given an ordered
    // range. A slider without a range of its own runs from 0 to 100.
    slider.sliderPosition = std::clamp(position, slider.sliderMinimum, slider.sliderMaximum);
}

int HeadlessControls::sliderPosition(ControlId id) { return controlRegistry[id].sliderPosition; }

// The slider's own steps: one position a line, a fifth of the range a page.
void HeadlessControls::slide(ControlId id, SliderAction action) {
    HeadlessControl& slider = controlRegistry[id];
    // Integer division: the default range of 100 gives a page of 20, a range of 12 gives 2. Below
    // 5 the page is 0 and the page actions leave the position where it is. Steps past either end
    // are clamped by setSliderPosition().
    const int page = (slider.sliderMaximum - slider.sliderMinimum) / 5;
    switch (action) {
        case SliderAction::lineUp:
            setSliderPosition(id, slider.sliderPosition - 1);
            break;
        case SliderAction::lineDown:
            setSliderPosition(id, slider.sliderPosition + 1);
            break;
        case SliderAction::pageUp:
            setSliderPosition(id, slider.sliderPosition - page);
            break;
        case SliderAction::pageDown:
            setSliderPosition(id, slider.sliderPosition + page);
            break;
        case SliderAction::top:
            setSliderPosition(id, slider.sliderMinimum);
            break;
        case SliderAction::bottom:
            setSliderPosition(id, slider.sliderMaximum);
            break;
        // The thumb actions and endTrack have no step of their own, but the owner is still
        // notified below.
        default:
            break;
    }
    // Sent after the move, so that the owner reads the new position through sliderPosition().
    notifySlider(id, action);
    notifySlider(id, SliderAction::endTrack);
}

// The three notices all find the final position, with no intermediate ones. It is clamped first:
// 130 on the default range arrives as 100.
void HeadlessControls::dragSlider(ControlId id, int position) {
    setSliderPosition(id, position);
    notifySlider(id, SliderAction::thumbTrack);
    notifySlider(id, SliderAction::thumbPosition);
    notifySlider(id, SliderAction::endTrack);
}

void HeadlessControls::moveFocus(ControlId to) {
    const ControlId from = focus;
    if (from == to) {
        return;
    }
    // Changed before either notice, so a lostFocus handler that asks hasFocus() already sees the
    // new holder.
    focus = to;
    // Id 0 is no control: takeFocus() sets it when the window itself takes the focus. Testing for
    // it first also keeps operator[] from adding an entry for 0.
    if (from != 0 && controlRegistry[from].editBox) {
        notify(commandWord(static_cast<std::uint16_t>(from), notification::lostFocus));
    }
    if (to != 0 && controlRegistry[to].editBox) {
        notify(commandWord(static_cast<std::uint16_t>(to), notification::gotFocus));
    }
}

void HeadlessControls::setScrollSettings(ControlId id, const ScrollSettings& settings) {
    controlRegistry[id].scroll = settings;
}

void HeadlessControls::setScrollPosition(ControlId id, std::int32_t position) {
    controlRegistry[id].scroll.position = position;
}

ScrollSettings HeadlessControls::scrollSettings(ControlId id) { return controlRegistry[id].scroll; }

// The text is replaced as a whole with one editChanged, not one a character. Going from edit box A
// to edit box B sends lostFocus for A, gotFocus for B, then editChanged for B.
void HeadlessControls::type(ControlId id, std::string_view text) {
    moveFocus(id);
    setText(id, text);
}

// Leaves the focus alone; a test that needs the box focused calls type() or moveFocus() first.
void HeadlessControls::pressEnter(ControlId id) {
    notify(commandWord(static_cast<std::uint16_t>(id), notification::enterPressed));
}

void HeadlessControls::choose(ControlId id, int index) {
    // Selected before the notice, so the handler reads the new entry from currentItem(). An index
    // outside the list clears the selection and still notifies.
    selectItem(id, index);
    notify(commandWord(static_cast<std::uint16_t>(id), notification::selectionChanged));
}

void HeadlessControls::click(ControlId id) {
    moveFocus(id);
    // Groups are compared by number: a click in group 1 unchecks the others of group 1 and leaves
    // group 2 alone. A control missing from radioGroups, such as one made by createControl(),
    // keeps its checked state and is just notified.
    if (const auto group = radioGroups.find(id); group != radioGroups.end()) {
        for (const auto& [other, otherGroup] : radioGroups) {
            if (otherGroup == group->second) {
                controlRegistry[other].checked = other == id;
            }
        }
    }
    notify(commandWord(static_cast<std::uint16_t>(id), notification::clicked));
}

// The procedure is called directly, so its effects are complete when the simulated user action
// returns. create() must have set it.
void HeadlessDialog::notify(CommandWord command) {
    procedure({DialogMessage::Kind::command, command});
}

// The main window keeps the empty base version, so its sliders report nothing; a dialog's reach
// the procedure.
void HeadlessDialog::notifySlider(ControlId id, SliderAction action) {
    procedure({DialogMessage::Kind::slider, 0, id, action});
}

bool HeadlessPlatform::createControl(const ControlTemplate& control) {
    windowControls.push_back(control);
    // An entry made by earlier use is updated in place: text, editBox and place come from the
    // template, while items, selection and checked state stay.
    HeadlessControl& created = controlRegistry[control.id];
    created.text = control.text;
    created.editBox = isEditBox(control.kind);
    created.place = {control.x, control.y, control.width,
                     control.kind == ControlKind::horizontalScrollbar ? 16 : control.height};
    return true;
}

void HeadlessPlatform::show() { windowShown = true; }
void HeadlessPlatform::setEnabled(bool enabled) { windowEnabled = enabled; }
void HeadlessPlatform::takeFocus() {
    // The control that had the focus gets no lostFocus here, as it would from moveFocus().
    focus = 0;
    ++windowFocusTaken;
}

void HeadlessPlatform::setTitle(std::string_view text) { title = text; }

void HeadlessPlatform::setStatusText(StatusField field, std::string_view text) {
    // The enumerator serves as the index, so StatusField values must run from 0 to
    // statusFieldCount - 1.
    status[static_cast<std::size_t>(field)] = text;
}

const std::string& HeadlessPlatform::statusText(StatusField field) const {
    return status[static_cast<std::size_t>(field)];
}

void HeadlessPlatform::appendWindowMenuItem(CommandWord command, std::string_view label) {
    windowMenu.push_back({command, std::string(label)});
}

// The position counts from the top of the whole menu, fixed entries included, so the first
// document entry is at 2.
void HeadlessPlatform::deleteWindowMenuItem(int position) {
    ASSERT_GE(position, 0);
    ASSERT_LT(position, static_cast<int>(windowMenu.size()));
    windowMenu.erase(windowMenu.begin() + position);
}

void HeadlessPlatform::redrawMenuBar() { ++menuBarRedraws; }

void HeadlessPlatform::showRecentFiles(std::span<const RecentFileItem> items) {
    // Each call replaces the whole list, so recentMenu shows the last call's items and not a
    // history.
    recentMenu.clear();
    for (const RecentFileItem& item : items) {
        recentMenu.push_back({item.command, std::string(item.label), item.available});
    }
}

void HeadlessPlatform::setMenuItemEnabled(CommandWord command, bool enabled) {
    // The set holds the greyed commands; one that is absent counts as enabled, and repeating a
    // call changes nothing.
    if (enabled) {
        greyedMenuItems.erase(command);
    } else {
        greyedMenuItems.insert(command);
    }
}
ClientSize HeadlessPlatform::clientSize() { return client; }
// A test clears canvasAvailable to play a window that cannot be drawn on at the moment.
Canvas* HeadlessPlatform::acquireCanvas() { return canvasAvailable ? &canvas : nullptr; }
void HeadlessPlatform::releaseCanvas(Canvas&) { ++canvasReleases; }
void HeadlessPlatform::postClose() { ++closeRequests; }

void HeadlessPlatform::popUpMenu(int x, int y, std::span<const PopupItem> items) {
    ShownPopup shown{x, y, {}, {}};
    for (const PopupItem& item : items) {
        shown.commands.push_back(item.command);
        shown.texts.emplace_back(item.text);
    }
    popups.push_back(std::move(shown));
}

std::vector<MenuItem> HeadlessPlatform::windowEntries() const {
    // Relies on the two fixed entries still being there; with fewer, begin() + 2 would lie past
    // the end.
    return {windowMenu.begin() + 2, windowMenu.end()};
}

// Starting an id again replaces its period, and stopping one that is not running does nothing.
void HeadlessPlatform::startTimer(int id, int milliseconds) { runningTimers[id] = milliseconds; }
void HeadlessPlatform::stopTimer(int id) { runningTimers.erase(id); }

std::vector<std::string> HeadlessPlatform::chooseOpen(const FileChooserRequest& request) {
    // Recorded before the script is looked at, so cancelled choosers show up in chooserCalls too.
    chooserCalls.push_back(recordCall(ChooserCall::Kind::open, request));
    if (openResults.empty()) {
        return {};
    }
    std::vector<std::string> result = std::move(openResults.front());
    openResults.pop_front();
    return result;
}

std::optional<std::string> HeadlessPlatform::chooseFolder(std::string_view,
                                                          std::string_view initialFolder) {
    folderChooserStarts.emplace_back(initialFolder);
    // A scripted nullopt cancels this one chooser and keeps the results behind it for later calls;
    // an empty script cancels as well.
    if (folderResults.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> result = std::move(folderResults.front());
    folderResults.pop_front();
    return result;
}

// overwritePrompt is recorded but not acted on: no question is asked here, even if the scripted
// file exists.
std::optional<std::string> HeadlessPlatform::chooseSave(const FileChooserRequest& request) {
    chooserCalls.push_back(recordCall(ChooserCall::Kind::save, request));
    if (saveResults.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> result = std::move(saveResults.front());
    saveResults.pop_front();
    return result;
}

bool HeadlessPlatform::create(const DialogTemplate& layout, DialogProcedure procedure) {
    // Creating the same id again reuses its entry: procedure, caption, layout and control texts
    // are replaced, while shown and the controls' other state carry over.
    HeadlessDialog& created = dialogRegistry[layout.id];
    created.procedure = procedure;
    created.caption = layout.caption;
    created.layout.assign(layout.controls.begin(), layout.controls.end());
    for (const ControlTemplate& control : layout.controls) {
        created.controlRegistry[control.id].text = control.text;
        created.controlRegistry[control.id].editBox = isEditBox(control.kind);
        if (control.kind == ControlKind::radioButton) {
            created.radioGroups[control.id] = control.group;
        }
        if (control.kind == ControlKind::drawingArea) {
            created.controlRegistry[control.id].place = {control.x, control.y, control.width,
                                                         control.height};
            // try_emplace keeps a canvas that is already there, so creating the dialog again
            // leaves its pixels and size as they were.
            created.drawingAreas.try_emplace(control.id, control.width, control.height);
        }
    }
    return true;
}

// The reference stays valid while other dialogs are created, since a std::map does not move its
// elements.
HeadlessDialog& HeadlessPlatform::dialog(DialogId id) {
    const auto found = dialogRegistry.find(id);
    if (found == dialogRegistry.end()) {
        ADD_FAILURE() << "dialog " << id << " was never created";
        return dialogRegistry[id];
    }
    return found->second;
}

void HeadlessPlatform::show(DialogId id) {
    HeadlessDialog& shown = dialog(id);
    // Set before the message, so isShown() is already true inside the procedure, and a hide()
    // called there holds.
    shown.shown = true;
    shown.procedure({DialogMessage::Kind::shown});
}

void HeadlessPlatform::hide(DialogId id) { dialog(id).shown = false; }
bool HeadlessPlatform::isShown(DialogId id) { return dialog(id).shown; }
void HeadlessPlatform::postClose(DialogId id) { postedCloses.push_back(id); }
Controls& HeadlessPlatform::controlsOf(DialogId id) { return dialog(id); }

// Delivers the message and no more: the dialog stays shown until its procedure calls hide().
// pump() ends a posted close here too.
void HeadlessPlatform::closeBox(DialogId id) {
    dialog(id).procedure({DialogMessage::Kind::close});
}

// Builds a value to compare with an entry of messages; kind, text and caption must all match.
ShownMessage warning(std::string_view text, std::string_view caption) {
    return {ShownMessage::Kind::warning, std::string(text), std::string(caption)};
}

ShownMessage question(std::string_view text, std::string_view caption) {
    return {ShownMessage::Kind::question, std::string(text), std::string(caption)};
}

std::int64_t HeadlessPlatform::milliseconds() {
    // The reading is taken before the step: from 0 with a step of 50, successive calls give 0, 50,
    // 100.
    const std::int64_t now = clockMs;
    clockMs += clockStepMs;
    return now;
}

void HeadlessPlatform::open(std::string_view name, bool cancellable) {
    // One progress display at a time: the previous one must be closed first. EXPECT_TRUE does not
    // return, so the new opening is recorded even after a failure.
    EXPECT_TRUE(progress.empty() || progress.back().closed) << "progress opened twice";
    progress.push_back({std::string(name), cancellable, {}, false});
}

bool HeadlessPlatform::update(double fraction) {
    if (progress.empty() || progress.back().closed) {
        ADD_FAILURE() << "progress updated while not shown";
        return true;
    }
    std::vector<double>& fractions = progress.back().fractions;
    fractions.push_back(fraction);
    // False tells the caller to cancel. The count includes the update just added and starts afresh
    // with each opening: with cancelAtUpdate at 3, the third update returns false and the others
    // true. 0 cannot match, as the count is at least 1 here.
    return static_cast<int>(fractions.size()) != cancelAtUpdate;
}

void HeadlessPlatform::close() {
    if (progress.empty() || progress.back().closed) {
        ADD_FAILURE() << "progress closed while not shown";
        return;
    }
    progress.back().closed = true;
}

}  // namespace tessarune::testing

namespace tessarune::testing {

namespace {

template <typename Kind>
const Kind* valueAs(const MemorySettingsStore::Value* value) {
    return value != nullptr ? std::get_if<Kind>(value) : nullptr;
}

const MemorySettingsStore::Value* find(const MemorySettingsStore& store, std::string_view key) {
    // The map's std::less<> lets a string_view be looked up without building a std::string.
    const auto found = store.values.find(key);
    return found != store.values.end() ? &found->second : nullptr;
}

}  // namespace

std::optional<std::string> MemorySettingsStore::text(std::string_view key) {
    const std::string* value = valueAs<std::string>(find(*this, key));
    return value != nullptr ? std::optional<std::string>(*value) : std::nullopt;
}

void MemorySettingsStore::setText(std::string_view key, std::string_view value) {
    // Replaces the kind along with the value, so a key that held a number can become text.
    values.insert_or_assign(std::string(key), std::string(value));
}

std::optional<std::int64_t> MemorySettingsStore::integer(std::string_view key) {
    const Value* value = find(*this, key);
    if (const std::int64_t* number = valueAs<std::int64_t>(value)) {
        return *number;
    }
    return std::nullopt;
}

void MemorySettingsStore::setInteger(std::string_view key, std::int64_t value) {
    values.insert_or_assign(std::string(key), value);
}

std::optional<double> MemorySettingsStore::real(std::string_view key) {
    const Value* value = find(*this, key);
    if (const double* number = valueAs<double>(value)) {
        return *number;
    }
    // A stored integer 2 reads as 2.0. Beyond 2^53 the conversion may round.
    if (const std::int64_t* number = valueAs<std::int64_t>(value)) {
        return static_cast<double>(*number);
    }
    return std::nullopt;
}

void MemorySettingsStore::setReal(std::string_view key, double value) {
    values.insert_or_assign(std::string(key), value);
}

std::optional<std::vector<std::uint8_t>> MemorySettingsStore::bytes(std::string_view key) {
    const auto* value = valueAs<std::vector<std::uint8_t>>(find(*this, key));
    return value != nullptr ? std::optional<std::vector<std::uint8_t>>(*value) : std::nullopt;
}

void MemorySettingsStore::setBytes(std::string_view key, std::span<const std::uint8_t> value) {
    // The bytes are copied, so the span need only last for the call. An empty span stores an empty
    // value, which bytes() reports as present, unlike a removed key.
    values.insert_or_assign(std::string(key), std::vector<std::uint8_t>(value.begin(), value.end()));
}

void MemorySettingsStore::remove(std::string_view key) {
    if (const auto found = values.find(key); found != values.end()) {
        values.erase(found);
    }
}

void HeadlessPlotWindows::show(int id, const PlotWindowLayout& layout, PlotProcedure procedure) {
    HeadlessPlotWindow& shown = windows[id];
    // A null procedure marks a window not shown before. Title and options are taken from the
    // layout just then, so a later show() neither adds the options twice nor undoes a title or
    // choice set since. This holds as long as callers pass a procedure that is not null.
    if (shown.procedure == nullptr) {
        shown.title = layout.title;
        for (const PlotOption& option : layout.options) {
            shown.optionLabels.emplace_back(option.label);
            shown.optionChoices.emplace_back(option.choices.begin(), option.choices.end());
            shown.choices.push_back(0);
        }
    }
    shown.procedure = procedure;
    shown.shown = true;
    ++shown.shows;
}

bool HeadlessPlotWindows::isShown(int id) {
    // Uses find() and not window(), so asking about a window not yet shown gives false without
    // failing the test.
    const auto found = windows.find(id);
    return found != windows.end() && found->second.shown;
}

void HeadlessPlotWindows::setTitle(int id, std::string_view title) { window(id).title = title; }

void HeadlessPlotWindows::setChoice(int id, int option, int choice) {
    // Changes the list without telling the procedure; choose() does both. at() throws for an
    // option the layout did not have.
    window(id).choices.at(static_cast<std::size_t>(option)) = choice;
}

void HeadlessPlotWindows::setReadout(int id, std::string_view text) { window(id).readout = text; }

Canvas* HeadlessPlotWindows::acquireCanvas(int id) {
    // A hidden window still has its canvas; null is for an id that is not in the map.
    const auto found = windows.find(id);
    return found == windows.end() ? nullptr : &found->second.canvas;
}

void HeadlessPlotWindows::releaseCanvas(int id, Canvas&) { ++window(id).drawings; }

HeadlessPlotWindow& HeadlessPlotWindows::window(int id) {
    const auto found = windows.find(id);
    if (found == windows.end()) {
        ADD_FAILURE() << "plot window " << id << " was never shown";
        return windows[id];
    }
    return found->second;
}

void HeadlessPlotWindows::choose(int id, int option, int choice) {
    HeadlessPlotWindow& shown = window(id);
    // Stored before the procedure is called, so a setChoice() made in response is not overwritten.
    shown.choices.at(static_cast<std::size_t>(option)) = choice;
    shown.procedure(id, {PlotMessage::Kind::optionChosen, option, choice});
}

void HeadlessPlotWindows::movePointer(int id, int x, int y) {
    window(id).procedure(id, {.kind = PlotMessage::Kind::pointerMoved, .x = x, .y = y});
}

void HeadlessPlotWindows::pressExport(int id) {
    window(id).procedure(id, {PlotMessage::Kind::exportPressed});
}

void HeadlessPlotWindows::closeBox(int id) {
    HeadlessPlotWindow& shown = window(id);
    // Cleared before the message, so the procedure finds the window hidden, and a show() it calls
    // is not undone.
    shown.shown = false;
    shown.procedure(id, {PlotMessage::Kind::closed});
}

}  // namespace tessarune::testing
