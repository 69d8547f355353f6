/*
 * Turns mouse and scrollbar events into changes of the selection, the view start or a held marker.
 * A press in the waveform sets an anchor, each move then selects from it to the pointer, and the
 * release ends the drag. At the edges a timer repeats the last move so that the view goes on
 * scrolling under a still pointer. A press on a marker goes another way, through markerDrag, and
 * ends in a posted command. Positions are bytes on frame boundaries, and most changes of the view
 * post a redraw instead of drawing at once.
 */
#include "view/mouse_selection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/command_ids.h"
#include "document/document_table.h"
#include "platform/commands.h"
#include "platform/controls.h"
#include "platform/main_window.h"
#include "platform/timers.h"
#include "view/marker_view.h"
#include "view/positions.h"
#include "view/status_bar.h"
#include "view/waveform_drawing.h"
#include "view/zoom.h"

namespace tessarune {

MouseSelectionState mouseSelection;

namespace {

constexpr int stripHeight = 128;

// Dereferenced without a test, like the header below, so a current document must be set before an
// event is handled.
AudioDocument& current() { return *documentTable.currentDocument; }
std::int32_t blockAlign() { return documentTable.currentHeader->blockAlign; }
int clientWidth() { return mainWindow().clientSize().width; }
int clientHeight() { return mainWindow().clientSize().height; }
bool inOverview(int y) { return y >= clientHeight() - stripHeight; }
// Leaves out the lowest four rows of the waveform area: the status bar still names positions
// there, but a press selects nothing.
bool inSelectionZone(int y) { return y >= waveTop && y < waveTop + waveHeight - 4; }
bool inWaveformArea(int y) { return y >= waveTop && y < waveTop + waveHeight; }

// The pointer held inside the drawing columns.
int limitedColumn(int x) { return std::clamp(x, 4, waveformColumns() + 3); }

// The byte position of a pointer column, on a frame of the data.
std::int32_t positionOfColumn(int x) {
    const AudioDocument& document = current();
    const std::int32_t ba = blockAlign();
    // Columns start at client column 4. At a magnification of 0.5, x = 14 is 10 columns or 20
    // frames in, which with 4-byte frames is 80 bytes after viewStart. The sum is 64 bits wide, so
    // a far column is caught by the limits below.
    auto position = static_cast<std::int64_t>(std::floor((x - 4) / static_cast<double>(document.magnification))) *
                        ba +
                    document.viewStart;
    // Beyond the data the last frame is taken. For an empty document that is negative, and the
    // next test makes it 0, so the two must stay in this order.
    if (position >= document.dataBytes) {
        position = document.dataBytes - ba;
    }
    if (position < 0) {
        position = 0;
    }
    return static_cast<std::int32_t>(position - position % ba);
}

void selectFromAnchorTo(std::int32_t position) {
    AudioDocument& document = current();
    document.selStart = std::min(mouseSelection.dragAnchor, position);
    document.selEnd = std::max(mouseSelection.dragAnchor, position);
    updateSelLength(document);
}

// Shift-click moves the selection's end nearer the click; the other end, or the cursor,
// becomes the anchor a drag goes on from.
std::int32_t anchorAwayFrom(const AudioDocument& document, std::int32_t position) {
    // With 1000 to 5000 selected, a click at 2000 is nearer the start, so 5000 becomes the anchor
    // and 2000 to 5000 is selected. For a bare cursor both ends are the same and either will do.
    const std::int64_t toStart = std::abs(std::int64_t{position} - document.selStart);
    const std::int64_t toEnd = std::abs(std::int64_t{position} - document.selEnd);
    return toStart <= toEnd ? document.selEnd : document.selStart;
}

void limitViewStart(AudioDocument& document) {
    // The upper limit comes first: an empty document gives a negative start there, which the
    // second test raises to 0.
    if (document.viewStart >= document.dataBytes) {
        document.viewStart = document.dataBytes - blockAlign();
    }
    if (document.viewStart < 0) {
        document.viewStart = 0;
    }
}

// Only the columns that joined or left the selection are inverted, which keeps the picture
// right without redrawing the samples.
void redrawHighlightInPlace() {
    Canvas* canvas = mainWindow().acquireCanvas();
    // The remembered columns stay as they are, so the next call still inverts everything that has
    // changed since.
    if (canvas == nullptr) {
        return;
    }
    const AudioDocument& document = current();
    const ColumnRange highlight = highlightColumns(document);
    const std::int32_t left = highlight.first;
    const std::int32_t right = highlight.last;
    // With one end unchanged, only the strip at the other end differs. From 10 to 20, growing to
    // 25 inverts 21 to 25, and shrinking to 15 inverts 16 to 20 back.
    if (left == lastLeftColumn) {
        if (right > lastRightColumn) {
            drawSelection(document, *canvas, lastRightColumn + 1, right, true);
        } else if (right < lastRightColumn) {
            drawSelection(document, *canvas, right + 1, lastRightColumn, true);
        }
    } else if (right == lastRightColumn) {
        if (left > lastLeftColumn) {
            drawSelection(document, *canvas, lastLeftColumn, left - 1, true);
        } else if (left < lastLeftColumn) {
            drawSelection(document, *canvas, left, lastLeftColumn - 1, true);
        }
    } else {
        // Both ends moved, as when a quick drag crosses the anchor, so the whole picture is
        // redrawn.
        postCommand(command::redrawWaveform);
    }
    // Must match what is on the screen: the next step works out its strip from these two.
    lastLeftColumn = left;
    lastRightColumn = right;
    updateOverviewSelection(document, *canvas);
    mainWindow().releaseCanvas(*canvas);
}

void dragStep() {
    int x = mouseSelection.lastMouseX;
    const int y = mouseSelection.lastMouseY;
    int direction = 0;
    // A pointer beyond an edge selects up to the edge column and gives the direction to scroll in.
    if (x < 4) {
        x = 4;
        direction = -1;
    }
    if (x >= waveformColumns() + 4) {
        x = waveformColumns() + 3;
        direction = 1;
    }
    mouseSelection.lastMouseX = x;
    // Above or below the zone the selection stays as it is, but the scrolling at the edges goes
    // on.
    if (inSelectionZone(y)) {
        selectFromAnchorTo(positionOfColumn(x));
        showPositions();
    }
    // Between a scroll step and the timer's next tick only the selection follows the pointer.
    // Without this, moving the mouse quickly would scroll faster than the timer allows.
    if (!mouseSelection.scrollArmed) {
        return;
    }
    if (direction != 0) {
        AudioDocument& document = current();
        // One eighth of the visible frames per step.
        const auto eighth = static_cast<std::int64_t>(
            std::floor(waveformColumns() / static_cast<double>(document.magnification) * 0.125));
        const std::int64_t moved = document.viewStart + direction * eighth * blockAlign();
        document.viewStart = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            moved, std::int64_t{INT32_MIN}, std::int64_t{INT32_MAX}));
        if (document.viewStart > document.dataBytes) {
            document.viewStart = document.dataBytes - blockAlign();
        }
        if (document.viewStart < 0) {
            document.viewStart = 0;
        }
        // Disarmed until the timer's tick arms it again. The strip is not inverted in this case,
        // since the scrolled view needs the full redraw posted here.
        mouseSelection.scrollArmed = false;
        updateScrollbar();
        postCommand(command::redrawWaveform);
        timers().startTimer(selectionScrollTimer, selectionScrollPeriodMs);
        return;
    }
    redrawHighlightInPlace();
}

