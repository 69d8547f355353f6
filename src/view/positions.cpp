#include "view/positions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

#include "document/command_ids.h"
#include "platform/commands.h"
#include "platform/controls.h"
#include "platform/main_window.h"
#include "platform/mul_div.h"

namespace tessarune {

DisplayUnit displayUnit = DisplayUnit::samples;

namespace {

// The waveform area leaves four pixels free at either side of the client area.
constexpr int waveformMargins = 8;
// The entry "1", chosen when a magnification is not in the table.
constexpr int unitMagnificationEntry = 3;
// "Samples", "Bytes", "Milliseconds".
constexpr std::size_t displayUnitCount = 3;

std::int32_t saturated(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int32_t headerBlockAlign() {
    return documentTable.currentHeader->blockAlign;
}

std::int32_t headerByteRate() {
    return static_cast<std::int32_t>(documentTable.currentHeader->byteRate);
}

void showNumber(ControlId box, std::int32_t value) {
    controls().setText(box, std::to_string(value));
}

// The bytes of whole frames that fit in the waveform area, limited to the data. A window
// narrower than its margins gives a negative count, which is limited like an over-long one.
std::uint32_t scrollPage(const AudioDocument& document, int usableWidth) {
    const double frames = std::floor(usableWidth / static_cast<double>(document.magnification));
    const double bytes = std::trunc(frames * document.blockAlign);
    const double maximum = document.dataBytes;
    if (!(bytes >= 0.0 && bytes <= maximum)) {
        return static_cast<std::uint32_t>(document.dataBytes);
    }
    return static_cast<std::uint32_t>(bytes);
}

std::string magnificationText(float magnification) {
    char text[64];
    if (magnification >= 1.0f) {
        std::snprintf(text, sizeof text, "%.0f", static_cast<double>(magnification));
    } else {
        std::snprintf(text, sizeof text, "1/%.0f", 1.0 / static_cast<double>(magnification));
    }
    return text;
}

bool isEntryOf(int entry, std::size_t count) {
    return entry >= 0 && static_cast<std::size_t>(entry) < count;
}

}  // namespace

std::int32_t bytesToUnit(std::int32_t bytes) {
    switch (displayUnit) {
        case DisplayUnit::samples:
            return bytes / headerBlockAlign();
        case DisplayUnit::milliseconds:
            return mulDiv(bytes, 1000, headerByteRate());
        case DisplayUnit::bytes:
            break;
    }
    return bytes;
}

std::int32_t unitToBytes(std::int32_t value) {
    switch (displayUnit) {
        case DisplayUnit::samples:
            // A typed count of frames may be far beyond any document; it must not wrap.
            return saturated(std::int64_t{value} * headerBlockAlign());
        case DisplayUnit::milliseconds:
            return mulDiv(value, headerByteRate(), 1000);
        case DisplayUnit::bytes:
            break;
    }
    return value;
}

void showPositions() {
    const AudioDocument& document = *documentTable.currentDocument;
    showNumber(control::startBox, bytesToUnit(document.selStart));
    showNumber(control::lengthBox, bytesToUnit(document.selLength));
    showNumber(control::endBox, bytesToUnit(document.selEnd));
}

bool clampSelStart(AudioDocument& document) {
    const std::int32_t limit = document.dataBytes - document.blockAlign;
    bool moved = false;
    if (document.selStart >= limit) {
        document.selStart = limit;
        moved = true;
    }
    if (document.selStart < 0) {
        document.selStart = 0;
        moved = true;
    }
    return moved;
}

bool clampSelEnd(AudioDocument& document) {
    const std::int32_t limit = document.dataBytes - document.blockAlign;
    bool moved = false;
    if (document.selEnd > limit) {
        document.selEnd = limit;
        moved = true;
    }
    if (document.selEnd < 0) {
        document.selEnd = 0;
        moved = true;
    }
    return moved;
}

void updateSelLength(AudioDocument& document) {
    document.selLength = document.selEnd - document.selStart;
    if (document.selLength > 0) {
        document.selLength += document.blockAlign;
    }
}

void normalizeSelection(AudioDocument& document, bool force) {
    bool swapped = false;
    if (document.selStart > document.selEnd) {
        std::swap(document.selStart, document.selEnd);
        swapped = true;
    }
    const bool startMoved = clampSelStart(document);
    const bool endMoved = clampSelEnd(document);
    updateSelLength(document);
    if (swapped || startMoved || endMoved || force) {
        showPositions();
    }
}

void updateScrollbar() {
    const AudioDocument& document = *documentTable.currentDocument;
    const int usableWidth = mainWindow().clientSize().width - waveformMargins;
    // Bytes, not frames, are weighed against the width, so a document that fits may still
    // get a scrollbar, whose page then covers the whole track.
    if (static_cast<double>(document.dataBytes) * document.magnification <= usableWidth) {
        controls().setEnabled(control::scrollbar, false);
        return;
    }
    controls().setEnabled(control::scrollbar, true);
    controls().setScrollSettings(
        control::scrollbar, ScrollSettings{0, document.dataBytes, scrollPage(document, usableWidth),
                                           document.viewStart});
}

void showMagnification() {
    const std::string text = magnificationText(documentTable.currentDocument->magnification);
    int entry = controls().findItemPrefix(control::magnificationCombo, 0, text);
    if (entry < 0) {
        entry = unitMagnificationEntry;
    }
    controls().selectItem(control::magnificationCombo, entry);
}

void applyChosenUnit() {
    const int entry = controls().currentItem(control::unitsCombo);
    if (!isEntryOf(entry, displayUnitCount)) {
        return;
    }
    displayUnit = static_cast<DisplayUnit>(entry);
    showPositions();
}

void applyChosenMagnification() {
    const int entry = controls().currentItem(control::magnificationCombo);
    if (!isEntryOf(entry, magnificationFactors.size())) {
        return;
    }
    documentTable.currentDocument->magnification =
        magnificationFactors[static_cast<std::size_t>(entry)];
    updateScrollbar();
    postCommand(command::redrawWaveform);
}

void resetPositions() {
    displayUnit = DisplayUnit::samples;
}

}  // namespace tessarune
