// The keys that move the cursor and the view: Home and End put the cursor at the first and
// the last frame, Left and Right move it by a column of the view; with Shift they move only
// the selection's moving end, the anchor staying. Page Up and Page Down scroll a page. All on
// the current document; the view follows the moved position so that it stays in sight.
#pragma once

#include <cstdint>

#include "document/document_table.h"

namespace tessarune {

enum class CursorMove { toStart, toEnd, columnLeft, columnRight };

// Without extend, a cursor (nothing selected) at the move's place; Left and Right with a
// selection put it at the selection's start or end. With extend, the selection runs from
// its anchor to the moved end.
void moveCursor(CursorMove move, bool extend);
// direction -1 scrolls back in time by the frames the view shows, +1 on; the view stays
// filled to its right edge where the document allows.
void scrollPage(int direction);

// The frames one column of the view stands for at the document's magnification, at least one.
std::int64_t framesPerColumn(const AudioDocument& document);

}  // namespace tessarune
