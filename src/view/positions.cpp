/*
 * Turns the byte offsets that describe a selection into text in the chosen unit and back, and
 * keeps the selection, scrollbar and magnification list in step with the document. Positions are
 * held in bytes throughout; displayUnit changes only how they are shown and typed. A changed
 * selection goes through normalizeSelection, which orders, clamps and measures it before
 * showPositions writes the boxes. Conversions that take no header read the current one from
 * documentTable, so a document must be open when they run.
 */
#include "view/positions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "document/command_ids.h"
#include "platform/commands.h"
#include "platform/controls.h"
#include "platform/main_window.h"
#include "platform/mul_div.h"
#include "document/typed_numbers.h"
#include "view/status_bar.h"
#include "view/time_text.h"
#include "view/zoom.h"

namespace tessarune {

DisplayUnit displayUnit = DisplayUnit::samples;

namespace {

// The waveform area leaves four pixels free at either side of the client area.
constexpr int waveformMargins = 8;

// Clamps before narrowing, so 3,000,000,000 becomes 2,147,483,647 instead of wrapping to a
// negative offset.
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

void showPosition(ControlId box, std::int32_t bytes) { controls().setText(box, unitText(bytes)); }

// Typed milliseconds in bytes, rounded to nearest as the millisecond unit converts, and
// saturated: a typed time may be far beyond any document.
std::int32_t millisecondsToBytes(std::int64_t milliseconds) {
    // At 176,400 bytes a second, 27 ms is 4762.8 bytes and gives 4763. The result may fall inside
    // a frame; placeCursor is what rounds a position down to a frame's start.
    const auto bytes = static_cast<double>(milliseconds) * headerByteRate() / 1000.0;
    // Converting a double beyond the 64-bit range is undefined, so the value is held within 4e18
    // before the cast, and only then narrowed to 32 bits.
    return saturated(static_cast<std::int64_t>(std::clamp(std::round(bytes), -4e18, 4e18)));
}

// The bytes of whole frames that fit in the waveform area, limited to the data. A window
// narrower than its margins gives a negative count, which is limited like an over-long one.
std::uint32_t scrollPage(const AudioDocument& document, int usableWidth) {
    // Magnification is pixels per frame: a width of 1000 at 0.5 holds 2000 frames, which is 8000
    // bytes with four-byte frames.
    const double frames = std::floor(usableWidth / static_cast<double>(document.magnification));
    const double bytes = std::trunc(frames * document.blockAlign);
    const double maximum = document.dataBytes;
    // Written as a negated range test so that a NaN also takes this branch; neither it nor a
    // negative value may reach the unsigned cast below.
    if (!(bytes >= 0.0 && bytes <= maximum)) {
        return static_cast<std::uint32_t>(document.dataBytes);
    }
    return static_cast<std::uint32_t>(bytes);
}

// The levels the magnification combo box lists now; 0 before it is first filled.
int listedLevels = 0;

// The entry of the document's magnification: its level, Fit after them, or -1.
int magnificationEntry(const AudioDocument& document, int levels) {
    // Tested before the levels, so a fitted magnification that happens to equal a level still
    // selects Fit. Its index equals the level count because showMagnification adds it last.
    if (document.magnifiedToFit) {
        return levels;
    }
    for (int level = 0; level < levels; ++level) {
        if (levelMagnification(level) == document.magnification) {
            return level;
        }
    }
    return -1;
}

// A negative entry fails the first test, so the unsigned cast sees only values from zero up.
bool isEntryOf(int entry, std::size_t count) {
    return entry >= 0 && static_cast<std::size_t>(entry) < count;
}

}  // namespace

// Samples drop a partial frame: with four-byte frames, byte 4803 reads as 1200. The header's block
// align must not be zero here.
std::int32_t bytesToUnit(std::int32_t bytes) {
    switch (displayUnit) {
        case DisplayUnit::samples:
            return bytes / headerBlockAlign();
        case DisplayUnit::milliseconds:
        case DisplayUnit::time:
            return mulDiv(bytes, 1000, headerByteRate());
        case DisplayUnit::bytes:
            break;
    }
    return bytes;
}

// Undoes bytesToUnit except for what rounding lost: sample 1200 gives byte 4800 even if the text
// was made from byte 4803.
std::int32_t unitToBytes(std::int32_t value) {
    switch (displayUnit) {
        case DisplayUnit::samples:
            // A typed count of frames may be far beyond any document; it must not wrap.
            return saturated(std::int64_t{value} * headerBlockAlign());
        case DisplayUnit::milliseconds:
            return mulDiv(value, headerByteRate(), 1000);
        case DisplayUnit::time:
            return millisecondsToBytes(value);
        case DisplayUnit::bytes:
            break;
    }
    return value;
}

std::string unitText(std::int32_t bytes) {
    if (displayUnit == DisplayUnit::time) {
        return timeText(bytesToUnit(bytes));
    }
    return std::to_string(bytesToUnit(bytes));
}

std::string unitLabel(std::int32_t bytes) {
    switch (displayUnit) {
        case DisplayUnit::samples:
            return unitText(bytes) + " samples";
        case DisplayUnit::bytes:
            return unitText(bytes) + " bytes";
        case DisplayUnit::milliseconds:
            return unitText(bytes) + " ms";
        case DisplayUnit::time:
            break;
    }
    return unitText(bytes);
}

std::optional<std::int32_t> typedUnitBytes(std::string_view text) {
    if (displayUnit != DisplayUnit::time) {
        // The counting units always yield a value; only the time unit can refuse the text.
        return unitToBytes(typedWholeNumber(text));
    }
    const std::optional<std::int64_t> milliseconds = typedTime(text.substr(0, typedTextLimit));
    if (!milliseconds) {
        return std::nullopt;
    }
    return millisecondsToBytes(*milliseconds);
}

// Converts by the header passed in, not the current document's, because the sound to be made may
// have another format.
std::optional<std::int64_t> typedUnitFrames(std::string_view text, const WavHeader& header) {
    std::int64_t value = 0;
    if (displayUnit == DisplayUnit::time) {
        const std::optional<std::int64_t> milliseconds = typedTime(text.substr(0, typedTextLimit));
        if (!milliseconds) {
            return std::nullopt;
        }
        value = *milliseconds;
    } else {
        value = typedWholeNumber(text);
    }
    // Tested before any conversion, so one check covers every unit.
    if (value < 0) {
        return std::nullopt;
    }
    switch (displayUnit) {
        case DisplayUnit::samples:
            return value;
        case DisplayUnit::bytes:
            // The lower bound of 1 keeps a header with a zero block align from dividing by zero.
            return value / std::max<std::int64_t>(1, header.blockAlign);
        case DisplayUnit::milliseconds:
        case DisplayUnit::time:
            break;
    }
    // 27 ms at 44,100 Hz is 1190.7 frames and gives 1191.
    return std::llround(static_cast<double>(value) * header.sampleRate / 1000.0);
}

std::string framesUnitText(std::int64_t frames, const WavHeader& header) {
    switch (displayUnit) {
        case DisplayUnit::samples:
            return std::to_string(frames);
        case DisplayUnit::bytes:
            return std::to_string(frames * header.blockAlign);
        case DisplayUnit::milliseconds:
        case DisplayUnit::time:
            break;
    }
    // The way back from typedUnitFrames: 1191 frames at 44,100 Hz are 27.007 ms and show as 27. A
    // sample rate of zero is divided by as 1.
    const std::int64_t milliseconds = std::llround(
        static_cast<double>(frames) * 1000.0 / std::max<std::uint32_t>(1, header.sampleRate));
    return displayUnit == DisplayUnit::time ? timeText(milliseconds) : std::to_string(milliseconds);
}

std::string_view unitWord() {
    switch (displayUnit) {
        case DisplayUnit::samples:
            return "samples";
        case DisplayUnit::bytes:
            return "bytes";
        case DisplayUnit::milliseconds:
            return "ms";
        case DisplayUnit::time:
            break;
    }
    return "h:mm:ss.mmm";
}

void showPositions() {
    const AudioDocument& document = *documentTable.currentDocument;
    showPosition(control::startBox, document.selStart);
    showPosition(control::lengthBox, document.selLength);
    showPosition(control::endBox, document.selEnd);
    showSelectionStatus();
}

// The limit is the first byte of the last frame: 4000 bytes in four-byte frames give 3996. A start
// already there counts as moved, which makes normalizeSelection rewrite the boxes.
bool clampSelStart(AudioDocument& document) {
    const std::int32_t limit = document.dataBytes - document.blockAlign;
    bool moved = false;
    if (document.selStart >= limit) {
        document.selStart = limit;
        moved = true;
    }
    // Must follow the upper limit: with no data that limit is minus one frame, and this step
    // brings the start back to 0.
    if (document.selStart < 0) {
        document.selStart = 0;
        moved = true;
    }
    return moved;
}

bool clampSelEnd(AudioDocument& document) {
    const std::int32_t limit = document.dataBytes - document.blockAlign;
    bool moved = false;
    // Unlike the start, an end that sits exactly on the limit is left alone and not reported as
    // moved.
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

// selEnd is the first byte of the last selected frame, so one frame is added to the difference:
// 400 to 796 with four-byte frames is 396 + 4 = 400 bytes. Equal ends mean a bare cursor and keep
// length 0.
void updateSelLength(AudioDocument& document) {
    document.selLength = document.selEnd - document.selStart;
    if (document.selLength > 0) {
        document.selLength += document.blockAlign;
    }
}

// With four-byte frames, position 4803 becomes 4800; in an empty document every position becomes
// 0. The boxes are not rewritten here, so a caller that wants them current must call
// showPositions.
void placeCursor(AudioDocument& document, std::int32_t position) {
    const std::int32_t ba = document.blockAlign;
    const std::int32_t last = std::max(0, document.dataBytes - ba);
    const std::int32_t limited = std::clamp(position, 0, last);
    document.selStart = limited - limited % ba;
    document.selEnd = document.selStart;
    document.selLength = 0;
}

// The order matters: the ends are swapped first, each is then clamped on its own, and the length
// is measured last from the final ends.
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

int waveformColumns() { return mainWindow().clientSize().width - waveformMargins; }

std::int64_t framesInView(const AudioDocument& document) {
    // Frame f is in view while f * m < W', in part at least.
    const double frames =
        std::ceil(std::max(waveformColumns(), 1) / static_cast<double>(document.magnification));
    // At least one frame is reported even for a window narrower than its margins, and the cap at
    // 4e18 keeps the cast within 64 bits.
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::min(frames, 4e18)));
}

