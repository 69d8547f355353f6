// How a document's markers follow the edits that move its frames. Nothing here allocates, so
// the markers move only once an edit is sure to be done.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "document/edit_record.h"
#include "formats/cue_markers.h"

namespace tessarune {

// Frames [start, start + count) replaced by newCount frames. Their points go, with their
// labels, unless the frames are resampled, in which case the points scale with them; the
// points after them move by the difference.
struct FrameChange {
    std::int32_t start = 0;
    std::int32_t count = 0;
    std::int32_t newCount = 0;
    bool resamples = false;
};

// A crop is two changes; an edit that moves no frame has none.
struct FrameChanges {
    std::array<FrameChange, 2> changes{};
    int size = 0;
};

// What an edit does to the frames, read from its record before it runs (a change of
// frequency with its result's count2 already set).
FrameChanges frameChangesOf(const EditOperation& operation);

void applyFrameChanges(std::vector<CueMarker>& markers, const FrameChanges& changes);

// The whole document resampled from oldRate to newRate, to frameCount frames.
void rescaleMarkers(std::vector<CueMarker>& markers, std::uint32_t oldRate, std::uint32_t newRate,
                    std::int32_t frameCount);

// A point may stand at the end, but not past it.
void dropMarkersPastEnd(std::vector<CueMarker>& markers, std::int32_t frameCount);

}  // namespace tessarune
