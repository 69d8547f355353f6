/*
 * Builds marker edits as requests and carries them out. The four front ends pack a change, an id
 * and a frame into the parameters of pendingOperation, put the text in its label and call
 * executeOperation. performMarkerEdit unpacks that request, has markersAfter work out a whole new
 * list, swaps it with the document's and journals the old one. The request and the present markers
 * alone decide the result. The new list is complete before the swap, so running out of memory
 * while building it leaves the document as it was.
 */
#include "editing/marker_edits.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

#include "document/document_table.h"
#include "editing/undo_journal.h"
#include "formats/little_endian.h"

namespace tessarune {

namespace {

AudioDocument& documentAt(int doc) { return documentTable.documents[static_cast<std::size_t>(doc)]; }

// Checked before the byte is cast to the enum: 1 to 4 pass, 0 and 5 do not. The test needs the
// values to stay contiguous, with add the lowest and move the highest.
bool isChange(std::uint8_t code) {
    return code >= static_cast<std::uint8_t>(MarkerChange::add) &&
           code <= static_cast<std::uint8_t>(MarkerChange::move);
}

std::vector<CueMarker>::iterator findById(std::vector<CueMarker>& markers, std::uint32_t id) {
    return std::find_if(markers.begin(), markers.end(),
                        [id](const CueMarker& marker) { return marker.id == id; });
}

// markersAfter relies on this test: for rename, remove and move, true means that the id exists, so
// its lookups cannot miss. For add, the id must be free.
bool changesSomething(const std::vector<CueMarker>& markers, const MarkerEdit& edit,
                      std::string_view label, std::int32_t frameCount) {
    const CueMarker* marker = findMarker(markers, edit.id);
    // Both ends count: in a document of 1000 frames, 0 and 1000 fit and 1001 does not.
    const bool frameFits = edit.frame >= 0 && edit.frame <= frameCount;
    switch (edit.change) {
        case MarkerChange::add:
            return marker == nullptr && frameFits;
        case MarkerChange::rename:
            return marker != nullptr && marker->label != label;
        case MarkerChange::remove:
            return marker != nullptr;
        case MarkerChange::move:
            return marker != nullptr && frameFits && marker->frame != edit.frame;
    }
    return false;
}

EditOutcome startMarkerEdit(int doc, const MarkerEdit& edit, std::string_view label) {
    initOperation(opEditMarkers, doc, 0, 0, doc, 0, 0);
    pendingOperation.params = markerEditParams(edit);
    pendingOperation.params2 = pendingOperation.params;
    // Copying the text may allocate; a failure returns before executeOperation, with the document
    // untouched.
    try {
        pendingOperation.markerLabel = std::string(label);
    } catch (const std::bad_alloc&) {
        return EditOutcome::outOfMemory;
    }
    return executeOperation();
}

}  // namespace

ParameterBlock markerEditParams(const MarkerEdit& edit) {
    ParameterBlock params{};
    params[0] = static_cast<std::uint8_t>(edit.change);
    storeU32(&params[1], edit.id);
    // A negative frame survives the round trip: -1 is stored as FF FF FF FF and read back as -1,
    // for changesSomething to refuse.
    storeU32(&params[5], static_cast<std::uint32_t>(edit.frame));
    return params;
}

std::optional<MarkerEdit> markerEditOf(const ParameterBlock& params) {
    if (!isChange(params[0])) {
        return std::nullopt;
    }
    return MarkerEdit{static_cast<MarkerChange>(params[0]), loadU32(&params[1]),
                      static_cast<std::int32_t>(loadU32(&params[5]))};
}

std::optional<std::vector<CueMarker>> markersAfter(const std::vector<CueMarker>& markers,
                                                   const MarkerEdit& edit,
                                                   std::string_view label,
                                                   std::int32_t frameCount) {
    if (!changesSomething(markers, edit, label, frameCount)) {
        return std::nullopt;
    }
    // The edit works on a copy, so the caller's list stays whole if an allocation throws.
    std::vector<CueMarker> after = markers;
    switch (edit.change) {
        case MarkerChange::add: {
            CueMarker marker{edit.id, edit.frame, {}, {}};
            setMarkerLabel(marker, label);
            // The strict comparison puts a new marker behind those on the same frame: adding at
            // 200 to markers at 100, 200 and 300 inserts before 300. With none later, it goes
            // last.
            const auto later = std::find_if(after.begin(), after.end(), [&](const CueMarker& m) {
                return m.frame > edit.frame;
            });
            after.insert(later, std::move(marker));
            break;
        }
        case MarkerChange::rename:
            setMarkerLabel(*findById(after, edit.id), label);
            break;
        case MarkerChange::remove:
            after.erase(findById(after, edit.id));
            break;
        case MarkerChange::move:
            // Only the frame changes; the marker keeps its place in the list, so the list need not
            // be in order of frames.
            findById(after, edit.id)->frame = edit.frame;
            break;
    }
    return after;
}

// Ids 1, 2 and 7 give 8, and an empty list gives 1.
std::uint32_t freshMarkerId(const std::vector<CueMarker>& markers) {
    std::uint32_t greatest = 0;
    for (const CueMarker& marker : markers) {
        greatest = std::max(greatest, marker.id);
    }
    // Ids run out only after four thousand million markers; then the smallest free one.
    if (greatest != UINT32_MAX) {
        return greatest + 1;
    }
    // After the greatest value the id wraps to 0, which ends the loop.
    for (std::uint32_t id = 1; id != 0; ++id) {
        if (findMarker(markers, id) == nullptr) {
            return id;
        }
    }
    return 0;
}

const CueMarker* findMarker(const std::vector<CueMarker>& markers, std::uint32_t id) {
    const auto found = std::find_if(markers.begin(), markers.end(),
                                    [id](const CueMarker& marker) { return marker.id == id; });
    return found == markers.end() ? nullptr : &*found;
}

EditOutcome addMarker(int doc, std::int32_t frame, std::string_view label) {
    const std::vector<CueMarker>& markers = documentAt(doc).markers;
    const std::uint32_t id = freshMarkerId(markers);
    const std::string named =
        label.empty() ? "Marker " + std::to_string(markers.size() + 1) : std::string(label);
    return startMarkerEdit(doc, {MarkerChange::add, id, frame}, named);
}

EditOutcome renameMarker(int doc, std::uint32_t id, std::string_view label) {
    return startMarkerEdit(doc, {MarkerChange::rename, id, 0}, label);
}

EditOutcome deleteMarker(int doc, std::uint32_t id) {
    return startMarkerEdit(doc, {MarkerChange::remove, id, 0}, {});
}

EditOutcome moveMarker(int doc, std::uint32_t id, std::int32_t frame) {
    return startMarkerEdit(doc, {MarkerChange::move, id, frame}, {});
}

EditOutcome performMarkerEdit(EditOperation& operation) {
    const std::optional<MarkerEdit> edit = markerEditOf(operation.params);
    if (!edit) {
        return EditOutcome::nothingToDo;
    }
    AudioDocument& document = documentAt(operation.doc);
    std::optional<std::vector<CueMarker>> after;
    try {
        after = markersAfter(document.markers, *edit, operation.markerLabel, document.frameCount);
        if (!after) {
            return EditOutcome::nothingToDo;
        }
        // The new list is stored first; the swap below allocates nothing, so it cannot fail
        // halfway.
        operation.savedMarkers = std::make_unique<std::vector<CueMarker>>(std::move(*after));
    } catch (const std::bad_alloc&) {
        return EditOutcome::outOfMemory;
    }
    // The entry keeps the markers of the other side: before the edit, once it is done.
    std::swap(document.markers, *operation.savedMarkers);
    journalEditWithoutSamples(operation);
    return EditOutcome::done;
}

}  // namespace tessarune
