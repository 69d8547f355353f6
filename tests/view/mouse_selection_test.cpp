/*
 * Drives the mouse and scroll handlers with client-pixel coordinates on a silent document and
 * checks the selection, view and pixels that result. Positions are byte offsets on frame bounds:
 * at 4 bytes a frame, with the sample area starting at column 4, a click at x = 104 at
 * magnification 1 is frame 100, byte 400. A press starts a selection, moves carry one end of it
 * and a release ends the drag. While the pointer is held outside the area, timer ticks go on
 * scrolling.
 */
#include "view/mouse_selection.h"

#include <gtest/gtest.h>

#include "document/command_ids.h"
#include "support/app_test.h"
#include "view/positions.h"

namespace tessarune {
namespace {

constexpr int inWave = 100;  // a row of the selection zone

class MouseSelection : public testing::AppTest {
protected:
    // A 16-bit stereo document of 10,000 frames, at one pixel a frame.
    void openLong() {
        openWav("long.wav", 2, 16, 44100, std::vector<std::uint8_t>(40000, 0));
        atOnePixelAFrame();
        platform.posted.clear();
    }
};

TEST_F(MouseSelection, AClickPlacesTheCursorAndShiftClickSelectsFromTheAnchor) {
    openLong();
    mouseButtonDown(104, inWave, false);
    EXPECT_EQ(current().selStart, 400);
    EXPECT_EQ(current().selLength, 0);
    mouseButtonUp(104, inWave);
    mouseButtonDown(54, inWave, true);
    EXPECT_EQ(current().selStart, 200);
    EXPECT_EQ(current().selEnd, 400);
    // selEnd is the start of the last selected frame, so the length adds one frame: 400 - 200 + 4
    // = 204. A bare cursor also has equal ends, but length 0.
    EXPECT_EQ(current().selLength, 204);
    EXPECT_EQ(platform.text(control::startBox), "50");
    EXPECT_EQ(platform.posted.back(), command::redrawWaveform);
}

TEST_F(MouseSelection, ShiftClickMovesTheEndNearerTheClick) {
    openLong();
    struct Case {
        const char* name;
        std::int32_t selStart;  // frames
        std::int32_t selEnd;
        int x;                  // frame x - 4 at magnification 1
        std::int32_t newStart;
        std::int32_t newEnd;
    };
    // Frame 150 is 50 frames from the start of 100 to 300 and 150 from its end, so the start
    // moves; frame 250 is nearer the end.
    const Case cases[] = {
        {"before a selection: its start moves", 100, 300, 54, 50, 300},
        {"inside, nearer the start: the start moves", 100, 300, 154, 150, 300},
        {"inside, nearer the end: the end moves", 100, 300, 254, 100, 250},
        {"after it: the end moves", 100, 300, 404, 100, 400},
        {"from a cursor: the selection runs from it", 200, 200, 104, 100, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A stale anchor from an earlier click counts for nothing.
        mouseButtonDown(504, inWave, false);
        mouseButtonUp(504, inWave);
        current().selStart = c.selStart * 4;
        current().selEnd = c.selEnd * 4;
        updateSelLength(current());
        mouseButtonDown(c.x, inWave, true);
        mouseButtonUp(c.x, inWave);
        EXPECT_EQ(current().selStart, c.newStart * 4);
        EXPECT_EQ(current().selEnd, c.newEnd * 4);
    }
}

TEST_F(MouseSelection, ADragAfterShiftClickGoesOnFromTheEndThatStayed) {
    openLong();
    mouseButtonDown(104, inWave, false);
    mouseMoved(304, inWave);
    mouseButtonUp(304, inWave);
    // The shift-click at frame 120 leaves 120 to 300. Dragging on to 400 passes the fixed frame
    // 300, so the ends change places and 300 becomes the start.
    mouseButtonDown(124, inWave, true);  // nearer the start: frame 300 stays
    mouseMoved(404, inWave);
    mouseButtonUp(404, inWave);
    EXPECT_EQ(current().selStart, 300 * 4);
    EXPECT_EQ(current().selEnd, 400 * 4);
}

TEST_F(MouseSelection, ColumnsBecomeFramesByTheMagnification) {
    openLong();
    struct Case {
        const char* name;
        float magnification;
        std::int32_t viewStart;
        int x;
        std::int32_t position;
    };
    // The frame is (x - 4) / magnification, rounded down, plus the view's first frame. Column 7 at
    // 8 pixels a frame is still frame 0; column 1 at 1/8 is frame 8, byte 32. Column 596 from
    // frame 9,750 would be frame 10,346 and is held at the last one, 9,999, byte 39,996.
    const Case cases[] = {
        {"eight pixels per frame rounds down", 8.0f, 0, 11, 0},
        {"eight frames per pixel", 0.125f, 0, 5, 32},
        {"from the view's start", 1.0f, 4000, 14, 4040},
        {"past the last frame", 1.0f, 39000, 600, 39996},
        {"left of the area counts as its first column", 1.0f, 400, 0, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        current().magnification = c.magnification;
        current().viewStart = c.viewStart;
        mouseButtonDown(c.x, inWave, false);
        mouseButtonUp(c.x, inWave);
        EXPECT_EQ(current().selStart, c.position);
    }
}

TEST_F(MouseSelection, AClickInTheOverviewMovesTheViewThere) {
    openLong();
    mouseButtonDown(4 + 316, 480 - 50, false);  // half way along the strip
    EXPECT_EQ(current().viewStart, 5000 * 4);
    EXPECT_FALSE(mouseSelection.dragging);
    EXPECT_EQ(current().selLength, 0);
}

TEST_F(MouseSelection, HoldingThePointerLeftOfTheAreaScrollsAnEighthOfAPageEachTick) {
    openLong();
    current().viewStart = 2000 * 4;
    mouseButtonDown(300, inWave, false);
    mouseMoved(-10, inWave);
    EXPECT_EQ(current().viewStart, (2000 - 79) * 4);  // 632 columns / 8
    EXPECT_EQ(platform.runningTimers.at(selectionScrollTimer), selectionScrollPeriodMs);
    int ticks = 0;
    // The move itself scrolled once, to frame 1,921. At 79 frames a tick, 24 ticks leave 25 frames
    // and the 25th stops at 0. The bound of 100 ends the loop if the view stops moving early.
    while (current().viewStart > 0 && ticks < 100) {
        selectionTimerTick();
        ++ticks;
    }
    EXPECT_EQ(current().viewStart, 0);
    EXPECT_EQ(ticks, 25);
    // The selection reached the left edge of the view each time.
    selectionTimerTick();
    EXPECT_EQ(current().selStart, 0);
}

TEST_F(MouseSelection, ScrollbarStepsMoveTheViewOnWholeFrames) {
    openLong();
    controls().setScrollSettings(control::scrollbar, {0, 40000, 2800, 0});
    current().viewStart = 4000;
    const auto thumb = [this] { return platform.controlRegistry[control::scrollbar].scroll.position; };
    // 4000 + 350 = 4350 is cut to a multiple of 4. A page is the 2800 of the scroll settings: 4348
    // + 2800 = 7148, and two pages back give 1548. A third would go below zero and stops at 0.
    horizontalScroll(ScrollCode::lineRight, 0);
    EXPECT_EQ(current().viewStart, 4348);  // 350 rounded down to whole frames
    EXPECT_EQ(thumb(), 4348);              // the thumb follows each step
    horizontalScroll(ScrollCode::pageRight, 0);
    EXPECT_EQ(thumb(), 7148);
    horizontalScroll(ScrollCode::pageLeft, 0);
    horizontalScroll(ScrollCode::pageLeft, 0);
    EXPECT_EQ(current().viewStart, 1548);
    EXPECT_EQ(thumb(), 1548);
    horizontalScroll(ScrollCode::pageLeft, 0);
    EXPECT_EQ(current().viewStart, 0);
    horizontalScroll(ScrollCode::thumbTrack, 39999);
    EXPECT_EQ(current().viewStart, 39996);
    EXPECT_EQ(thumb(), 0);  // dragged, the thumb stays under the pointer
    // The end of the drag brings the thumb to where the view was rounded to: 39,999 lies inside
    // the last frame, which starts at 39,996.
    horizontalScroll(ScrollCode::endScroll, 0);
    EXPECT_EQ(thumb(), 39996);
}

TEST_F(MouseSelection, DraggingInvertsOnlyTheColumnsThatChanged) {
    openLong();
    run(command::refreshAll);
    mouseButtonDown(50, inWave, false);
    platform.pump();  // the redraw of the new cursor
    mouseMoved(60, inWave);
    EXPECT_EQ(platform.canvas.pixel(60, 100), 0x000000);  // selected: inverted white
    EXPECT_EQ(platform.canvas.pixel(61, 100), testing::windowColour);
    // Going back from 60 to 55 inverts columns 56 to 60 a second time, which restores their
    // colour; no redraw is posted for it.
    mouseMoved(55, inWave);
    EXPECT_EQ(platform.canvas.pixel(56, 100), testing::windowColour);
    EXPECT_EQ(platform.canvas.pixel(55, 100), 0x000000);
    EXPECT_TRUE(platform.posted.empty());
}

}  // namespace
}  // namespace tessarune
