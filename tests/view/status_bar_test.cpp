/*
 * Checks the texts of the status bar as documents are opened and closed, the selection or the unit
 * changes, and the pointer moves. The tests drive the program by commands and mouse calls and read
 * the fields back from the platform. Changing displayUnit alone rewrites nothing, so refreshAll
 * has to run before the new texts are compared.
 */
#include "view/status_bar.h"

#include <gtest/gtest.h>

#include "document/command_ids.h"
#include "support/app_test.h"
#include "view/mouse_selection.h"
#include "view/positions.h"
#include "view/waveform_drawing.h"

namespace tessarune {
namespace {

class StatusBar : public testing::AppTest {
protected:
    const std::string& status(StatusField field) { return platform.statusText(field); }
    // A 16-bit stereo document of two seconds at 44100 Hz.
    void openTwoSeconds() {
        openWav("two.wav", 2, 16, 44100, testing::Bytes(352'800, 0));
    }
};

TEST_F(StatusBar, ShowsTheFormatTheLengthAndTheSelectionInTheUnit) {
    openTwoSeconds();
    EXPECT_EQ(status(StatusField::format), "44100 Hz, 16-bit, Stereo");
    EXPECT_EQ(status(StatusField::length), "Length: 88200 samples");
    EXPECT_EQ(status(StatusField::selection), "Cursor: 0 samples");

    // The last of 100 frames from 44100 is 44199. In the time unit below, the length of 2.27 ms
    // shows as 0.002, and the text needs no unit name.
    selectFrames(44100, 100);
    showPositions();
    EXPECT_EQ(status(StatusField::selection), "Start: 44100  Length: 100  End: 44199 samples");

    displayUnit = DisplayUnit::time;
    run(command::refreshAll);
    EXPECT_EQ(status(StatusField::length), "Length: 0:00:02.000");
    EXPECT_EQ(status(StatusField::selection),
              "Start: 0:00:01.000  Length: 0:00:00.002  End: 0:00:01.002");
    EXPECT_TRUE(std::count(platform.canvas.texts.begin(), platform.canvas.texts.end(),
                           testing::DrawnText{490, 4, "Size:  0:00:02.000", black}))
        << "Size: follows the unit";

    displayUnit = DisplayUnit::milliseconds;
    run(command::refreshAll);
    EXPECT_EQ(status(StatusField::length), "Length: 2000 ms");
}

TEST_F(StatusBar, NamesWhatThePointerIsOver) {
    openTwoSeconds();
    atOnePixelAFrame();
    run(command::refreshAll);
    // At one pixel a frame the position is the column less the margin of 4, in the waveform and
    // the ruler alike: 104 - 4 = 100.
    mouseMoved(104, waveTop + 50);
    EXPECT_EQ(status(StatusField::pointer), "Pointer: 100 samples");
    mouseMoved(54, rulerTop + 5);
    EXPECT_EQ(status(StatusField::pointer), "Pointer: 50 samples");
    // The overview spreads the whole document over its width whatever the magnification, so half
    // of 632 columns is half of 88200 frames.
    mouseMoved(4 + 316, 480 - 50);  // half way along the overview
    EXPECT_EQ(status(StatusField::pointer), "Overview: 44100 samples");
    mouseMoved(300, 10);  // the toolbar
    EXPECT_EQ(status(StatusField::pointer), "");
    mouseMoved(104, waveTop + 50);
    mouseLeft();
    EXPECT_EQ(status(StatusField::pointer), "");
    EXPECT_EQ(current().selLength, 0) << "moving without the button selects nothing";
}

TEST_F(StatusBar, IsEmptyWithoutADocument) {
    // Opening first fills the fields, so the test shows that closing clears them.
    openTwoSeconds();
    run(command::close);
    EXPECT_EQ(status(StatusField::format), "");
    EXPECT_EQ(status(StatusField::length), "");
    EXPECT_EQ(status(StatusField::selection), "");
}

}  // namespace
}  // namespace tessarune
