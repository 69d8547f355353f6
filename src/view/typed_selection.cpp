/*
 * Turns the text of the Start, Length and End boxes into the current document's selection.
 * noteBoxEdited flags the box being typed in; applyTypedSelection checks the flagged boxes before
 * it changes anything, then takes their values, clears the flags, normalizes the selection and
 * posts a redraw. When a check fails, selection and flags stay as they were, so corrected text is
 * taken on the next call.
 */
#include "view/typed_selection.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "document/command_ids.h"
#include "document/document_table.h"
#include "platform/commands.h"
#include "view/positions.h"

namespace tessarune {

namespace {

bool startEdited = false;
bool lengthEdited = false;
bool endEdited = false;

std::int32_t saturated(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The edited boxes have been checked before this is called, so the 0 stands in for a length box
// that is read merely because the start moved.
std::int32_t typedBytes(ControlId box) { return typedUnitBytes(controls().text(box)).value_or(0); }

// The first edited box that holds no position, in the order Start, Length, End.
std::optional<ControlId> unreadableBox() {
    const std::pair<bool, ControlId> boxes[] = {
        {startEdited, control::startBox}, {lengthEdited, control::lengthBox}, {endEdited, control::endBox}};
    for (const auto& [edited, box] : boxes) {
        if (edited && !typedUnitBytes(controls().text(box))) {
            return box;
        }
    }
    return std::nullopt;
}

void applyTypedLength(AudioDocument& document) {
    const std::int32_t length = typedBytes(control::lengthBox);
    if (length > 0) {
        // selEnd is the position of the last selected frame, not of the one after it: start 400, 4
        // bytes a frame and length 100 give 496.
        document.selLength = length;
        // A length far beyond the data must not wrap; the end is clamped afterwards.
        document.selEnd = saturated(std::int64_t{document.selStart} - document.blockAlign + length);
    } else {
        document.selLength = 0;
        document.selEnd = document.selStart;
    }
}

}  // namespace

void noteBoxEdited(ControlId box) {
    if (!controls().hasFocus(box)) {
        return;
    }
    switch (box) {
        case control::startBox:
            startEdited = true;
            break;
        case control::lengthBox:
            lengthEdited = true;
            break;
        case control::endBox:
            endEdited = true;
            break;
        default:
            break;
    }
}

std::optional<ControlId> applyTypedSelection() {
    if (const std::optional<ControlId> box = unreadableBox()) {
        return box;
    }
    AudioDocument& document = *documentTable.currentDocument;
    if (startEdited) {
        // The start is set and clamped first because applyTypedLength counts the end from it.
        document.selStart = typedBytes(control::startBox);
        clampSelStart(document);
        // A new start alone moves the selection, keeping its length.
        if (!endEdited) {
            lengthEdited = true;
        }
    }
    if (lengthEdited) {
        applyTypedLength(document);
    } else if (endEdited) {
        document.selEnd = typedBytes(control::endBox);
    }
    resetTypedSelection();
    normalizeSelection(document, true);
    postCommand(command::redrawWaveform);
    return std::nullopt;
}

void resetTypedSelection() {
    startEdited = false;
    lengthEdited = false;
    endEdited = false;
}

}  // namespace tessarune
