/*
 * Runs keyboard commands against an open document and compares the resulting cursor, selection and
 * view start with expected values. The tables give positions in frames, while the document holds
 * byte offsets, so values are multiplied by ba on the way in and again when compared. The
 * extending keys also depend on mouseSelection.dragAnchor, which lives outside the document: the
 * big table sets it directly, and the click test lets a mouse press set it. The cases of a table
 * share one open document, so each writes the starting values it needs before running its key.
 */
#include "view/cursor_keys.h"

#include <gtest/gtest.h>

#include "document/command_ids.h"
#include "support/app_test.h"
#include "view/mouse_selection.h"
#include "view/positions.h"

namespace tessarune {
namespace {

// A 16-bit stereo document of 10,000 frames in a view of 632 columns.
constexpr std::int32_t ba = 4;
// Frames count from 0, so 40000 bytes at 4 bytes a frame end at frame 9999. It must change
// together with the sample size in openLong().
constexpr std::int32_t lastFrame = 9999;

// Tests call openLong() themselves, because two of them need a short document or none.
class CursorKeys : public testing::AppTest {
protected:
    // Longer than the view, so it opens at Fit; the keys are tried at one pixel a frame.
    void openLong() {
        openWav("long.wav", 2, 16, 44100, std::vector<std::uint8_t>(40000, 0));
        atOnePixelAFrame();
        platform.posted.clear();
    }
};

// Frames of the selection and of the view's start.
struct State {
    // When the two ends differ, both belong to the selection; when they are equal, they stand for
    // a bare cursor with no selected length.
    std::int32_t selStart;
    std::int32_t selEnd;
    // Cases that leave this out start with the view at frame 0 and also require it to be there
    // afterwards.
    std::int32_t viewStart = 0;
};

struct KeyCase {
    const char* name;
    CommandWord key;
    State before;
    State after;
    float magnification = 1.0f;
    std::int32_t anchor = -1;  // frame; -1: the selection's start
};

TEST_F(CursorKeys, EachKeyMovesTheCursorOrTheSelectionsMovingEndAndKeepsItInView) {
    openLong();
    // The furthest filled view starts at 9999 - 632 + 1 = 9368, which is why End and Shift+End
    // land there. The extending cases turn on the anchor: the end opposite it moves, and if it
    // matches neither end, the key grows the selection on its own side.
    const KeyCase cases[] = {
        {"Home puts the cursor at the start and shows it", command::cursorToStart,
         {5000, 5000, 4800}, {0, 0, 0}},
        {"End puts it at the last frame, the view filled to it", command::cursorToEnd,
         {0, 0, 0}, {lastFrame, lastFrame, lastFrame - 632 + 1}},
        {"Home ends a selection", command::cursorToStart, {100, 200}, {0, 0}},
        {"Right moves a frame at one pixel a frame", command::cursorRight, {100, 100},
         {101, 101}},
        {"Left moves a frame", command::cursorLeft, {100, 100}, {99, 99}},
        {"a column is eight frames at 1/8", command::cursorRight, {100, 100}, {108, 108}, 0.125f},
        {"a column is at least a frame at 8", command::cursorLeft, {50, 50}, {49, 49}, 8.0f},
        {"Left stops at the start", command::cursorLeft, {0, 0}, {0, 0}},
        {"Right stops at the last frame", command::cursorRight, {lastFrame, lastFrame, 9368},
         {lastFrame, lastFrame, 9368}},
        {"Left with a selection goes to its start", command::cursorLeft, {100, 200}, {100, 100}},
        {"Right with a selection goes to its end", command::cursorRight, {100, 200}, {200, 200}},
        {"Right past the view's edge scrolls a column", command::cursorRight, {631, 631, 0},
         {632, 632, 1}},
        {"Left before the view's start scrolls back to it", command::cursorLeft,
         {1000, 1000, 1000}, {999, 999, 999}},
        {"Shift+Right selects from the cursor", command::extendRight, {100, 100}, {100, 101}},
        {"Shift+Left selects back from the cursor", command::extendLeft, {100, 100}, {99, 100}},
        {"Shift+End selects to the end", command::extendToEnd, {100, 100},
         {100, lastFrame, 9368}},
        {"Shift+Home selects to the start", command::extendToStart, {100, 100, 50}, {0, 100, 0}},
        {"Shift+Left moves the end away from the anchor", command::extendLeft, {100, 200},
         {100, 199}, 1.0f, 100},
        {"Shift+Left moves the start when the anchor is the end", command::extendLeft,
         {100, 200}, {99, 200}, 1.0f, 200},
        {"Shift+Right back to the anchor leaves the cursor there", command::extendRight,
         {199, 200}, {200, 200}, 1.0f, 200},
        {"with no anchor at either end, Shift+Left grows the start", command::extendLeft,
         {100, 200}, {99, 200}, 1.0f, 5000},
        {"with no anchor at either end, Shift+Right grows the end", command::extendRight,
         {100, 200}, {100, 201}, 1.0f, 5000},
        {"Shift+End from the anchor at the end turns the selection over", command::extendToEnd,
         {100, 200}, {200, lastFrame, 9368}, 1.0f, 200},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        AudioDocument& document = current();
        // At 0.125 a column covers 8 frames, so Right goes from 100 to 108. At 8 a column is an
        // eighth of a frame, and the step is held to one whole frame, 50 to 49.
        document.magnification = c.magnification;
        document.viewStart = c.before.viewStart * ba;
        document.selStart = c.before.selStart * ba;
        document.selEnd = c.before.selEnd * ba;
        // The ends are written straight into the document, so the length has to be brought into
        // line before the key runs.
        updateSelLength(document);
        // Set for each case, since an anchor left by the one before would decide which end moves.
        mouseSelection.dragAnchor = (c.anchor < 0 ? c.before.selStart : c.anchor) * ba;
        platform.posted.clear();
        run(c.key);
        EXPECT_EQ(document.selStart, c.after.selStart * ba);
        EXPECT_EQ(document.selEnd, c.after.selEnd * ba);
        // Both ends count: 100 to 199 is 100 frames, or 400 bytes, while a bare cursor gives 0
        // rather than one frame.
        EXPECT_EQ(document.selLength,
                  c.after.selEnd == c.after.selStart ? 0 : (c.after.selEnd - c.after.selStart + 1) * ba);
        EXPECT_EQ(document.viewStart, c.after.viewStart * ba);
        // The boxes show frames, not the byte offsets held in the document.
        EXPECT_EQ(platform.text(control::startBox), std::to_string(c.after.selStart));
        EXPECT_EQ(platform.text(control::endBox), std::to_string(c.after.selEnd));
        // The starting view bypasses the scrollbar, so its position is only comparable once the
        // key has moved the view.
        if (c.after.viewStart != c.before.viewStart) {
            EXPECT_EQ(platform.controlRegistry[control::scrollbar].scroll.position,
                      document.viewStart);
        }
    }
}

TEST_F(CursorKeys, ShiftWithTheKeysGoesOnFromWhereAClickPutTheCursor) {
    openLong();
    mouseButtonDown(104, 100, false);  // frame 100
    mouseButtonUp(104, 100);
    // The click leaves the anchor at 100, so two steps right take the end to 101 and then 102.
    run(command::extendRight);
    run(command::extendRight);
    EXPECT_EQ(current().selStart, 100 * ba);
    EXPECT_EQ(current().selEnd, 102 * ba);
    // The first two steps bring the end back to 100, leaving a bare cursor; the third crosses the
    // anchor, so the start moves to 99 and the end stays.
    run(command::extendLeft);
    run(command::extendLeft);
    run(command::extendLeft);
    EXPECT_EQ(current().selStart, 99 * ba);
    EXPECT_EQ(current().selEnd, 100 * ba);
}

TEST_F(CursorKeys, PageUpAndPageDownScrollAPageAndLeaveTheSelection) {
    openLong();
    struct Case {
        const char* name;
        CommandWord key;
        std::int32_t viewBefore;
        std::int32_t viewAfter;
    };
    // A page is the 632 columns of the view. From 9000 a full page would reach 9632, so it stops
    // at 9368; a view already beyond that, at 9900, is not pulled back.
    const Case cases[] = {
        {"Page Down shows the next page", command::pageOn, 0, 632},
        {"Page Up the one before", command::pageBack, 1264, 632},
        {"Page Up stops at the start", command::pageBack, 100, 0},
        {"Page Down stops with the view filled to the end", command::pageOn, 9000, 9368},
        {"Page Down at the end stays", command::pageOn, 9368, 9368},
        {"a view the scrollbar put past the filled end stays", command::pageOn, 9900, 9900},
    };
    // Selected once, before the loop, so the checks also show that no earlier page key disturbed
    // it.
    selectFrames(10, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        current().viewStart = c.viewBefore * ba;
        run(c.key);
        EXPECT_EQ(current().viewStart, c.viewAfter * ba);
        if (c.viewAfter != c.viewBefore) {
            EXPECT_EQ(platform.controlRegistry[control::scrollbar].scroll.position,
                      current().viewStart);
        }
        EXPECT_EQ(current().selStart, 10 * ba);
        EXPECT_EQ(current().selLength, 5 * ba);
    }
}

TEST_F(CursorKeys, ADocumentShownWholeDoesNotScroll) {
    // 8-bit mono has one byte a frame, so offsets equal frames here and ba is not used; the last
    // of the 100 frames is 99.
    openWav("short.wav", 1, 8, 11025, testing::Bytes(100, 0x80));
    run(command::pageOn);
    run(command::cursorToEnd);
    EXPECT_EQ(current().viewStart, 0);
    EXPECT_EQ(current().selStart, 99);
}

TEST_F(CursorKeys, WithoutADocumentTheKeysDoNothing) {
    for (const CommandWord key : {command::cursorToEnd, command::cursorRight, command::extendLeft,
                                  command::pageOn, command::pageBack}) {
        run(key);
        // current() can be read even with nothing open, and its positions must stay at zero after
        // each key.
        EXPECT_EQ(current().selStart, 0);
        EXPECT_EQ(current().selEnd, 0);
        EXPECT_EQ(current().viewStart, 0);
    }
}

}  // namespace
}  // namespace tessarune
