// The document's markers in the view: a line with its label across the waveform area and a
// tick at the top of the overview strip; the marker under the pointer; one being dragged.
#pragma once

#include <cstdint>
#include <optional>

#include "document/document_table.h"
#include "platform/canvas.h"

namespace tessarune {

// Dark green, which shows on the red and blue traces and, inverted, inside the selection.
inline constexpr Colour markerColour = 0x008000;
// A press this many columns either side of a marker's line takes the marker.
inline constexpr int markerGrabColumns = 3;
inline constexpr int overviewTickHeight = 8;

// Between top and bottom of the waveform area, before the selection is inverted over them.
void drawMarkers(const AudioDocument& document, Canvas& canvas, int top, int bottom);
// At the top of the overview strip, whose top row is top.
void drawOverviewMarkers(const AudioDocument& document, Canvas& canvas, int top);

// The id of the marker whose line is nearest client column x, within markerGrabColumns.
std::optional<std::uint32_t> markerAtColumn(const AudioDocument& document, int x);

// The frame of the nearest marker after (direction +1) or before (-1) frame.
std::optional<std::int32_t> neighbourMarkerFrame(const AudioDocument& document,
                                                 std::int32_t frame, int direction);

// A marker held by the mouse is drawn where it is held; let go, it stays drawn there until
// the posted command has moved it.
struct MarkerDrag {
    enum class State { none, held, dropped };
    State state = State::none;
    std::uint32_t id = 0;
    std::int32_t startFrame = 0;
    std::int32_t frame = 0;
};
extern MarkerDrag markerDrag;

// The marker a context menu was opened on.
extern std::optional<std::uint32_t> markerAtPointer;

void resetMarkerView();

}  // namespace tessarune
