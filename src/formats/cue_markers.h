// The markers of a WAV file: the points of its "cue " chunk with the labels that its
// LIST/adtl chunk ties to them, and the two chunks built back from them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/kept_chunks.h"

namespace tessarune {

struct CueMarker {
    std::uint32_t id = 0;
    std::int32_t frame = 0;  // the frame the point marks; the frame count marks the end
    std::string label;       // the text of its first "labl", without the NUL
    // Its "labl", "note" and "ltxt" sub-chunks, headers and pad bytes included, so that they
    // are written back whole.
    std::vector<std::uint8_t> labelChunks;

    bool operator==(const CueMarker&) const = default;
};

// The points of the first "cue " chunk, in its order, with the sub-chunks of the first
// LIST/adtl chunk that name them. False, with markers empty, when memory ran out.
[[nodiscard]] bool readCueMarkers(std::span<const KeptChunk> chunks,
                                  std::vector<CueMarker>& markers);

// Gives the marker the label text, its first "labl" sub-chunk rebuilt (or added first) so
// that the old text is not written back; its "note" and "ltxt" sub-chunks stay. An empty
// text removes the "labl". Throws std::bad_alloc.
void setMarkerLabel(CueMarker& marker, std::string_view label);

// What is written in place of the first "cue " chunk and the first LIST/adtl chunk.
struct MarkerChunkBodies {
    // Indices into the kept chunks of the two that are replaced; -1 when the file had no such
    // chunk, and then a non-empty body is a new chunk written before the data.
    std::ptrdiff_t cueIndex = -1;
    std::ptrdiff_t labelIndex = -1;
    std::vector<std::uint8_t> cue;     // empty: the chunk is left out
    std::vector<std::uint8_t> labels;  // empty: the chunk is left out
};

// Built from the markers only when they are no longer those the chunks hold, so that a file
// whose markers were not moved keeps both chunks byte for byte. Sub-chunks of the label list
// that name no point of the cue chunk stay. Throws std::bad_alloc.
MarkerChunkBodies markerChunkBodies(std::span<const KeptChunk> chunks,
                                    std::span<const CueMarker> markers);

}  // namespace tessarune
