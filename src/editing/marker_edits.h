// Adding, renaming, removing and moving a document's markers. Each is an edit like any other:
// executed, journaled for undo and repeated by crash recovery from its request, whose
// parameters say what changes and whose label is the text it gives. None touches a sample.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "editing/edit_operation.h"
#include "formats/cue_markers.h"

namespace tessarune {

enum class MarkerChange : std::uint8_t { add = 1, rename = 2, remove = 3, move = 4 };

struct MarkerEdit {
    MarkerChange change = MarkerChange::add;
    std::uint32_t id = 0;     // the marker's; for add, the id the new one gets
    std::int32_t frame = 0;   // add and move: where it stands
};

// The edit in a marker edit's parameters: its change in byte 0, the id (little-endian) in
// bytes 1 to 4, the frame in bytes 5 to 8. Nothing for parameters that say no change.
ParameterBlock markerEditParams(const MarkerEdit& edit);
std::optional<MarkerEdit> markerEditOf(const ParameterBlock& params);

// The markers with the edit done; nothing when it changes nothing or cannot be done (no such
// marker, an id already taken, a frame past the end, the same label or frame). A new marker
// goes before the first one that stands after it. Throws std::bad_alloc.
std::optional<std::vector<CueMarker>> markersAfter(const std::vector<CueMarker>& markers,
                                                   const MarkerEdit& edit,
                                                   std::string_view label,
                                                   std::int32_t frameCount);

// An id no marker of the document has: one more than the greatest.
std::uint32_t freshMarkerId(const std::vector<CueMarker>& markers);

// The marker of that id, or null.
const CueMarker* findMarker(const std::vector<CueMarker>& markers, std::uint32_t id);

// The front ends, on document doc. Adding names the new marker "Marker N" when label is
// empty.
EditOutcome addMarker(int doc, std::int32_t frame, std::string_view label);
EditOutcome renameMarker(int doc, std::uint32_t id, std::string_view label);
EditOutcome deleteMarker(int doc, std::uint32_t id);
EditOutcome moveMarker(int doc, std::uint32_t id, std::int32_t frame);

// Performs and journals the marker edit of operation, which executeOperation hands over.
EditOutcome performMarkerEdit(EditOperation& operation);

}  // namespace tessarune
