/*
 * Drives zooming and wheel scrolling through commands, mouse calls and the magnification list,
 * then checks the resulting magnification, view start and selection. Documents come from
 * openFrames, which fakes their length so that very long ones cost no memory. Offsets in the
 * document are bytes, four to a frame, while the tests mostly reason in frames. Whether a zoom
 * kept its place is judged by frameUnder, which clicks at the same column before and after. A
 * client width of 640 gives 632 waveform columns, the number behind most expected values.
 */
#include "view/zoom.h"

#include <gtest/gtest.h>

#include <cmath>

#include "document/command_ids.h"
#include "support/app_test.h"
#include "view/mouse_selection.h"
#include "view/positions.h"
#include "view/waveform_drawing.h"

namespace tessarune {
namespace {

constexpr int inWave = 100;   // a row of the waveform area
constexpr int inStrip = 400;  // a row of the overview strip
constexpr std::int32_t tenMinutes = 600 * 44100;

class Zoom : public testing::AppTest {
protected:
    // A 16-bit stereo document of that many frames; with nothing drawn, the view reads only
    // the sizes.
    AudioDocument& openFrames(std::int32_t frames) {
        // Must come before openWav, since the sizes set below no longer match the single frame
        // that is really loaded and nothing may draw from it.
        platform.canvasAvailable = false;
        openWav("silent.wav", 2, 16, 44100, {0, 0, 0, 0});
        AudioDocument& document = current();
        document.frameCount = frames;
        // The longest document used, 536,870,911 frames, gives 2,147,483,644 bytes, which still
        // fits in 32 bits. One more frame would overflow.
        document.dataBytes = frames * 4;
        document.windowLength = document.dataBytes;
        document.magnification = 1.0f;
        document.viewStart = 0;
        // Lets the messages from opening run, then empties the record, so that a test sees only
        // what its own actions post.
        platform.pump();
        platform.posted.clear();
        return document;
    }

    static std::int64_t viewFrame() { return current().viewStart / 4; }

    // The frame a click at column x finds, as the user sees it; the selection is kept.
    std::int64_t frameUnder(int x) {
        const std::int32_t start = current().selStart;
        const std::int32_t end = current().selEnd;
        const std::int32_t length = current().selLength;
        mouseButtonDown(x, inWave, false);
        mouseButtonUp(x, inWave);
        const std::int64_t frame = current().selStart / 4;
        current().selStart = start;
        current().selEnd = end;
        current().selLength = length;
        return frame;
    }

