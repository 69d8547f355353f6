/*
 * Turns the cue and label-list chunks of a WAV file into markers and back. On reading,
 * parseMarkers takes the points, indexes them by id and attaches each label sub-chunk to the point
 * it names. On writing, markerChunkBodies parses the old chunks again and rebuilds both bodies
 * only if the markers differ. It needs the old chunks for that too, since they tell which label
 * sub-chunks belonged to a point and which to none.
 */
#include "formats/cue_markers.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "formats/list_sub_chunks.h"

namespace tessarune {

namespace {

// dwName, dwPosition, fccChunk, dwChunkStart, dwBlockStart, dwSampleOffset.
constexpr std::size_t cuePointBytes = 24;
constexpr std::size_t sampleOffsetField = 20;

using Bytes = std::vector<std::uint8_t>;

std::ptrdiff_t indexOf(std::span<const KeptChunk> chunks, bool (*matches)(const KeptChunk&)) {
    const auto found = std::find_if(chunks.begin(), chunks.end(), matches);
    return found == chunks.end() ? -1 : found - chunks.begin();
}

// The points the chunk holds whole; a count beyond its size is not trusted.
std::size_t cuePointCount(std::span<const std::uint8_t> body) {
    if (body.size() < 4) {
        return 0;
    }
    // The declared count is capped by what fits: a 60-byte body that claims 5 points yields (60 -
    // 4) / 24 = 2, so cuePoints stays within the body.
    return std::min<std::size_t>(loadU32(body.data()), (body.size() - 4) / cuePointBytes);
}

std::vector<CueMarker> cuePoints(std::span<const std::uint8_t> body) {
    const std::size_t count = cuePointCount(body);
    std::vector<CueMarker> markers;
    markers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* point = body.data() + 4 + i * cuePointBytes;
        const std::uint32_t offset = loadU32(point + sampleOffsetField);
        // No document has such a frame.
        if (offset > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
            // Dropped before the cast below, which would turn it negative.
            continue;
        }
        markers.push_back({loadU32(point), static_cast<std::int32_t>(offset), {}, {}});
    }
    return markers;
}

// Point ids in order, each with the index of its first point, for finding a sub-chunk's point.
using IdIndex = std::vector<std::pair<std::uint32_t, std::size_t>>;

IdIndex indexById(std::span<const CueMarker> markers) {
    IdIndex index;
    index.reserve(markers.size());
    for (std::size_t i = 0; i < markers.size(); ++i) {
        index.emplace_back(markers[i].id, i);
    }
    // Pairs sort by id, then by index, so points that share an id keep their order: ids 7, 3, 7
    // become (3,1), (7,0), (7,2), and ownerOf, searching for (7,0), lands on point 0.
    std::sort(index.begin(), index.end());
    return index;
}

// The point a sub-chunk names in its first four bytes; -1 for none.
std::ptrdiff_t ownerOf(const ListSubChunk& sub, const IdIndex& index) {
    if (sub.content.size() < 4) {
        return -1;
    }
    const std::uint32_t id = loadU32(sub.content.data());
    const auto found =
        std::lower_bound(index.begin(), index.end(), std::pair<std::uint32_t, std::size_t>{id, 0});
    if (found == index.end() || found->first != id) {
        return -1;
    }
    return static_cast<std::ptrdiff_t>(found->second);
}

// Needs the 4 id bytes to be there, which ownerOf has checked before attachLabels calls this. A
// text without a NUL runs to the end of the content.
std::string labelText(std::span<const std::uint8_t> content) {
    const auto text = content.subspan(4);
    const auto end = std::find(text.begin(), text.end(), std::uint8_t{0});
    return std::string(text.begin(), end);
}

void attachLabels(std::span<const std::uint8_t> body, std::vector<CueMarker>& markers) {
    const IdIndex index = indexById(markers);
    // Flags rather than a test for an empty label, since a first "labl" with an empty text must
    // still win over later ones.
    std::vector<bool> labelled(markers.size());
    forEachSubChunk(body, [&](const ListSubChunk& sub) {
        const std::ptrdiff_t owner = ownerOf(sub, index);
        if (owner < 0) {
            return;
        }
        CueMarker& marker = markers[static_cast<std::size_t>(owner)];
        // Whatever its id, a sub-chunk that names the point is kept, so a second "labl" is written
        // back although its text is not read.
        appendSubChunk(marker.labelChunks, sub);
        if (fourCCValue(sub.id) == fourCCValue("labl") &&
            !labelled[static_cast<std::size_t>(owner)]) {
            marker.label = labelText(sub.content);
            labelled[static_cast<std::size_t>(owner)] = true;
        }
    });
}

std::vector<CueMarker> parseMarkers(std::span<const KeptChunk> chunks) {
    const std::ptrdiff_t cue = indexOf(chunks, isCueChunk);
    if (cue < 0) {
        return {};
    }
    std::vector<CueMarker> markers = cuePoints(chunks[static_cast<std::size_t>(cue)].body);
    const std::ptrdiff_t labels = indexOf(chunks, isLabelList);
    if (labels >= 0) {
        attachLabels(chunks[static_cast<std::size_t>(labels)].body, markers);
    }
    return markers;
}

// Every point as a position in the one data chunk this program writes.
Bytes cueBody(std::span<const CueMarker> markers) {
    if (markers.empty()) {
        return {};
    }
    // The zero fill leaves dwChunkStart and dwBlockStart at 0; the loop writes the other fields.
    Bytes body(4 + markers.size() * cuePointBytes, 0);
    storeU32(body.data(), static_cast<std::uint32_t>(markers.size()));
    std::uint8_t* point = body.data() + 4;
    for (const CueMarker& marker : markers) {
        const auto frame = static_cast<std::uint32_t>(marker.frame);
        storeU32(point, marker.id);
        storeU32(point + 4, frame);
        storeFourCC(point + 8, fourCC("data"));
        storeU32(point + sampleOffsetField, frame);
        point += cuePointBytes;
    }
    return body;
}

// The points' sub-chunks, then those of the old list that named no point of the old cue
// chunk, then whatever of the old list did not parse.
Bytes labelBody(std::span<const CueMarker> markers, std::span<const std::uint8_t> oldCue,
                std::span<const std::uint8_t> oldLabels) {
    Bytes body{'a', 'd', 't', 'l'};
    for (const CueMarker& marker : markers) {
        body.insert(body.end(), marker.labelChunks.begin(), marker.labelChunks.end());
    }
    // The old points decide, not the current ones: the sub-chunks of a marker removed since then
    // still name an old point, so they go with it instead of staying behind as strays.
    const IdIndex oldPoints = indexById(cuePoints(oldCue));
    const auto rest = forEachSubChunk(oldLabels, [&](const ListSubChunk& sub) {
        if (ownerOf(sub, oldPoints) < 0) {
            appendSubChunk(body, sub);
        }
    });
    body.insert(body.end(), rest.begin(), rest.end());
    // Only the list type is left, and an empty body tells the caller to leave the chunk out.
    if (body.size() == 4) {
        body.clear();
    }
    return body;
}

}  // namespace