// A press on a marker's line takes the marker instead of starting a selection.
bool holdMarker(int x) {
    const std::optional<std::uint32_t> id = markerAtColumn(current(), x);
    if (!id) {
        return false;
    }
    for (const CueMarker& marker : current().markers) {
        if (marker.id == *id) {
            // Start and present frame begin equal, so the release can tell a plain click from a
            // move.
            markerDrag = {MarkerDrag::State::held, marker.id, marker.frame, marker.frame};
        }
    }
    return true;
}

void dragMarkerTo(int x) {
    // The column is limited first, so a marker cannot be dragged out of the visible part.
    markerDrag.frame = positionOfColumn(limitedColumn(x)) / blockAlign();
    postCommand(command::redrawWaveform);
}

bool inRuler(int y) { return y >= rulerTop && y < waveTop; }

// The status bar names the position under the pointer in the waveform area, the ruler
// above it and the overview strip.
void showWhatThePointerIsOver(int x, int y) {
    const AudioDocument& document = current();
    if (document.dataBytes <= 0) {
        showPointerStatus(PointerOver::nothing, 0);
    } else if (inOverview(y) && y < clientHeight()) {
        // The product is formed in double, so a long document cannot overflow it.
        const double frame =
            document.frameCount * static_cast<double>(limitedColumn(x) - 4) / waveformColumns();
        // Kept to the start of the last frame at most.
        const auto position = std::min<std::int64_t>(static_cast<std::int64_t>(frame) * blockAlign(),
                                                     document.dataBytes - blockAlign());
        showPointerStatus(PointerOver::overview, static_cast<std::int32_t>(position));
    } else if (inRuler(y) || inWaveformArea(y)) {
        showPointerStatus(PointerOver::waveform, positionOfColumn(limitedColumn(x)));
    } else {
        showPointerStatus(PointerOver::nothing, 0);
    }
}

}  // namespace

