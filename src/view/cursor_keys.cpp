/*
 * Turns a key into a new selection or view start for the current document. The document keeps its
 * positions in bytes, so they are divided by blockAlign, moved as frames and multiplied back. A
 * cursor move picks its target from the old selection, stores the selection and anchor, scrolls if
 * the target is out of sight, then shows the positions and posts a redraw. The anchor is the one
 * the mouse uses, so a Shift key can carry on from a click. Paging changes only the view.
 */
#include "view/cursor_keys.h"

#include <algorithm>
#include <cmath>

#include "document/command_ids.h"
#include "platform/commands.h"
#include "view/mouse_selection.h"
#include "view/positions.h"

namespace tessarune {

namespace {

AudioDocument& current() { return *documentTable.currentDocument; }

// Gives -1 for an empty document, which is why moveCursor returns before it asks for a frame.
std::int64_t lastFrame(const AudioDocument& document) { return document.frameCount - 1; }

// The end the selection is extended from: the last click's or key's anchor while it is one
// of the selection's ends, else the end away from the move (a selection typed or made by
// Select All grows the way the key points).
std::int64_t anchorFrame(const AudioDocument& document, bool backward) {
    const std::int64_t ba = document.blockAlign;
    const std::int32_t anchor = mouseSelection.dragAnchor;
    // Compared in bytes, before the division. A stale anchor is passed over: with 100 to 200
    // selected and an anchor at 50, Shift+Left keeps 200 and moves 100.
    if (anchor == document.selStart || anchor == document.selEnd) {
        return anchor / ba;
    }
    return (backward ? document.selEnd : document.selStart) / ba;
}

bool movesBackward(CursorMove move) {
    return move == CursorMove::toStart || move == CursorMove::columnLeft;
}

std::int64_t movedFrame(const AudioDocument& document, CursorMove move, std::int64_t from) {
    switch (move) {
        case CursorMove::toStart:
            return 0;
        case CursorMove::toEnd:
            return lastFrame(document);
        case CursorMove::columnLeft:
            return std::max<std::int64_t>(0, from - framesPerColumn(document));
        case CursorMove::columnRight:
            return std::min(lastFrame(document), from + framesPerColumn(document));
    }
    return from;
}

// The frame where a plain key leaves the cursor.
std::int64_t cursorFrame(const AudioDocument& document, CursorMove move) {
    const std::int64_t ba = document.blockAlign;
    // Left and Right only collapse a selection to its edge, without a further step by a column.
    // Home and End go on to movedFrame.
    if (document.selLength > 0 && move == CursorMove::columnLeft) {
        return document.selStart / ba;
    }
    if (document.selLength > 0 && move == CursorMove::columnRight) {
        return document.selEnd / ba;
    }
    return movedFrame(document, move, document.selStart / ba);
}

void selectFrames(AudioDocument& document, std::int64_t anchor, std::int64_t moved) {
    // The ends are sorted, so the moved end may cross the anchor. Storing the anchor as one of the
    // two ends is what lets the next Shift key find it again.
    const std::int64_t ba = document.blockAlign;
    document.selStart = static_cast<std::int32_t>(std::min(anchor, moved) * ba);
    document.selEnd = static_cast<std::int32_t>(std::max(anchor, moved) * ba);
    updateSelLength(document);
    mouseSelection.dragAnchor = static_cast<std::int32_t>(anchor * ba);
}

// Scrolls as little as keeps the frame in the view; whether it had to.
bool keepInView(AudioDocument& document, std::int64_t frame) {
    const std::int64_t ba = document.blockAlign;
    const std::int64_t first = document.viewStart / ba;
    const std::int64_t shown = framesInView(document);
    std::int64_t wanted = first;
    if (frame < first) {
        wanted = frame;
    } else if (frame >= first + shown) {
        // Puts the frame in the last place shown: with 50 frames shown from 100, frame 150 gives
        // 101, so the view runs from 101 to 150.
        wanted = frame - shown + 1;
    }
    if (wanted == first) {
        return false;
    }
    document.viewStart = static_cast<std::int32_t>(std::max<std::int64_t>(0, wanted) * ba);
    return true;
}

}  // namespace

std::int64_t framesPerColumn(const AudioDocument& document) {
    // A magnification of 0.25 gives 4 frames a column, and 4.0 gives 1. The cap keeps the cast,
    // and a later sum with a frame number, within 64 bits even when the quotient is huge.
    const double frames = std::ceil(1.0 / static_cast<double>(document.magnification));
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::min(frames, 4e18)));
}

void moveCursor(CursorMove move, bool extend) {
    AudioDocument& document = current();
    if (document.frameCount <= 0) {
        return;
    }
    std::int64_t moved = 0;
    if (extend) {
        const std::int64_t anchor = anchorFrame(document, movesBackward(move));
        const std::int64_t ba = document.blockAlign;
        // For a bare cursor both ends are the same frame, so either choice gives the right start.
        const std::int64_t movingEnd =
            anchor == document.selStart / ba ? document.selEnd / ba : document.selStart / ba;
        moved = movedFrame(document, move, movingEnd);
        selectFrames(document, anchor, moved);
    } else {
        moved = cursorFrame(document, move);
        selectFrames(document, moved, moved);
    }
    if (keepInView(document, moved)) {
        updateScrollbar();
    }
    showPositions();
    postCommand(command::redrawWaveform);
}

void scrollPage(int direction) {
    AudioDocument& document = current();
    const std::int64_t ba = document.blockAlign;
    const std::int64_t shown = framesInView(document);
    // Zero when the whole document fits in the view. With 1000 frames and 300 shown it is 700, so
    // paging on from 600 stops at 700 and not 900.
    const std::int64_t lastFirst = std::max<std::int64_t>(0, document.frameCount - shown);
    const std::int64_t first = document.viewStart / ba;
    // A view already scrolled past the filled end (by the scrollbar) is not pulled back on.
    const std::int64_t wanted =
        direction < 0 ? std::max<std::int64_t>(0, first - shown)
                      : std::max(first, std::min(lastFirst, first + shown));
    if (wanted == first) {
        return;
    }
    document.viewStart = static_cast<std::int32_t>(wanted * ba);
    updateScrollbar();
    postCommand(command::redrawWaveform);
}

}  // namespace tessarune