    std::vector<std::string> listed() {
        return platform.controlRegistry[control::magnificationCombo].items;
    }
};

TEST_F(Zoom, TheListGoesOnByHalvesUntilTheWholeDocumentFitsThenFit) {
    // The list always holds the seven levels from 8 to 1/8 and goes on only while the document is
    // wider than the area. At 1/8, 632 columns hold 5056 frames, so 5057 need 1/16. Ten minutes
    // need about 41,867 frames a column, which lies between 1/32768 and 1/65536.
    struct Case {
        const char* name;
        std::int32_t frames;
        int clientWidth;
        const char* last;  // the last level listed
    };
    const Case cases[] = {
        {"no data", 0, 640, "1/8"},
        {"fits at 1", 100, 640, "1/8"},
        {"fills the area at 1/8", 5056, 640, "1/8"},
        {"a frame more", 5057, 640, "1/16"},
        {"ten minutes", tenMinutes, 640, "1/65536"},
        {"ten minutes in a wider window", tenMinutes, 1280, "1/32768"},
        {"ten minutes in a narrow one", tenMinutes, 508, "1/65536"},
        {"two gigabytes", 536'870'911, 640, "1/1048576"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the document is opened, so that opening and its messages already see this
        // width.
        platform.client.width = c.clientWidth;
        AudioDocument& document = openFrames(c.frames);
        showMagnification();

        const std::vector<std::string> items = listed();
        // Seven levels and Fit are the least there can be; a shorter list would make the iterators
        // below run past its end.
        ASSERT_GE(items.size(), 8u);
        EXPECT_EQ((std::vector<std::string>(items.begin(), items.begin() + 7)),
                  (std::vector<std::string>{"8", "4", "2", "1", "1/2", "1/4", "1/8"}));
        EXPECT_EQ(items[items.size() - 2], c.last);
        EXPECT_EQ(items.back(), "Fit");
        const int columns = c.clientWidth - 8;
        // The last level shows every frame, the one before it does not.
        const int levels = static_cast<int>(items.size()) - 1;
        EXPECT_LE(levelMagnification(levels - 1) * static_cast<double>(c.frames), columns);
        // With just the seven fixed levels, a short document may already fit at an earlier one, so
        // the second half of the rule holds only for longer lists.
        if (levels > 7) {
            EXPECT_GT(levelMagnification(levels - 2) * static_cast<double>(c.frames), columns);
        }

        run(command::zoomToFit);
        EXPECT_EQ(platform.currentItem(control::magnificationCombo), levels);
        EXPECT_TRUE(document.magnifiedToFit);
        EXPECT_EQ(document.viewStart, 0);
        if (c.frames > 0) {
            // The first frame in the first column, the last in the last, or as far as 8
            // pixels a frame take a short document.
            const double m = document.magnification;
            EXPECT_LE(std::floor((c.frames - 1) * m), columns - 1);
            if (m < largestMagnification) {
                EXPECT_NEAR(c.frames * m, columns, 1e-3);
            } else {
                EXPECT_LE(c.frames * 8, columns);
            }
        }
    }
}

TEST_F(Zoom, FitFollowsTheWindowsWidthAndTheLength) {
    AudioDocument& document = openFrames(tenMinutes);
    run(command::zoomToFit);
    const float narrow = document.magnification;
    platform.client.width = 1280;
    run(command::refreshAll);
    // The columns grow from 632 to 1272. The values are near 0.00002, so the ratio is compared
    // with 1; an absolute tolerance of this size would let sizeable errors through.
    EXPECT_NEAR(document.magnification / (narrow * 1272 / 632), 1.0, 1e-6);
    EXPECT_EQ(platform.currentItem(control::magnificationCombo),
              static_cast<int>(listed().size()) - 1);

    document.frameCount /= 2;
    document.dataBytes /= 2;
    run(command::refreshAll);
    // Half the frames in the same columns take twice the magnification.
    EXPECT_NEAR(document.magnification / (narrow * 1272 / 632 * 2), 1.0, 1e-6);

    run(command::zoomIn);  // another magnification ends the fit
    const float zoomed = document.magnification;
    platform.client.width = 640;
    run(command::refreshAll);
    EXPECT_EQ(document.magnification, zoomed);
}

TEST_F(Zoom, InAndOutStepThroughTheLevelsAndFitAndKeepTheCentreAndTheSelection) {
    AudioDocument& document = openFrames(tenMinutes);
    document.viewStart = 4 * 1'000'000;
    selectFrames(1'000'100, 50);
    // Column 316 is the middle of the 632, and the expected frame is the view start of 1,000,000
    // plus 316.
    std::int64_t centre = frameUnder(4 + 316);
    ASSERT_EQ(centre, 1'000'316);

    struct Step {
        CommandWord command;
        float magnification;
    };
    std::vector<Step> steps;
    // The second 8 checks that zooming in stops at the largest level.
    for (float m : {2.0f, 4.0f, 8.0f, 8.0f}) {
        steps.push_back({command::zoomIn, m});
    }
    for (int level = 1; level <= 18; ++level) {
        steps.push_back({command::zoomOut, std::ldexp(8.0f, -level)});  // 4 .. 1/32768
    }
    // About 1/41867, between two levels. Zooming out from 1/32768 must therefore stop here and not
    // go on to 1/65536, and zooming in again must return to the level just above.
    const float fit = filledMagnification(tenMinutes, 632);
    ASSERT_GT(fit, 1.0f / 65536);
    ASSERT_LT(fit, 1.0f / 32768);
    steps.push_back({command::zoomOut, fit});
    steps.push_back({command::zoomOut, fit});  // no further than the whole document
    steps.push_back({command::zoomIn, 1.0f / 32768});
    for (const Step& step : steps) {
        SCOPED_TRACE(document.magnification);
        run(step.command);
        EXPECT_EQ(document.magnification, step.magnification);
        EXPECT_EQ(document.selStart, 4 * 1'000'100);
        EXPECT_EQ(document.selLength, 4 * 50);
        // The centre stays while the document's ends allow; a view held at an end has
        // its own centre, which the next step keeps.
        if (viewFrame() > 0 && viewFrame() + framesInView(document) < tenMinutes) {
            EXPECT_EQ(frameUnder(4 + 316), centre);
        }
        centre = frameUnder(4 + 316);
    }
}

TEST_F(Zoom, AShortDocumentZoomsOutToAnEighthAtMost) {
    AudioDocument& document = openFrames(100);
    document.magnification = 0.25f;
    run(command::zoomOut);
    EXPECT_EQ(document.magnification, 0.125f);
    run(command::zoomOut);
    EXPECT_EQ(document.magnification, 0.125f);
    run(command::zoomToFit);  // 100 frames would take 632 columns at 6.32: at most 8
    EXPECT_FLOAT_EQ(document.magnification, 6.32f);
    // From a fit between levels, zooming in goes to the next level up, here 8, and ends the fit.
    run(command::zoomIn);
    EXPECT_EQ(document.magnification, 8.0f);
    EXPECT_FALSE(document.magnifiedToFit);
}

TEST_F(Zoom, TheViewStaysFilledAtTheDocumentsEnd) {
    AudioDocument& document = openFrames(100'000);
    document.viewStart = 4 * (100'000 - 632);  // the last page at 1
    // At 1/2 the view holds 1264 frames. Keeping the centre, frame 99,684, would run it to
    // 100,316, so the start has to move back to 98,736.
    run(command::zoomOut);
    EXPECT_EQ(viewFrame() + framesInView(document), 100'000);
}

TEST_F(Zoom, ToSelectionTheSelectionFillsTheView) {
    // A selection that can fill the view gets 632 / count as its magnification and starts in
    // column 0. Ten frames stop at 8, where the view holds 79: (79 - 10) / 2 = 34 frames go before
    // them. There the right column is the last of the final frame's eight, 351, while
    // lastFrameColumn is its first, 344.
    struct Case {
        const char* name;
        std::int32_t first;
        std::int32_t count;
        std::int32_t viewFrame;
        int leftColumn;
        int rightColumn;
        int lastFrameColumn;
    };
    const Case cases[] = {
        {"a thousand frames", 10'000, 1'000, 10'000, 0, 631, 631},
        {"an odd length", 5, 77'777, 5, 0, 631, 631},
        {"the last frames", 100'000 - 5'000, 5'000, 100'000 - 5'000, 0, 631, 631},
        {"too short for 8: in the middle", 50'000, 10, 50'000 - (79 - 10) / 2, 34 * 8,
         44 * 8 - 1, 43 * 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioDocument& document = openFrames(100'000);
        selectFrames(c.first, c.count);
        run(command::zoomToSelection);
        EXPECT_EQ(viewFrame(), c.viewFrame);
        EXPECT_EQ(selectionLeftColumn(document), c.leftColumn);
        EXPECT_EQ(selectionRightColumn(document), c.rightColumn);
        EXPECT_EQ(document.selStart, c.first * 4);
        // Item 0 is the level 8; -1 means that no entry is current, since the other magnifications
        // are not in the list.
        EXPECT_EQ(platform.currentItem(control::magnificationCombo), c.count == 10 ? 0 : -1);
        EXPECT_EQ(waveformColumnOf(document, c.first + c.count - 1), c.lastFrameColumn);
    }
    selectFrames(70, 0);
    const float before = current().magnification;
    run(command::zoomToSelection);  // a cursor has nothing to fill the view with
    EXPECT_EQ(current().magnification, before);
}

TEST_F(Zoom, CtrlAndTheWheelKeepTheFrameUnderThePointer) {
    // Positive steps zoom in, one level a notch. In the first case x = 50 is column 46, frame
    // 500,046; at 2 that column is 23 frames into the view, so the view must start at 500,023.
    // From 0.3, which is no level, one notch leads to the next level above.
    struct Case {
        const char* name;
        float magnification;
        std::int32_t viewFrame;
        int x;
        int steps;
        float after;
    };
    const Case cases[] = {
        {"in at the left", 1.0f, 500'000, 50, 1, 2.0f},
        {"in near the right", 0.25f, 500'000, 600, 1, 0.5f},
        {"two notches in", 1.0f / 64, 400'000, 333, 2, 1.0f / 16},
        {"out", 4.0f, 500'000, 123, -1, 2.0f},
        {"three out", 1.0f / 8, 900'000, 500, -3, 1.0f / 64},
        {"from a magnification not listed", 0.3f, 600'000, 210, 1, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioDocument& document = openFrames(tenMinutes);
        document.magnification = c.magnification;
        document.viewStart = c.viewFrame * 4;
        const std::int64_t under = frameUnder(c.x);
        // The clicks in frameUnder are over, so what they may have posted cannot pass for the
        // wheel's redraw below.
        platform.posted.clear();

        mouseWheel(c.x, inWave, c.steps, true);

        EXPECT_EQ(document.magnification, c.after);
        EXPECT_EQ(frameUnder(c.x), under);
        EXPECT_EQ(platform.posted.back(), command::redrawWaveform);
    }

    // Over the strip, the frame at the view's centre stays instead.
    AudioDocument& document = openFrames(tenMinutes);
    document.viewStart = 4 * 700'000;
    const std::int64_t centre = frameUnder(4 + 316);
    mouseWheel(100, inStrip, -1, true);
    EXPECT_EQ(document.magnification, 0.5f);
    EXPECT_EQ(frameUnder(4 + 316), centre);
}

TEST_F(Zoom, TheWheelAloneScrollsAnEighthOfThePageANotch) {
    // A page of 632 columns gives 79 frames a notch at 1, and 632 at 1/8, where it holds 5056.
    // Positive steps go back. Unlike zooming out, scrolling may leave the view partly empty: the
    // limit is the last frame, 99,999, in the first column.
    struct Case {
        const char* name;
        float magnification;
        std::int32_t viewFrame;
        int steps;
        std::int32_t after;
    };
    const Case cases[] = {
        {"back", 1.0f, 10'000, 1, 10'000 - 79},
        {"on by two", 1.0f, 10'000, -2, 10'000 + 158},
        {"at 1/8", 0.125f, 10'000, -1, 10'000 + 632},
        {"not before the start", 1.0f, 30, 1, 0},
        {"not past the last frame", 1.0f, 99'990, -1, 99'999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioDocument& document = openFrames(100'000);
        document.magnification = c.magnification;
        document.viewStart = c.viewFrame * 4;
        selectFrames(5, 10);
        platform.posted.clear();

        mouseWheel(200, inWave, c.steps, false);

        EXPECT_EQ(viewFrame(), c.after);
        EXPECT_EQ(document.magnification, c.magnification);
        EXPECT_EQ(document.selStart, 20);
        // The scrollbar counts in bytes like viewStart, hence the factor of 4.
        EXPECT_EQ(platform.controlRegistry[control::scrollbar].scroll.position, c.after * 4);
        EXPECT_EQ(platform.posted.back(), command::redrawWaveform);
    }
}

TEST_F(Zoom, AChosenLevelOrFitKeepsTheCentre) {
    AudioDocument& document = openFrames(tenMinutes);
    document.viewStart = 4 * 2'000'000;
    // Fills the list first, so that the indexes chosen below refer to this document's levels.
    showMagnification();
    const std::int64_t centre = frameUnder(4 + 316);
    // Each entry halves the one before, starting from 8 at index 0, so index 9 is 8 / 512.
    platform.choose(control::magnificationCombo, 9);  // 1/64
    EXPECT_EQ(document.magnification, 1.0f / 64);
    EXPECT_EQ(frameUnder(4 + 316), centre);
    EXPECT_EQ(platform.currentItem(control::magnificationCombo), 9);

    platform.choose(control::magnificationCombo, static_cast<int>(listed().size()) - 1);
    EXPECT_TRUE(document.magnifiedToFit);
    EXPECT_EQ(document.viewStart, 0);
}

}  // namespace
}  // namespace tessarune
