// The Edit menu's marker commands and what the view asks of the markers: Add Marker at the
// cursor, the cursor to the next or previous marker, the marker of a context menu deleted, a
// dragged marker moved where it was let go. All on the current document.
#pragma once

#include <cstdint>

namespace tessarune {

void addMarkerAtCursor();
// direction +1: the next marker after the cursor, -1: the one before it.
void goToNeighbourMarker(int direction);
// The cursor to frame, brought into view.
void putCursorAtFrame(std::int32_t frame);
void deleteMarkerAtPointer();
void dropDraggedMarker();

}  // namespace tessarune