// The scrollbar runs in bytes, from 0 to dataBytes, with viewStart as its position. For 1000
// four-byte frames at magnification 0.5 and a width of 1000, the test compares 2000 with 1000 and
// enables the bar, although the frames take only 500 pixels; scrollPage then limits its 8000 bytes
// to the 4000 there are.
void updateScrollbar() {
    const AudioDocument& document = *documentTable.currentDocument;
    const int usableWidth = waveformColumns();
    // Bytes, not frames, are weighed against the width, so a document that fits may still
    // get a scrollbar, whose page then covers the whole track.
    if (static_cast<double>(document.dataBytes) * document.magnification <= usableWidth) {
        controls().setEnabled(control::scrollbar, false);
        // A full thumb at the start, not the last document's.
        controls().setScrollSettings(control::scrollbar,
                                     ScrollSettings{0, document.dataBytes,
                                                    static_cast<std::uint32_t>(document.dataBytes), 0});
        return;
    }
    controls().setEnabled(control::scrollbar, true);
    controls().setScrollSettings(
        control::scrollbar, ScrollSettings{0, document.dataBytes, scrollPage(document, usableWidth),
                                           document.viewStart});
}

void showMagnification() {
    const AudioDocument& document = *documentTable.currentDocument;
    const int levels = magnificationLevels(document.frameCount, waveformColumns());
    // The list is rebuilt only when the number of levels changes; the selection below is renewed
    // on every call.
    if (levels != listedLevels) {
        controls().clearItems(control::magnificationCombo);
        for (int level = 0; level < levels; ++level) {
            controls().addItem(control::magnificationCombo, levelName(level));
        }
        controls().addItem(control::magnificationCombo, "Fit");
        listedLevels = levels;
    }
    controls().selectItem(control::magnificationCombo, magnificationEntry(document, levels));
}

void applyChosenUnit() {
    const int entry = controls().currentItem(control::unitsCombo);
    if (!isEntryOf(entry, displayUnitCount)) {
        return;
    }
    // The entry's index is used as the enum value, so the combo box must list the units in the
    // order of DisplayUnit.
    displayUnit = static_cast<DisplayUnit>(entry);
    showPositions();
    // The ruler, "Size:" and the status bar speak the unit too.
    postCommand(command::refreshAll);
}

void resetPositions() {
    displayUnit = DisplayUnit::samples;
    // Zero differs from any filled list's count, which makes the next showMagnification with
    // levels to offer fill the box again.
    listedLevels = 0;
}

}  // namespace tessarune
