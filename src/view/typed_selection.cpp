#include "view/typed_selection.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "core/command_ids.h"
#include "core/document_table.h"
#include "platform/commands.h"
#include "view/positions.h"

namespace tessarune {

namespace {

bool startEdited = false;
bool lengthEdited = false;
bool endEdited = false;

// A box is read into a 16-character buffer: what lies beyond its first 15 characters is
// never seen.
constexpr std::size_t readableCharacters = 15;

std::int32_t saturated(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The decimal integer the text begins with, after blanks and an optional sign; 0 when there
// is none. Fifteen characters hold at most 15 digits, well inside 64 bits.
std::int32_t leadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t magnitude = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
    }
    return saturated(negative ? -magnitude : magnitude);
}

std::int32_t typedBytes(ControlId box) {
    const std::string text = controls().text(box);
    const std::string_view seen = std::string_view(text).substr(0, readableCharacters);
    return unitToBytes(leadingInteger(seen));
}

void applyTypedLength(AudioDocument& document) {
    const std::int32_t length = typedBytes(control::lengthBox);
    if (length > 0) {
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

void applyTypedSelection() {
    AudioDocument& document = *documentTable.currentDocument;
    if (startEdited) {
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
}

void resetTypedSelection() {
    startEdited = false;
    lengthEdited = false;
    endEdited = false;
}

}  // namespace tessarune
