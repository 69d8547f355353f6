/*
 * Checks how numbers typed into the start, length and end boxes become a selection when the update
 * button is pressed. select() sets a known selection and shows it in the boxes, platform.type()
 * plays the user, and pressUpdateSelection() moves the focus and calls applyTypedSelection().
 * Between typing and pressing, the code under test remembers which boxes were edited, and several
 * tests check when that memory is filled and cleared. Positions are in bytes, four to a frame.
 */
#include "view/typed_selection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "document/command_ids.h"
#include "document/document_table.h"
#include "support/headless_platform.h"
#include "view/positions.h"

namespace tessarune {
namespace {

// A 16-bit stereo document of 1000 frames (4000 bytes) whose position boxes show its
// selection, with the boxes' change notifications routed as the main window routes them.
class TypedSelection : public ::testing::Test {
  protected:
    void SetUp() override {
        platform.install();
        initDocumentTable();
        resetPositions();
        resetTypedSelection();
        platform.dispatcher = [](CommandWord word) {
            const std::uint16_t id = commandIdOf(word);
            // A command word carries both a control id and a notification, and only a change of
            // text in a box counts. The id of lengthBox must lie between the other two, or its
            // edits would be missed here.
            if (id >= control::startBox && id <= control::endBox &&
                notificationOf(word) == notification::editChanged) {
                noteBoxEdited(id);
            }
        };
        AudioDocument& document = *documentTable.currentDocument;
        document.frameCount = 1000;
        document.dataBytes = 4000;
        documentTable.documentCount = 1;
    }

    // Both frames are included, since selEnd holds the first byte of the last frame. Frames 10 to
    // 59 give 40 and 236 and a length of 200, which is 236 - 40 plus one frame.
    void select(std::int32_t firstFrame, std::int32_t lastFrame) {
        AudioDocument& document = *documentTable.currentDocument;
        document.selStart = firstFrame * 4;
        document.selEnd = lastFrame * 4;
        updateSelLength(document);
        showPositions();
    }

    // Clicking the button takes the focus from the box last typed into.
    void pressUpdateSelection() {
        platform.setFocus(control::updateSelectionButton);
        // Drops what typing and the focus change may have posted, so that posted afterwards holds
        // just the commands of applyTypedSelection().
        platform.posted.clear();
        applyTypedSelection();
    }

    // The length is checked apart from the ends because it does not always follow from them in one
    // way: it is one frame more than their distance, but 0 when they are equal.
    void expectSelection(std::int32_t start, std::int32_t end, std::int32_t length) {
        const AudioDocument& document = *documentTable.currentDocument;
        EXPECT_EQ(document.selStart, start);
        EXPECT_EQ(document.selEnd, end);
        EXPECT_EQ(document.selLength, length);
    }

