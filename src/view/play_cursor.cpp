#include "view/play_cursor.h"

#include <algorithm>

#include "document/document_table.h"
#include "view/positions.h"
#include "view/waveform_drawing.h"

namespace tessarune {

std::int64_t playCursorFrame = -1;

namespace {

bool isInView(const AudioDocument& document, std::int64_t frame) {
    const std::int64_t first = document.viewStart / document.blockAlign;
    return frame >= first && frame < first + framesInView(document);
}

// A page at a time, as a reader turns them, until the frame is in view again.
void followTo(AudioDocument& document, std::int64_t frame) {
    const std::int64_t page = framesInView(document);
    std::int64_t first = document.viewStart / document.blockAlign;
    while (frame >= first + page) {
        first += page;
    }
    document.viewStart = static_cast<std::int32_t>(first * document.blockAlign);
    updateScrollbar();
}

}  // namespace

void showPlayCursor(std::int64_t frame) {
    if (frame == playCursorFrame) {
        return;
    }
    AudioDocument& document = *documentTable.currentDocument;
    // Only a cursor the user could follow takes the view along; one that was out of sight
    // (the user scrolled elsewhere) leaves the view where it is.
    const bool wasInView = playCursorFrame >= 0 && isInView(document, playCursorFrame);
    playCursorFrame = frame;
    if (wasInView && !isInView(document, frame) && frame > document.viewStart / document.blockAlign) {
        followTo(document, frame);
    }
    redrawViewNow();
}

void hidePlayCursor() {
    if (playCursorFrame < 0) {
        return;
    }
    playCursorFrame = -1;
    redrawViewNow();
}

void resetPlayCursor() { playCursorFrame = -1; }

}  // namespace tessarune
