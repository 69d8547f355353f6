#include "support/headless_platform.h"

#include <algorithm>
#include <cctype>

#include <gtest/gtest.h>

namespace tessarune::testing {

namespace {

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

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

HeadlessPlatform::HeadlessPlatform() : windowMenu{{169, "Close All"}, {0, "-"}} {}

void HeadlessPlatform::install() {
    installMessageBoxes(this);
    installCommandChannel(this);
    installControls(this);
    installMainWindow(this);
    installTimers(this);
    installFileChoosers(this);
}

void HeadlessPlatform::warn(std::string_view text, std::string_view caption) {
    messages.push_back({ShownMessage::Kind::warning, std::string(text), std::string(caption)});
}

Answer HeadlessPlatform::ask(std::string_view text, std::string_view caption) {
    messages.push_back({ShownMessage::Kind::question, std::string(text), std::string(caption)});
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
    delivered.push_back(command);
    if (dispatcher) {
        dispatcher(command);
    }
}

void HeadlessPlatform::pump() {
    while (!posted.empty()) {
        const CommandWord command = posted.front();
        posted.pop_front();
        send(command);
    }
}

std::string HeadlessPlatform::text(ControlId id) { return controlRegistry[id].text; }

void HeadlessPlatform::setText(ControlId id, std::string_view text) {
    controlRegistry[id].text = text;
    send(commandWord(static_cast<std::uint16_t>(id), notification::editChanged));
}

bool HeadlessPlatform::hasFocus(ControlId id) { return focus == id; }
void HeadlessPlatform::setFocus(ControlId id) { focus = id; }
void HeadlessPlatform::setEnabled(ControlId id, bool enabled) {
    controlRegistry[id].enabled = enabled;
}

void HeadlessPlatform::addItem(ControlId id, std::string_view text) {
    controlRegistry[id].items.emplace_back(text);
}

void HeadlessPlatform::clearItems(ControlId id) {
    controlRegistry[id].items.clear();
    controlRegistry[id].current = -1;
}

void HeadlessPlatform::selectItem(ControlId id, int index) {
    HeadlessControl& control = controlRegistry[id];
    control.current = index >= 0 && index < static_cast<int>(control.items.size()) ? index : -1;
}

int HeadlessPlatform::currentItem(ControlId id) { return controlRegistry[id].current; }

int HeadlessPlatform::findItemPrefix(ControlId id, int startAfter, std::string_view prefix) {
    const std::vector<std::string>& items = controlRegistry[id].items;
    const int count = static_cast<int>(items.size());
    for (int step = 1; step <= count; ++step) {
        const int index = ((startAfter + step) % count + count) % count;
        if (startsWithIgnoringCase(items[static_cast<std::size_t>(index)], prefix)) {
            return index;
        }
    }
    return -1;
}

void HeadlessPlatform::setScrollSettings(ControlId id, const ScrollSettings& settings) {
    controlRegistry[id].scroll = settings;
}

void HeadlessPlatform::setScrollPosition(ControlId id, std::int32_t position) {
    controlRegistry[id].scroll.position = position;
}

ScrollSettings HeadlessPlatform::scrollSettings(ControlId id) { return controlRegistry[id].scroll; }

void HeadlessPlatform::type(ControlId id, std::string_view text) {
    focus = id;
    setText(id, text);
}

void HeadlessPlatform::choose(ControlId id, int index) {
    selectItem(id, index);
    send(commandWord(static_cast<std::uint16_t>(id), notification::selectionChanged));
}

void HeadlessPlatform::setTitle(std::string_view text) { title = text; }

void HeadlessPlatform::appendWindowMenuItem(CommandWord command, std::string_view label) {
    windowMenu.push_back({command, std::string(label)});
}

void HeadlessPlatform::deleteWindowMenuItem(int position) {
    ASSERT_GE(position, 0);
    ASSERT_LT(position, static_cast<int>(windowMenu.size()));
    windowMenu.erase(windowMenu.begin() + position);
}

void HeadlessPlatform::redrawMenuBar() { ++menuBarRedraws; }
ClientSize HeadlessPlatform::clientSize() { return client; }
Canvas* HeadlessPlatform::acquireCanvas() { return canvasAvailable ? &canvas : nullptr; }
void HeadlessPlatform::releaseCanvas(Canvas&) { ++canvasReleases; }
void HeadlessPlatform::postClose() { ++closeRequests; }

std::vector<MenuItem> HeadlessPlatform::windowEntries() const {
    return {windowMenu.begin() + 2, windowMenu.end()};
}

void HeadlessPlatform::startTimer(int id, int milliseconds) { runningTimers[id] = milliseconds; }
void HeadlessPlatform::stopTimer(int id) { runningTimers.erase(id); }

std::vector<std::string> HeadlessPlatform::chooseOpen(const FileChooserRequest& request) {
    chooserCalls.push_back(recordCall(ChooserCall::Kind::open, request));
    if (openResults.empty()) {
        return {};
    }
    std::vector<std::string> result = std::move(openResults.front());
    openResults.pop_front();
    return result;
}

std::optional<std::string> HeadlessPlatform::chooseSave(const FileChooserRequest& request) {
    chooserCalls.push_back(recordCall(ChooserCall::Kind::save, request));
    if (saveResults.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> result = std::move(saveResults.front());
    saveResults.pop_front();
    return result;
}

ShownMessage warning(std::string_view text, std::string_view caption) {
    return {ShownMessage::Kind::warning, std::string(text), std::string(caption)};
}

ShownMessage question(std::string_view text, std::string_view caption) {
    return {ShownMessage::Kind::question, std::string(text), std::string(caption)};
}

}  // namespace tessarune::testing