void mouseButtonDown(int x, int y, bool shift) {
    // A second press during a drag must not move its anchor.
    if (mouseSelection.dragging) {
        return;
    }
    x = limitedColumn(x);
    mouseSelection.lastMouseX = x;
    mouseSelection.lastMouseY = y;
    AudioDocument& document = current();
    if (inOverview(y)) {
        const double frame = document.frameCount * static_cast<double>(x - 4) / waveformColumns();
        // The clicked place becomes the left edge of the view, not its middle: halfway along the
        // strip, a document of 96000 frames is shown from 48000.
        document.viewStart = static_cast<std::int32_t>(frame) * blockAlign();
        updateScrollbar();
        postCommand(command::redrawWaveform);
        return;
    }
    if (!inSelectionZone(y)) {
        return;
    }
    // Shift passes over the markers, so a selection can be extended to a point on a marker's line.
    if (!shift && holdMarker(x)) {
        return;
    }
    const std::int32_t position = positionOfColumn(x);
    if (shift) {
        mouseSelection.dragAnchor = anchorAwayFrom(document, position);
        selectFromAnchorTo(position);
    } else {
        mouseSelection.dragAnchor = position;
        document.selStart = position;
        document.selEnd = position;
        updateSelLength(document);
    }
    // Reached only by a press that selects. Presses on the overview or a marker have returned, so
    // later moves do not change the selection.
    mouseSelection.dragging = true;
    showPositions();
    postCommand(command::redrawWaveform);
}

void mouseButtonUp(int x, int y) {
    if (markerDrag.state == MarkerDrag::State::held) {
        // Takes the release position too, in case no move was reported for it.
        dragMarkerTo(x);
        // Back at its starting frame the marker has not moved, so the drag ends without an edit.
        if (markerDrag.frame == markerDrag.startFrame) {
            markerDrag = MarkerDrag{};
        } else {
            // The program above moves it, as an edit.
            markerDrag.state = MarkerDrag::State::dropped;
            postCommand(command::dropDraggedMarker);
        }
        return;
    }
    if (mouseSelection.dragging) {
        mouseSelection.lastMouseX = x;
        mouseSelection.lastMouseY = y;
        mouseSelection.dragging = false;
    }
}

void mouseMoved(int x, int y) {
    showWhatThePointerIsOver(x, y);
    // A held marker takes the move for itself, and the selection is left alone.
    if (markerDrag.state == MarkerDrag::State::held) {
        dragMarkerTo(x);
        return;
    }
    if (!mouseSelection.dragging) {
        return;
    }
    mouseSelection.lastMouseX = x;
    mouseSelection.lastMouseY = y;
    dragStep();
}

