/*
 * Draws into an in-memory canvas and checks the pixels and texts of the waveform area and of the
 * overview strip below it. Most tests open a small sound, set the selection, view or magnification
 * on the current document, run a redraw command and read single pixels back. Both areas begin at x
 * 4, so a column number from the drawing code needs 4 added to become a canvas position. Rows such
 * as 100 are chosen off the zero line, where a silent sound leaves just background, highlight and
 * cursor lines.
 */
#include "view/waveform_drawing.h"

#include <gtest/gtest.h>

#include <cmath>

#include "document/command_ids.h"
#include "program/document_lifecycle.h"
#include "support/app_test.h"
#include "view/mouse_selection.h"
#include "view/play_cursor.h"
#include "view/zoom.h"

namespace tessarune {
namespace {

using testing::DrawnText;
using testing::ImageCanvas;
using testing::samples16;

// The overview strip takes the bottom 128 rows of the 480-row canvas.
constexpr int stripTop = 480 - 128;

// Matches position, wording and colour together, so a text drawn one pixel off is not found.
bool hasText(const ImageCanvas& canvas, const DrawnText& text) {
    return std::find(canvas.texts.begin(), canvas.texts.end(), text) != canvas.texts.end();
}

class WaveformDrawing : public testing::AppTest {
protected:
    ImageCanvas& canvas() { return platform.canvas; }
};

TEST_F(WaveformDrawing, AnEmptyDocumentSaysSoInBothAreas) {
    newDocument(11);
    run(command::refreshAll);
    const std::string none = "This file has no sample data.";
    EXPECT_TRUE(hasText(canvas(), {64, waveTop + 8 + 252 / 2, none, black}));
    EXPECT_TRUE(hasText(canvas(), {4, stripTop + 4, none, black}));
    EXPECT_TRUE(hasText(canvas(), {490, 4, "Size:  0 samples", black}));
    EXPECT_TRUE(hasText(canvas(), {104, 4, "Unit", black}));
    EXPECT_EQ(canvas().pixel(104, 4), testing::menuColour);
    EXPECT_EQ(canvas().pixel(300, 29), black);  // the separator
    EXPECT_EQ(canvas().pixel(10, 100), testing::windowColour);  // no highlight
    EXPECT_EQ(platform.title, "Untitled1 - Tessarune");
}

// Column 5 shows frame 1 and column 7 frame 3. Half the height is (200 - 4) / 2 = 98 rows: -32768
// reaches all 98, while 32767 * 98 / 32768 is just under 98 and is cut to 97.
TEST_F(WaveformDrawing, SixteenBitExtremesReachHalfTheAreaBelowAndAbove) {
    openWav("mono.wav", 1, 16, 44100, samples16({0, -32768, -32768, 32767, 32767, 0}));
    waveHeight = 200;  // half 98
    const int centre = waveTop + 4 + 98;
    run(command::redrawWaveform);
    EXPECT_EQ(canvas().pixel(5, centre + 98), red);
    EXPECT_EQ(canvas().pixel(7, centre - 97), red);
    EXPECT_EQ(canvas().pixel(100, centre), black);  // the zero line runs past the data
}

// The first channel's zero is at row 31 of the strip and the second's at row 95, 64 rows apart,
// which is half the strip. Opposite signs in the two channels show that each bar starts from its
// own zero.
TEST_F(WaveformDrawing, TheOverviewShowsEachChannelAroundItsOwnZero) {
    openWav("stereo.wav", 2, 16, 44100, samples16({16384, -16384, 16384, -16384}));
    run(command::redrawOverview);
    EXPECT_EQ(canvas().pixel(4, stripTop + 31), red);
    EXPECT_EQ(canvas().pixel(4, stripTop + 30), red);  // a bar upwards
    EXPECT_EQ(canvas().pixel(4, stripTop + 95), blue);
    EXPECT_EQ(canvas().pixel(4, stripTop + 96), blue);  // and downwards
}

TEST_F(WaveformDrawing, AViewStartPastTheDataLeavesOnlyTheZeroLine) {
    openWav("short.wav", 1, 8, 11025, {200, 10, 200, 10});
    // The sound has 4 bytes, so byte 100 is far past its end.
    current().viewStart = 100;
    run(command::redrawWaveform);
    const int centre = waveTop + 4 + (252 - 4) / 2;
    for (int x = 4; x < 20; ++x) {
        // The overview shares these columns and may still hold red, so only rows above the strip
        // are an error.
        for (int row : canvas().rowsOf(x, red)) {
            EXPECT_GE(row, stripTop) << "a trace in the waveform area at column " << x;
        }
    }
    EXPECT_EQ(canvas().pixel(300, centre), black);
}

// Columns count from the area's left edge and are not clipped to the view. The right column is the
// last one of the last frame: at eight pixels a frame, frame 200 ends at 201 * 8 - 1 = 1607. At an
// eighth, 201 * 0.125 is 25.125, which gives 24.
TEST_F(WaveformDrawing, SelectionColumnsFollowTheMagnification) {
    struct Case {
        const char* name;
        std::int32_t selStart;
        std::int32_t selEnd;
        std::int32_t viewStart;
        float magnification;
        std::int32_t left;
        std::int32_t right;
    };
    const Case cases[] = {
        {"one pixel per frame", 400, 800, 0, 1.0f, 100, 200},
        {"eight pixels per frame", 400, 800, 0, 8.0f, 800, 1607},
        {"eight frames per pixel", 400, 800, 0, 0.125f, 12, 24},
        {"a cursor is one frame wide", 40, 40, 0, 2.0f, 20, 21},
        // Rounded down, not toward zero: no column is lit.
        {"a cursor at the view's start, eight frames per pixel", 400, 400, 400, 0.125f, 0, -1},
        {"left of the view", 400, 800, 2000, 1.0f, -400, -300},
    };
    openWav("columns.wav", 2, 16, 44100, std::vector<std::uint8_t>(4000, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        current().selStart = c.selStart;
        current().selEnd = c.selEnd;
        current().viewStart = c.viewStart;
        current().magnification = c.magnification;
        EXPECT_EQ(selectionLeftColumn(current()), c.left);
        EXPECT_EQ(selectionRightColumn(current()), c.right);
    }
}

TEST_F(WaveformDrawing, TheHighlightInvertsItsColumnsAndASecondInversionRestoresThem) {
    openWav("select.wav", 1, 8, 11025, std::vector<std::uint8_t>(1000, 128));
    // A sound of 1000 frames is longer than the 632-column view and opens at Fit, where frames 10
    // to 14 would not have columns of their own.
    atOnePixelAFrame();
    selectFrames(10, 5);
    run(command::redrawWaveform);
    EXPECT_EQ(canvas().pixel(4 + 10, 100), 0x000000);  // white inverted
    EXPECT_EQ(canvas().pixel(4 + 14, 100), 0x000000);
    EXPECT_EQ(canvas().pixel(4 + 15, 100), testing::windowColour);
    EXPECT_EQ(canvas().pixel(4 + 9, 100), testing::windowColour);
    // Inverting is its own opposite, so the caller must know what is already highlighted: drawing
    // the same columns twice removes the highlight.
    drawSelection(current(), canvas(), 10, 14, true);
    EXPECT_EQ(canvas().pixel(4 + 10, 100), testing::windowColour);

    // A selection wholly left of the view draws nothing.
    current().viewStart = 500;
    run(command::redrawWaveform);
    EXPECT_EQ(canvas().pixel(4, 100), testing::windowColour);
}

TEST_F(WaveformDrawing, LongFilesOpenAtFitShortOnesAndNewAsBefore) {
    struct Case {
        const char* name;
        std::size_t frames;
        bool fitted;
    };
    const Case cases[] = {
        {"longer than the view at one pixel a frame", 633, true},
        {"as long as the view", 632, false},
        {"a few frames", 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh program, so a magnification left by the previous sound
        // cannot decide the result.
        resetProgramState();
        openWav("sound.wav", 1, 8, 11025, std::vector<std::uint8_t>(c.frames, 128));
        EXPECT_EQ(current().magnifiedToFit, c.fitted);
        EXPECT_EQ(current().viewStart, 0);
        if (c.fitted) {
            EXPECT_EQ(current().magnification, filledMagnification(c.frames, 632));
            const auto& items = platform.controlRegistry[control::magnificationCombo].items;
            EXPECT_EQ(items.at(static_cast<std::size_t>(platform.currentItem(control::magnificationCombo))),
                      "Fit");
        } else {
            EXPECT_EQ(current().magnification, 1.0f);
        }
    }
    newDocument(11);
    platform.pump();
    EXPECT_FALSE(current().magnifiedToFit);
    EXPECT_EQ(current().magnification, 1.0f);
}

// At Fit a frame has no column of its own; the cursor still shows as a line of one column.
TEST_F(WaveformDrawing, ACursorIsALineAtAnyMagnification) {
    openWav("cursor.wav", 1, 8, 11025, std::vector<std::uint8_t>(10'000, 128));
    // The Fit value is copied before the loop, which overwrites the document's magnification. It
    // is about 0.063, so frame 40 falls at 2.5, cut to column 2. At 8.0 the frame is eight columns
    // wide, yet the line still takes one.
    const float magnifications[] = {current().magnification, 1.0f, 8.0f};
    for (const float magnification : magnifications) {
        SCOPED_TRACE(magnification);
        current().magnification = magnification;
        current().magnifiedToFit = false;
        selectFrames(40, 0);
        run(command::redrawWaveform);
        const int column = static_cast<int>(40 * magnification) + 4;
        EXPECT_EQ(canvas().pixel(column, 100), black);
        EXPECT_EQ(canvas().pixel(column - 1, 100), testing::windowColour);
        EXPECT_EQ(canvas().pixel(column + 1, 100), testing::windowColour);
    }
}

// Dragging from a cursor inverts only what changed, and the picture is the one a full redraw
// gives, cursor line included.
TEST_F(WaveformDrawing, ADragFromTheCursorLineEndsAsAFullRedrawWouldDrawIt) {
    openWav("drag.wav", 1, 8, 11025, std::vector<std::uint8_t>(100'000, 128));
    run(command::refreshAll);
    const int x = 4 + 100;
    mouseButtonDown(x, 150, false);
    platform.pump();
    // Asked for rather than taken to be x: at Fit a column covers about 158 frames, and going from
    // column to frame and back may round to a neighbour.
    const int line = selectionLeftColumn(current()) + 4;
    EXPECT_EQ(canvas().pixel(line, 150), black) << "the cursor line at Fit";
    EXPECT_EQ(canvas().pixel(line + 1, 150), testing::windowColour);
    // Out from the cursor and back onto it, the highlight changes in place.
    for (int to : {x + 40, x + 10, x, x + 20}) {
        mouseMoved(to, 150);
        // An empty queue shows that the move changed the picture directly. A posted redraw would
        // hide a wrong inversion by painting over it.
        EXPECT_TRUE(platform.posted.empty()) << to;
    }
    // Across the anchor both ends move, which redraws the area.
    mouseMoved(x - 30, 150);
    platform.pump();
    mouseMoved(x, 150);
    EXPECT_TRUE(platform.posted.empty());
    mouseButtonUp(x, 150);
    // A copy, not a reference, because the full redraw on the next line paints over the same
    // canvas.
    const testing::ImageCanvas dragged = canvas();
    run(command::redrawWaveform);
    for (int column = 0; column < 640; ++column) {
        ASSERT_EQ(dragged.pixel(column, 150), canvas().pixel(column, 150)) << column;
    }
}

// Contrast ratio of two colours, as readers of a screen judge it.
double contrast(Colour a, Colour b) {
    auto luminance = [](Colour c) {
        auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel((c >> 16) & 0xFF) + 0.7152 * channel((c >> 8) & 0xFF) +
               0.0722 * channel(c & 0xFF);
    };
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    return std::max(la, lb) / std::min(la, lb);
}

TEST_F(WaveformDrawing, ThePlayLineShowsOnTheSelectionAndOffIt) {
    openWav("play.wav", 1, 8, 11025, std::vector<std::uint8_t>(1000, 128));
    atOnePixelAFrame();
    selectFrames(100, 200);
    // Frames 100 to 299 are selected, so 50 lies outside and 150 inside.
    for (const std::int64_t frame : {50, 150}) {
        SCOPED_TRACE(frame);
        playCursorFrame = frame;
        run(command::redrawWaveform);
        const int x = static_cast<int>(frame) + 4;
        const Colour line = canvas().pixel(x, 100);
        // The next column holds no line, so it gives the background the line must stand out from.
        const Colour around = canvas().pixel(x + 1, 100);
        const bool onSelection = frame >= 100;
        EXPECT_EQ(line, onSelection ? playCursorOnSelectionColour : playCursorColour);
        // A line needs 3:1 against what is around it; on the black of the highlight, among
        // inverted traces, it is drawn to stand out at a glance (7:1).
        EXPECT_GE(contrast(line, around), onSelection ? 7.0 : 3.0);
        const int stripTop = 480 - 128;
        // The overview has its own scale, so the column is asked for and not derived from x. The
        // strip is expected to switch to the selection colour as well.
        const int stripColumn = overviewColumns(current(), frame, frame).first + 4;
        EXPECT_EQ(canvas().pixel(stripColumn, stripTop + 10), line) << "and in the overview";
    }
    // playCursorFrame is a global and would otherwise keep frame 150 after the loop.
    playCursorFrame = -1;
}

}  // namespace
}  // namespace tessarune
