/*
 * Shifts, drops or scales markers when an edit changes the frames under them. frameChangesOf turns
 * an operation into at most two range replacements, and applyFrameChanges applies them in turn,
 * the second working on the positions the first has left. rescaleMarkers handles a new rate for
 * the whole document instead.
 */
#include "editing/marker_moves.h"

#include "formats/resampling.h"

namespace tessarune {

namespace {

void applyFrameChange(std::vector<CueMarker>& markers, const FrameChange& change) {
    const std::int64_t start = change.start;
    const std::int64_t end = start + change.count;
    // Must run before the shift: with frames 10 to 14 deleted, a marker on 15 moves to 10 and
    // would then be taken for a deleted one.
    if (!change.resamples) {
        std::erase_if(markers, [&](const CueMarker& marker) {
            return marker.frame >= start && marker.frame < end;
        });
    }
    for (CueMarker& marker : markers) {
        std::int64_t frame = marker.frame;
        if (frame >= end) {
            frame += change.newCount - change.count;
        } else if (frame >= start) {
            // When 200 frames from 100 on become 100 frames, a marker on 150 goes to 100 + 50 *
            // 100 / 200 = 125. count is above 0 here, since a frame lies inside the range.
            frame = start + (frame - start) * change.newCount / change.count;
        }
        marker.frame = static_cast<std::int32_t>(frame);
    }
}

}  // namespace

FrameChanges frameChangesOf(const EditOperation& operation) {
    const std::int32_t start = operation.start;
    switch (operation.opcode) {
        case opDelete:
            return {{{{start, operation.count, 0, false}}}, 1};
        case opCrop: {
            // The frames after the kept ones go first, then those before; count is them all.
            const std::int32_t keptEnd = operation.start2 + operation.count2;
            // Keeping 50 frames from 100 on, out of 1000, gives 850 frames removed at 150, then
            // 100 at 0; a marker on 120 ends on 20. In this order both positions are still those
            // of the uncropped document.
            return {
                {{{keptEnd, operation.count - keptEnd, 0, false}, {0, operation.start2, 0, false}}},
                2};
        }
        case opPaste:
        case opInsertDocument:
        case opInsertSilence:
            return {{{{start, operation.count, operation.count2, false}}}, 1};
        case opChangeFrequency:
            return {{{{start, operation.count, operation.count2, true}}}, 1};
        default:
            return {};
    }
}

void applyFrameChanges(std::vector<CueMarker>& markers, const FrameChanges& changes) {
    for (int i = 0; i < changes.size; ++i) {
        applyFrameChange(markers, changes.changes[static_cast<std::size_t>(i)]);
    }
}

void rescaleMarkers(std::vector<CueMarker>& markers, std::uint32_t oldRate, std::uint32_t newRate,
                    std::int32_t frameCount) {
    for (CueMarker& marker : markers) {
        marker.frame = scaleFloor(marker.frame, oldRate, newRate);
    }
    dropMarkersPastEnd(markers, frameCount);
}

void dropMarkersPastEnd(std::vector<CueMarker>& markers, std::int32_t frameCount) {
    std::erase_if(markers, [&](const CueMarker& marker) { return marker.frame > frameCount; });
}

}  // namespace tessarune
