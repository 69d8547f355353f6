/*
 * Draws the document's cue markers in the waveform and the overview, and finds them by column or
 * by frame. Both drawings take a marker's place from markerDrag while it is being moved, so the
 * document itself stays unchanged until the move is carried out. The searches read the stored
 * frames instead.
 */
#include "view/marker_view.h"

#include <cstdlib>

#include "view/positions.h"
#include "view/waveform_drawing.h"

namespace tessarune {

MarkerDrag markerDrag;
std::optional<std::uint32_t> markerAtPointer;

namespace {

// Where the marker is drawn: where the mouse holds it while dragged.
std::int32_t shownFrame(const CueMarker& marker) {
    // A dropped marker counts too; otherwise it would jump back to its old place until the move is
    // done.
    if (markerDrag.state != MarkerDrag::State::none && markerDrag.id == marker.id) {
        return markerDrag.frame;
    }
    return marker.frame;
}

bool isInColumns(std::int64_t column) { return column >= 0 && column < waveformColumns(); }

}  // namespace

void drawMarkers(const AudioDocument& document, Canvas& canvas, int top, int bottom) {
    const Colour previous = canvas.selectPen(markerColour);
    for (const CueMarker& marker : document.markers) {
        const std::int64_t column = waveformColumnOf(document, shownFrame(marker));
        // Tested while still 64 bits wide, since a marker far outside the view could have a column
        // too large for an int.
        if (!isInColumns(column)) {
            continue;
        }
        const int x = static_cast<int>(column) + 4;
        canvas.moveTo(x, top);
        canvas.lineTo(x, bottom);
        if (!marker.label.empty()) {
            canvas.text(x + 2, top + 1, marker.label, markerColour);
        }
    }
    canvas.selectPen(previous);
}

void drawOverviewMarkers(const AudioDocument& document, Canvas& canvas, int top) {
    const Colour previous = canvas.selectPen(markerColour);
    for (const CueMarker& marker : document.markers) {
        // A marker at or past the end is drawn at the last frame.
        const std::int32_t frame = std::min(shownFrame(marker), document.frameCount - 1);
        const std::int32_t column = overviewColumns(document, frame, frame).first;
        if (!isInColumns(column)) {
            continue;
        }
        canvas.moveTo(column + 4, top);
        canvas.lineTo(column + 4, top + overviewTickHeight);
    }
    canvas.selectPen(previous);
}

std::optional<std::uint32_t> markerAtColumn(const AudioDocument& document, int x) {
    std::optional<std::uint32_t> nearest;
    // One more than the reach, so the strict comparison below accepts a distance of 3 and refuses
    // 4. Of two markers equally near, the earlier in the list wins.
    std::int64_t nearestDistance = markerGrabColumns + 1;
    for (const CueMarker& marker : document.markers) {
        const std::int64_t column = waveformColumnOf(document, marker.frame);
        if (!isInColumns(column)) {
            continue;
        }
        const std::int64_t distance = std::llabs(column + 4 - x);
        if (distance < nearestDistance) {
            nearest = marker.id;
            nearestDistance = distance;
        }
    }
    return nearest;
}

std::optional<std::int32_t> neighbourMarkerFrame(const AudioDocument& document,
                                                 std::int32_t frame, int direction) {
    std::optional<std::int32_t> found;
    // The markers need not be sorted. From frame 200 going on, a list of 100, 500, 300 first finds
    // 500, then replaces it with 300. A marker exactly at the frame is passed over, so repeated
    // jumps move along.
    for (const CueMarker& marker : document.markers) {
        const bool beyond = direction > 0 ? marker.frame > frame : marker.frame < frame;
        const bool nearer =
            !found || (direction > 0 ? marker.frame < *found : marker.frame > *found);
        if (beyond && nearer) {
            found = marker.frame;
        }
    }
    return found;
}

void resetMarkerView() {
    markerDrag = MarkerDrag{};
    markerAtPointer.reset();
}

}  // namespace tessarune