void mouseLeft() { showPointerStatus(PointerOver::nothing, 0); }

void selectionTimerTick() {
    // A pointer held on an edge counts as beyond it again.
    if (mouseSelection.lastMouseX == 4) {
        mouseSelection.lastMouseX = 0;
    }
    if (mouseSelection.lastMouseX >= clientWidth() - 5) {
        mouseSelection.lastMouseX = clientWidth() - 4;
    }
    // Each tick serves one step; dragStep starts the timer again while the pointer is still beyond
    // an edge.
    timers().stopTimer(selectionScrollTimer);
    // Has to come before dragStep, which would otherwise return without scrolling.
    mouseSelection.scrollArmed = true;
    if (mouseSelection.dragging) {
        dragStep();
    }
}

void horizontalScroll(ScrollCode code, std::int32_t trackPosition) {
    AudioDocument& document = current();
    // The end of a scroll changes no view; it only sets the thumb to where the view really starts,
    // which may differ from where it was let go.
    if (code == ScrollCode::endScroll) {
        controls().setScrollPosition(control::scrollbar, document.viewStart);
        return;
    }
    const ScrollSettings settings = controls().scrollSettings(control::scrollbar);
    // Held in 64 bits, so that a page added near the largest position cannot overflow before the
    // clamp.
    std::int64_t view = document.viewStart;
    switch (code) {
        case ScrollCode::lineLeft:
            view -= settings.page / 8;
            break;
        case ScrollCode::lineRight:
            view += settings.page / 8;
            break;
        case ScrollCode::pageLeft:
            view -= settings.page;
            break;
        case ScrollCode::pageRight:
            view += settings.page;
            break;
        case ScrollCode::thumbTrack:
            view = trackPosition;
            break;
        default:
            break;
    }
    const std::int32_t ba = blockAlign();
    // An eighth of a page or a thumb position may fall inside a frame: with 4-byte frames, 1003
    // becomes 1000.
    view -= view % ba;
    document.viewStart = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(view, std::int64_t{INT32_MIN}, std::int64_t{INT32_MAX}));
    limitViewStart(document);
    // The thumb follows each step; dragged, it is where the pointer holds it.
    if (code != ScrollCode::thumbTrack) {
        controls().setScrollPosition(control::scrollbar, document.viewStart);
    }
    postCommand(command::redrawWaveform);
}

void bringIntoView(AudioDocument& document, std::int32_t position) {
    const std::int64_t ba = document.blockAlign;
    // The first byte after the visible frames, so a position equal to it counts as out of sight.
    const std::int64_t viewEnd = document.viewStart + framesInView(document) * ba;
    if (position >= document.viewStart && position < viewEnd) {
        return;
    }
    // The position's frame becomes the left edge. Scrollbar and redraw are left to the caller.
    document.viewStart = static_cast<std::int32_t>(position - position % ba);
    limitViewStart(document);
}

void mouseWheel(int x, int y, int steps, bool control) {
    if (steps == 0) {
        return;
    }
    if (control) {
        // Over the waveform the zoom is centred on the pointer's column, elsewhere on the middle
        // of the view.
        const double column =
            inWaveformArea(y) ? limitedColumn(x) - 4 : waveformColumns() / 2.0;
        zoomAtColumn(steps, column);
        return;
    }
    AudioDocument& document = current();
    // At least one frame, so the wheel still moves a view that shows fewer than eight.
    const std::int64_t eighth = std::max<std::int64_t>(1, framesInView(document) / 8);
    // Positive steps go back in time: with 1600 frames shown, one step moves the view 200 frames
    // towards the start.
    const std::int64_t moved = document.viewStart - steps * eighth * blockAlign();
    document.viewStart = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(moved, 0, std::int64_t{INT32_MAX}));
    limitViewStart(document);
    controls().setScrollPosition(control::scrollbar, document.viewStart);
    postCommand(command::redrawWaveform);
}

bool pressSelects(int y) { return !inOverview(y) && inSelectionZone(y); }

void resetMouseSelection() { mouseSelection = MouseSelectionState{}; }

}  // namespace tessarune
