/*
 * Runs the marker commands on the current document, which must exist, and posts a refresh of
 * everything after a change. Edits go through reportEdit, so a refusal is explained there. The
 * view leaves the marker pointed at or dragged in shared variables, which are cleared here so that
 * one gesture acts once.
 */
#include "program/marker_commands.h"

#include <algorithm>

#include "document/command_ids.h"
#include "document/document_table.h"
#include "editing/marker_edits.h"
#include "platform/commands.h"
#include "program/edit_reports.h"
#include "view/marker_view.h"
#include "view/mouse_selection.h"

namespace tessarune {

namespace {

AudioDocument& current() { return *documentTable.currentDocument; }

// The selection is kept in bytes: with 4-byte frames, offset 4000 is frame 1000.
std::int32_t cursorFrame() { return current().selStart / documentTable.currentHeader->blockAlign; }

}  // namespace

void addMarkerAtCursor() {
    reportEdit(addMarker(documentTable.currentIndex, cursorFrame(), {}));
    postCommand(command::refreshAll);
}

void putCursorAtFrame(std::int32_t frame) {
    AudioDocument& document = current();
    // With no data there is no last frame, and the position below would become negative.
    if (document.dataBytes == 0) {
        return;
    }
    const std::int32_t ba = documentTable.currentHeader->blockAlign;
    // A marker at the end puts the cursor on the last frame.
    const std::int32_t position = std::min(frame, document.frameCount - 1) * ba;
    // Equal ends and a length of zero make a bare cursor.
    document.selStart = position;
    document.selEnd = position;
    document.selLength = 0;
    bringIntoView(document, position);
    postCommand(command::refreshAll);
}

void goToNeighbourMarker(int direction) {
    if (const auto frame = neighbourMarkerFrame(current(), cursorFrame(), direction)) {
        putCursorAtFrame(*frame);
    }
}

void deleteMarkerAtPointer() {
    if (markerAtPointer) {
        reportEdit(deleteMarker(documentTable.currentIndex, *markerAtPointer));
        markerAtPointer.reset();
        postCommand(command::refreshAll);
    }
}

void dropDraggedMarker() {
    if (markerDrag.state != MarkerDrag::State::dropped) {
        return;
    }
    // The drag is copied and cleared before the edit, so a message box shown for a refusal does
    // not find it still pending.
    const MarkerDrag dropped = markerDrag;
    markerDrag = MarkerDrag{};
    reportEdit(moveMarker(documentTable.currentIndex, dropped.id, dropped.frame));
    postCommand(command::refreshAll);
}

}  // namespace tessarune