bool readCueMarkers(std::span<const KeptChunk> chunks, std::vector<CueMarker>& markers) {
    try {
        markers = parseMarkers(chunks);
        return true;
    } catch (const std::bad_alloc&) {
        markers = {};
        return false;
    }
}

void setMarkerLabel(CueMarker& marker, std::string_view label) {
    Bytes rebuilt;
    if (!label.empty()) {
        // Id, text and NUL, without the pad byte: for "Hi" the size is 4 + 2 + 1 = 7 and the
        // sub-chunk takes 8 + 7 + 1 = 16 bytes. The zero fill provides both the NUL and the pad.
        const auto size = static_cast<std::uint32_t>(4 + label.size() + 1);
        rebuilt.resize(8 + size + (size & 1), 0);
        storeFourCC(rebuilt.data(), fourCC("labl"));
        storeU32(rebuilt.data() + 4, size);
        storeU32(rebuilt.data() + 8, marker.id);
        std::copy(label.begin(), label.end(), rebuilt.begin() + 12);
    }
    // The sub-chunks are whole and padded, as attachLabels or this function made them.
    const std::span<const std::uint8_t> old(marker.labelChunks);
    bool replaced = false;
    std::size_t offset = 0;
    while (old.size() - offset >= 8) {
        const std::uint32_t size = loadU32(&old[offset + 4]);
        // The size is compared with what is left before anything is added to it, so end stays
        // within old and the subtraction in the loop condition cannot wrap.
        const std::size_t end = size > old.size() - offset - 8
                                    ? old.size()
                                    : std::min(old.size(), offset + 8 + size + (size & 1));
        const bool isLabel = fourCCValue(loadFourCC(&old[offset])) == fourCCValue("labl");
        // Only the first "labl" is left out, as its replacement already stands at the front of
        // rebuilt, or nothing does when the label is empty. Later ones are copied.
        if (isLabel && !replaced) {
            replaced = true;
        } else {
            rebuilt.insert(rebuilt.end(), old.begin() + static_cast<std::ptrdiff_t>(offset),
                           old.begin() + static_cast<std::ptrdiff_t>(end));
        }
        offset = end;
    }
    // old views labelChunks, so the bytes may be replaced only after the loop.
    marker.labelChunks = std::move(rebuilt);
    marker.label = std::string(label);
}

MarkerChunkBodies markerChunkBodies(std::span<const KeptChunk> chunks,
                                    std::span<const CueMarker> markers) {
    MarkerChunkBodies bodies;
    // Compares ids, frames, label texts and raw sub-chunks, in order. Equal markers return the
    // defaults, index -1 and empty bodies, which ask for no replacement.
    if (std::ranges::equal(parseMarkers(chunks), markers)) {
        return bodies;
    }
    const std::ptrdiff_t cue = indexOf(chunks, isCueChunk);
    const std::span<const std::uint8_t> oldCue =
        cue >= 0 ? std::span<const std::uint8_t>(chunks[static_cast<std::size_t>(cue)].body)
                 : std::span<const std::uint8_t>();
    bodies.cueIndex = cue;
    bodies.cue = cueBody(markers);
    const std::ptrdiff_t labels = indexOf(chunks, isLabelList);
    bodies.labelIndex = labels;
    const Bytes noList{'a', 'd', 't', 'l'};
    bodies.labels = labelBody(
        markers, oldCue,
        labels >= 0 ? std::span<const std::uint8_t>(chunks[static_cast<std::size_t>(labels)].body)
                    : std::span<const std::uint8_t>(noList));
    return bodies;
}

}  // namespace tessarune
