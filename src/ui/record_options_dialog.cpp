/*
 * Copies recordOptions into the controls when the dialog is shown and back when OK is pressed;
 * until then nothing in recordOptions changes. The input list is built anew at each showing and
 * kept in listedInputs, because accept turns the chosen position back into a name through it. The
 * stop length goes through typedSeconds twice, first in canAccept to refuse a bad one and then in
 * accept to store it.
 */
#include "ui/record_options_dialog.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "document/messages.h"
#include "document/radio_buttons.h"
#include "formats/format_list.h"
#include "platform/capture_device.h"
#include "platform/message_boxes.h"
#include "program/capture_take.h"
#include "view/time_text.h"

namespace tessarune {

namespace {

using namespace record_options_dialog;

constexpr DialogId self = dialog::recordOptions;
constexpr std::string_view defaultInput = "Default";

// The inputs as listed when the dialog was last shown; entry 0 is the default input.
std::vector<std::string> listedInputs;

Controls& boxes() { return dialogs().controlsOf(self); }

// Adding a half before the cast rounds to the nearest millisecond, 2.0006 giving 2001; this holds
// for lengths from zero up, the only ones load passes.
std::string secondsText(double seconds) {
    return timeText(static_cast<std::int64_t>(seconds * 1000.0 + 0.5));
}

// The typed length in seconds; nothing when the text is no length above zero.
std::optional<double> typedSeconds() {
    const std::optional<std::int64_t> ms = typedTime(boxes().text(lengthBox));
    if (!ms || *ms <= 0) {
        return std::nullopt;
    }
    return static_cast<double>(*ms) / 1000.0;
}

void fillInputs() {
    listedInputs = {std::string(defaultInput)};
    if (hasCaptureDevice()) {
        for (std::string& name : captureDevice().inputNames()) {
            listedInputs.push_back(std::move(name));
        }
    }
    // A chosen input that is gone stays listed, so that the choice is not lost silently.
    if (!recordOptions.device.empty() &&
        std::find(listedInputs.begin(), listedInputs.end(), recordOptions.device) ==
            listedInputs.end()) {
        listedInputs.push_back(recordOptions.device);
    }
    boxes().clearItems(deviceList);
    int chosen = 0;
    for (std::size_t i = 0; i < listedInputs.size(); ++i) {
        boxes().addItem(deviceList, listedInputs[i]);
        // Entry 0 is skipped, so an input that is itself named "Default" is not mistaken for the
        // default entry. When no later entry matches, chosen stays 0.
        if (i > 0 && listedInputs[i] == recordOptions.device) {
            chosen = static_cast<int>(i);
        }
    }
    boxes().selectItem(deviceList, chosen);
}

void showLengthChoice() {
    const bool stops = boxes().isChecked(stopAfterCheck);
    boxes().setEnabled(lengthBox, stops);
}

void load() {
    fillInputs();
    boxes().selectItem(record_options_dialog::formatList, listedFormatOrDefault(recordOptions.formatIndex));
    checkRadioButton(boxes(), newDocumentButton, insertButton,
                     static_cast<int>(recordOptions.destination));
    boxes().setChecked(stopAfterCheck, recordOptions.stopAfterSeconds > 0);
    // 60 seconds is just what the box offers while no limit is set; it is stored only if the check
    // is on at OK.
    boxes().setText(lengthBox, secondsText(recordOptions.stopAfterSeconds > 0
                                               ? recordOptions.stopAfterSeconds
                                               : 60.0));
    showLengthChoice();
}

void control(CommandWord word) {
    if (commandIdOf(word) == stopAfterCheck && notificationOf(word) == notification::clicked) {
        showLengthChoice();
    }
}

bool canAccept() {
    // Text in the box is ignored while the check is off, so a bad length left there does not hold
    // up OK.
    if (boxes().isChecked(stopAfterCheck) && !typedSeconds()) {
        showWarning(messages::recordLengthNotTime, messages::recordCaption);
        return false;
    }
    return true;
}

void accept() {
    const int input = boxes().currentItem(deviceList);
    // Entry 0 and a list without a choice both store an empty name, which stands for the default
    // input, rather than the label shown.
    recordOptions.device = input > 0 && input < static_cast<int>(listedInputs.size())
                               ? listedInputs[static_cast<std::size_t>(input)]
                               : std::string();
    recordOptions.formatIndex = listedFormatOrDefault(boxes().currentItem(record_options_dialog::formatList));
    recordOptions.destination = boxes().isChecked(insertButton) ? TakeDestination::insertAtCursor
                                                                : TakeDestination::newDocument;
    // 0 means no limit, which load shows as an unchecked box.
    recordOptions.stopAfterSeconds =
        boxes().isChecked(stopAfterCheck) ? typedSeconds().value_or(0.0) : 0.0;
}

}  // namespace

void recordOptionsDialogProcedure(const DialogMessage& message) {
    static constexpr DialogBehaviour behaviour{
        .id = self,
        .load = load,
        .accept = accept,
        .canAccept = canAccept,
        .control = control,
        .refreshWhenClosed = false,
    };
    handleDialogMessage(behaviour, message);
}

}  // namespace tessarune