    testing::HeadlessPlatform platform;
};

struct Typing {
    ControlId box;
    const char* text;
};

TEST_F(TypedSelection, TypedBoxesSetTheSelection) {
    struct Case {
        const char* name;
        DisplayUnit unit;
        std::int32_t firstFrame;
        std::int32_t lastFrame;
        std::vector<Typing> typed;
        std::int32_t start;  // bytes, as the boxes then show them in the unit
        std::int32_t end;
        std::int32_t length;
    };
    const std::int32_t s = control::startBox, l = control::lengthBox, e = control::endBox;
    // An end is worked out as start + length - 4: a start of 10 samples with the old length of 200
    // bytes gives 40 + 200 - 4 = 236. With a start of 5000 both ends are held at the last frame,
    // byte 3996, so nothing is selected. One millisecond is 44.1 frames, cut to 44, hence byte
    // 176; ten are 441 frames, or 1764 bytes.
    const Case cases[] = {
        {"a start alone moves the selection, keeping its length",
         DisplayUnit::samples,
         100,
         149,
         {{s, "10"}},
         40,
         236,
         200},
        {"an end alone before the start swaps the ends",
         DisplayUnit::samples,
         10,
         59,
         {{e, "5"}},
         20,
         40,
         24},
        {"an end alone after the start", DisplayUnit::samples, 10, 59, {{e, "99"}}, 40, 396, 360},
        {"a length of one frame selects nothing",
         DisplayUnit::samples,
         10,
         59,
         {{l, "1"}},
         40,
         40,
         0},
        {"a length of zero selects nothing", DisplayUnit::samples, 10, 59, {{l, "0"}}, 40, 40, 0},
        {"a negative length selects nothing", DisplayUnit::samples, 10, 59, {{l, "-5"}}, 40, 40, 0},
        {"a length wins over an end",
         DisplayUnit::samples,
         10,
         59,
         {{l, "10"}, {e, "500"}},
         40,
         76,
         40},
        {"a start with an end keeps the end",
         DisplayUnit::samples,
         10,
         59,
         {{s, "20"}, {e, "30"}},
         80,
         120,
         44},
        {"a start with a length", DisplayUnit::samples, 10, 59, {{s, "20"}, {l, "5"}}, 80, 96, 20},
        {"a start beyond the data goes to the last frame",
         DisplayUnit::samples,
         10,
         59,
         {{s, "5000"}},
         3996,
         3996,
         0},
        {"a negative start goes to the first frame",
         DisplayUnit::samples,
         10,
         59,
         {{s, "-7"}},
         0,
         196,
         200},
        {"a huge length reaches the end of the data",
         DisplayUnit::samples,
         10,
         59,
         {{l, "999999999999999"}},
         40,
         3996,
         3960},
        {"bytes need not be whole frames", DisplayUnit::bytes, 10, 59, {{s, "41"}}, 41, 237, 200},
        {"milliseconds", DisplayUnit::milliseconds, 10, 59, {{s, "1"}, {l, "10"}}, 176, 1936, 1764},
        {"a time", DisplayUnit::time, 10, 59, {{s, "0:00:00.001"}, {l, "0.010"}}, 176, 1936, 1764},
        {"a time past the end reaches the last frame", DisplayUnit::time, 10, 59,
         {{e, "54:06:23.097"}}, 40, 3996, 3960},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unit is set before select() fills the boxes, so the shown positions and the typed
        // text are in the same unit.
        displayUnit = c.unit;
        select(c.firstFrame, c.lastFrame);
        // Typing order does not decide which box wins: in the case of a length and an end, the end
        // is typed last and the length still counts.
        for (const Typing& typing : c.typed) {
            platform.type(typing.box, typing.text);
        }

        pressUpdateSelection();

        expectSelection(c.start, c.end, c.length);
    }
}

TEST_F(TypedSelection, BoxesAreReadAsALeadingDecimalNumberInTheirFirstFifteenCharacters) {
    struct Case {
        const char* name;
        const char* text;
        std::int32_t end;  // the selection starts at byte 40 throughout
        std::int32_t length;
    };
    // Values count in samples here, so 12 is 48 bytes and ends at 40 + 48 - 4 = 84. Text without a
    // number reads as 0, which leaves a cursor at the start. The last text is fourteen zeros and
    // 27; cut after fifteen characters it reads as 2, giving 8 bytes.
    const Case cases[] = {
        {"digits", "12", 84, 48},
        {"blanks and a plus sign first", " \t+3", 48, 12},
        {"text after the number", "12 frames", 84, 48},
        {"no number", "frames", 40, 0},
        {"only a sign", "-", 40, 0},
        {"nothing", "", 40, 0},
        {"a sixteenth character is never seen", "0000000000000027", 44, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(10, 59);
        platform.type(control::lengthBox, c.text);

        pressUpdateSelection();

        expectSelection(40, c.end, c.length);
    }
}

TEST_F(TypedSelection, UpdateRewritesTheBoxesAndRedrawsTheWaveform) {
    select(10, 59);
    platform.type(control::endBox, "5");

    pressUpdateSelection();

    EXPECT_EQ(platform.text(control::startBox), "5");
    EXPECT_EQ(platform.text(control::lengthBox), "6");
    EXPECT_EQ(platform.text(control::endBox), "10");
    // Compares the whole queue, so a second redraw or another command would fail too.
    EXPECT_EQ(platform.posted, (std::deque<CommandWord>{command::redrawWaveform}));
}

TEST_F(TypedSelection, OnlyTheUsersEditsCount) {
    struct Case {
        const char* name;
        ControlId focus;
        ControlId written;
    };
    const Case cases[] = {
        {"the program writes a box without the focus", control::updateSelectionButton,
         control::startBox},
        {"the program writes another box than the focused one", control::lengthBox,
         control::startBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(10, 59);
        platform.setFocus(c.focus);
        // Writes as the program does, unlike platform.type(). The 20 must not move the selection,
        // and the update puts the box back to 10.
        controls().setText(c.written, "20");

        pressUpdateSelection();

        expectSelection(40, 236, 200);
        EXPECT_EQ(platform.text(c.written), "10");
    }
}

TEST_F(TypedSelection, UpdateForgetsWhatWasTyped) {
    select(10, 59);
    platform.type(control::startBox, "20");
    pressUpdateSelection();
    expectSelection(80, 276, 200);

    // Changes the text behind the program's back, with no notification. If the first update had
    // left the start box marked as edited, the selection would move to byte 120.
    platform.controlRegistry[control::startBox].text = "30";
    pressUpdateSelection();

    expectSelection(80, 276, 200);
}

TEST_F(TypedSelection, ResetForgetsWhatWasTyped) {
    select(10, 59);
    platform.type(control::startBox, "20");
    platform.type(control::lengthBox, "3");

    // The boxes still hold 20 and 3 at this point. Had the edits been remembered, the selection
    // would become 80 to 88 with a length of 12.
    resetTypedSelection();
    pressUpdateSelection();

    expectSelection(40, 236, 200);
}

}  // namespace
}  // namespace tessarune
