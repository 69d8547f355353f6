/*
 * Checks the conversion between byte offsets and the display unit, and the controls that depend on
 * it: the three position boxes, the scrollbar and the combos for unit and magnification. Documents
 * keep the selection in bytes, with selEnd at the first byte of the last selected frame. The
 * functions work on globals, the document table and displayUnit, and reach the controls through a
 * platform that records notifications in delivered and commands in posted. Each test therefore
 * sets up a document, calls one function and compares the document, the control texts and those
 * two queues.
 */
#include "view/positions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "document/command_ids.h"
#include "document/document_table.h"
#include "support/headless_platform.h"
#include "view/typed_selection.h"
#include "view/zoom.h"

namespace tessarune {
namespace {

// blockAlign is the size of one frame in bytes. stereo16 thus takes 4 * 44100 = 176400 bytes a
// second, or 176.4 a millisecond, which many expected values below rest on.
struct Format {
    std::uint16_t blockAlign;
    std::uint32_t sampleRate;
};
constexpr Format stereo16{4, 44100};
constexpr Format mono8{1, 11025};

// The display unit and the document table outlive a test, so SetUp puts them back before each one.
// Tests that don't set a unit rely on this and expect samples.
class Positions : public ::testing::Test {
  protected:
    void SetUp() override {
        platform.install();
        initDocumentTable();
        resetPositions();
        resetTypedSelection();
    }

    // The current document, with frames of the given format and no samples behind them:
    // the view reads only the sizes.
    AudioDocument& open(std::int32_t frames, Format format = stereo16) {
        WavHeader& header = *documentTable.currentHeader;
        header.blockAlign = format.blockAlign;
        header.sampleRate = format.sampleRate;
        header.byteRate = format.sampleRate * format.blockAlign;
        // Goes through the current document, so a test that wants another one must call
        // selectDocument first. Selection, view start and magnification are not touched here and
        // carry over from one case to the next unless the case sets them.
        AudioDocument& document = *documentTable.currentDocument;
        document.blockAlign = format.blockAlign;
        document.frameCount = frames;
        document.dataBytes = frames * format.blockAlign;
        documentTable.documentCount = 1;
        return document;
    }

    void fillMagnificationCombo() {
        // Tests choose an entry by its index, so the order counts: index 4 is 1/2.
        for (const char* entry : {"8", "4", "2", "1", "1/2", "1/4", "1/8"}) {
            platform.addItem(control::magnificationCombo, entry);
        }
    }

    void fillUnitsCombo() {
        // The index of an entry selects the unit: 2 gives milliseconds and 3 gives time.
        for (const char* entry : {"Samples", "Bytes", "Milliseconds", "Time (h:mm:ss.mmm)"}) {
            platform.addItem(control::unitsCombo, entry);
        }
    }

    std::vector<std::string> boxTexts() {
        return {platform.text(control::startBox), platform.text(control::lengthBox),
                platform.text(control::endBox)};
    }

    testing::HeadlessPlatform platform;
};

constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();

TEST_F(Positions, BytesAreShownInTheDisplayUnit) {
    struct Case {
        const char* name;
        DisplayUnit unit;
        Format format;
        std::int32_t bytes;
        std::int32_t shown;
    };
    const Case cases[] = {
        {"frames of 16-bit stereo", DisplayUnit::samples, stereo16, 400, 100},
        {"a partial frame is dropped", DisplayUnit::samples, stereo16, 403, 100},
        {"frames of 8-bit mono are bytes", DisplayUnit::samples, mono8, 403, 403},
        {"bytes as they are", DisplayUnit::bytes, stereo16, 403, 403},
        {"one second", DisplayUnit::milliseconds, stereo16, 176400, 1000},
        {"just under half a millisecond", DisplayUnit::milliseconds, stereo16, 88, 0},
        {"just over half a millisecond", DisplayUnit::milliseconds, stereo16, 92, 1},
        {"the time unit counts milliseconds", DisplayUnit::time, stereo16, 92, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The conversion takes no document and reads the frame size and rate of the current one,
        // so the format has to be in place before the call.
        open(1000, c.format);
        displayUnit = c.unit;
        EXPECT_EQ(bytesToUnit(c.bytes), c.shown);
    }
}

// The way back from a typed value, where the product may not fit into 32 bits. 1'000'000'000
// frames would be 4'000'000'000 bytes and give the largest value instead. 20'000'000 ms would be
// 3'528'000'000 bytes: the milliseconds unit answers -1, the time unit the largest value. For
// 8-bit mono, 7 ms are 77.175 bytes, rounded to 77.
TEST_F(Positions, TypedValuesBecomeBytes) {
    struct Case {
        const char* name;
        DisplayUnit unit;
        Format format;
        std::int32_t value;
        std::int32_t bytes;
    };
    const Case cases[] = {
        {"frames of 16-bit stereo", DisplayUnit::samples, stereo16, 100, 400},
        {"negative frames", DisplayUnit::samples, stereo16, -3, -12},
        {"too many frames saturate", DisplayUnit::samples, stereo16, 1'000'000'000, int32Max},
        {"too few frames saturate", DisplayUnit::samples, stereo16, -1'000'000'000, int32Min},
        {"bytes need not be whole frames", DisplayUnit::bytes, stereo16, 401, 401},
        {"one second", DisplayUnit::milliseconds, stereo16, 1000, 176400},
        {"7 ms of 8-bit mono, rounded", DisplayUnit::milliseconds, mono8, 7, 77},
        {"milliseconds beyond 32 bits of bytes", DisplayUnit::milliseconds, stereo16, 20'000'000,
         -1},
        {"a time of 7 ms of 8-bit mono, rounded", DisplayUnit::time, mono8, 7, 77},
        // A time far beyond any document saturates instead of wrapping.
        {"a time beyond 32 bits of bytes", DisplayUnit::time, stereo16, 20'000'000, int32Max},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(1000, c.format);
        displayUnit = c.unit;
        EXPECT_EQ(unitToBytes(c.value), c.bytes);
    }
}

// The end box names the last selected frame, not the one after it: 44100 + 100 - 1 = 44199. Each
// box is converted by itself, so in milliseconds 400 bytes are 2.27 and show as 2, and the end at
// 176796 bytes is 1002.2 and shows as 1002.
TEST_F(Positions, ShowPositionsWritesStartLengthAndEndInTheDisplayUnit) {
    struct Case {
        const char* name;
        DisplayUnit unit;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"samples", DisplayUnit::samples, {"44100", "100", "44199"}},
        {"bytes", DisplayUnit::bytes, {"176400", "400", "176796"}},
        {"milliseconds", DisplayUnit::milliseconds, {"1000", "2", "1002"}},
        {"time", DisplayUnit::time, {"0:00:01.000", "0:00:00.002", "0:00:01.002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioDocument& document = open(88200);
        document.selStart = 176400;
        document.selEnd = 176796;
        document.selLength = 400;
        displayUnit = c.unit;
        // The queue gathers notifications across the cases, and the comparison below expects those
        // of a single call.
        platform.delivered.clear();

        showPositions();

        EXPECT_EQ(boxTexts(), c.texts);
        // Each write notifies as an edit would, in the order start, length, end.
        const std::vector<CommandWord> notifications{
            commandWord(control::startBox, notification::editChanged),
            commandWord(control::lengthBox, notification::editChanged),
            commandWord(control::endBox, notification::editChanged)};
        EXPECT_EQ(platform.delivered, notifications);
    }
}

// The limit is the start of the last frame, for 500 stereo frames 2000 - 4 = 1996. The two results
// differ there: the start is reported as moved when it already lies on the last frame, the end
// only when it lies beyond. In an empty document both are reported although they stay at 0.
TEST_F(Positions, ClampingKeepsBothEndsOnAFrameOfTheData) {
    struct Case {
        const char* name;
        std::int32_t frames;
        Format format;
        std::int32_t value;
        std::int32_t start;
        bool startMoved;
        std::int32_t end;
        bool endMoved;
    };
    const Case cases[] = {
        {"empty document", 0, stereo16, 0, 0, true, 0, true},
        {"inside the data", 500, stereo16, 400, 400, false, 400, false},
        {"on the last frame", 500, stereo16, 1996, 1996, true, 1996, false},
        {"beyond the data", 500, stereo16, 5000, 1996, true, 1996, true},
        {"negative", 500, stereo16, -8, 0, true, 0, true},
        {"on the last byte of 8-bit mono", 10, mono8, 9, 9, true, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioDocument& document = open(c.frames, c.format);
        document.selStart = c.value;
        document.selEnd = c.value;
        EXPECT_EQ(clampSelStart(document), c.startMoved);
        EXPECT_EQ(document.selStart, c.start);
        EXPECT_EQ(clampSelEnd(document), c.endMoved);
        EXPECT_EQ(document.selEnd, c.end);
    }
}

// Since the end points at the start of its frame, the size of one frame is added to the
// difference: 796 - 400 + 4 = 400. Equal ends are a cursor and give 0, so a selection of exactly
// one frame can't be told from a cursor by its ends.
TEST_F(Positions, SelectionLengthCountsTheLastFrameOnlyWhenEndsDiffer) {
    struct Case {
        const char* name;
        Format format;
        std::int32_t start;
        std::int32_t end;
        std::int32_t length;
    };
    const Case cases[] = {
        {"a cursor selects nothing", stereo16, 400, 400, 0},
        {"two frames", stereo16, 400, 404, 8},
        {"a hundred frames", stereo16, 400, 796, 400},
        {"bytes of 8-bit mono", mono8, 3, 9, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioDocument& document = open(500, c.format);
        document.selStart = c.start;
        document.selEnd = c.end;
        updateSelLength(document);
        EXPECT_EQ(document.selLength, c.length);
    }
}

// The swap has to come before the clamping. For 9000 and 1000 it gives 1000 and 9000, then the end
// is clamped to 1996 and the length becomes 1996 - 1000 + 4 = 1000. The boxes are written when an
// end changed, when the caller forces it, and for an empty document, whose clamps report a move.
TEST_F(Positions, NormalizeSelectionOrdersClampsMeasuresAndRewritesWhenNeeded) {
    struct Case {
        const char* name;
        std::int32_t frames;
        std::int32_t start;
        std::int32_t end;
        bool force;
        std::int32_t normalStart;
        std::int32_t normalEnd;
        std::int32_t normalLength;
        bool rewritten;
    };
    const Case cases[] = {
        {"in order and inside", 500, 400, 796, false, 400, 796, 400, false},
        {"in order and inside, forced", 500, 400, 796, true, 400, 796, 400, true},
        {"reversed ends are swapped", 500, 796, 400, false, 400, 796, 400, true},
        {"end beyond the data", 500, 400, 4000, false, 400, 1996, 1600, true},
        {"both before the data", 500, -40, -8, false, 0, 0, 0, true},
        {"reversed and beyond", 500, 9000, 1000, false, 1000, 1996, 1000, true},
        {"empty document", 0, 0, 0, false, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioDocument& document = open(c.frames);
        document.selStart = c.start;
        document.selEnd = c.end;
        // An impossible length shows that it is measured on every call, also when the boxes are
        // left alone.
        document.selLength = -1;
        platform.delivered.clear();

        normalizeSelection(document, c.force);

        EXPECT_EQ(document.selStart, c.normalStart);
        EXPECT_EQ(document.selEnd, c.normalEnd);
        EXPECT_EQ(document.selLength, c.normalLength);
        // One notification for each of the three boxes, or none at all.
        EXPECT_EQ(platform.delivered.size(), c.rewritten ? 3u : 0u);
        if (c.rewritten) {
            EXPECT_EQ(platform.text(control::startBox), std::to_string(c.normalStart / 4));
        }
    }
}

// The settings are the minimum, the maximum, the page and the position, in bytes. The page is the
// number of whole frames in view times the frame size, where the area is 8 pixels narrower than
// the window. At 640 pixels and magnification 8 that is 632 / 8 = 79 frames or 316 bytes; 643
// pixels give 79.4 frames and the same page. The page never exceeds the data: 700 columns would
// hold 2800 bytes, but 500 frames have only 2000.
TEST_F(Positions, ScrollbarPagesTheBytesThatFitWhenTheDataIsWiderThanTheArea) {
    struct Case {
        const char* name;
        int clientWidth;
        std::int32_t frames;
        Format format;
        float magnification;
        std::int32_t viewStart;
        ScrollSettings settings;
    };
    const Case cases[] = {
        {"bytes are wider although the frames fit",
         708,
         500,
         stereo16,
         1.0f,
         0,
         {0, 2000, 2000, 0}},
        {"page of the frames in view", 640, 10000, stereo16, 1.0f, 400, {0, 40000, 2528, 400}},
        {"magnified eight times", 640, 10000, stereo16, 8.0f, 0, {0, 40000, 316, 0}},
        {"whole frames only", 643, 10000, stereo16, 8.0f, 0, {0, 40000, 316, 0}},
        {"reduced to an eighth", 640, 10000, stereo16, 0.125f, 0, {0, 40000, 20224, 0}},
        {"8-bit mono", 640, 1000, mono8, 1.0f, 12, {0, 1000, 632, 12}},
        {"a window narrower than its margins", 4, 10, stereo16, 1.0f, 0, {0, 40, 40, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioDocument& document = open(c.frames, c.format);
        document.magnification = c.magnification;
        document.viewStart = c.viewStart;
        platform.client.width = c.clientWidth;
        // Starts from the opposite state, so that the test fails if the scrollbar is not enabled
        // by the call.
        platform.setEnabled(control::scrollbar, false);

        updateScrollbar();

        EXPECT_TRUE(platform.controlRegistry[control::scrollbar].enabled);
        EXPECT_EQ(platform.controlRegistry[control::scrollbar].scroll, c.settings);
    }
}

// Disabled, it shows a full thumb at the start rather than an earlier document's.
TEST_F(Positions, ScrollbarIsDisabledWithAFullThumbWhenTheDataFits) {
    struct Case {
        const char* name;
        std::int32_t frames;
        Format format;
        float magnification;
    };
    // Whether the data fits is decided by its bytes times the magnification against the 632
    // columns, with equality counting as a fit. 1000 stereo frames at an eighth come to 4000 / 8 =
    // 500 and fit.
    const Case cases[] = {
        {"fewer bytes than columns", 100, stereo16, 1.0f},
        {"exactly as many bytes as columns", 632, mono8, 1.0f},
        {"reduced to fit", 1000, stereo16, 0.125f},
        {"empty document", 0, stereo16, 1.0f},
    };
    // Values that match none of the cases, so settings left over from before would be noticed.
    const ScrollSettings earlier{0, 123, 45, 6};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.frames, c.format).magnification = c.magnification;
        platform.setEnabled(control::scrollbar, true);
        platform.setScrollSettings(control::scrollbar, earlier);

        updateScrollbar();

        EXPECT_FALSE(platform.controlRegistry[control::scrollbar].enabled);
        const auto bytes = documentTable.currentDocument->dataBytes;
        EXPECT_EQ(platform.controlRegistry[control::scrollbar].scroll,
                  (ScrollSettings{0, bytes, static_cast<std::uint32_t>(bytes), 0}));
    }
}

// The entry is found from the number and the fitted flag alone, so the combo needs no items here.
// Long documents have an extra entry for 1/16 at index 7, which moves Fit from 7 to 8. A fitted
// document shows Fit whatever its number is, such as 632 / 10000 = 0.0632. A number without an
// entry leaves nothing selected.
TEST_F(Positions, MagnificationComboShowsTheDocumentsMagnification) {
    struct Case {
        const char* name;
        std::int32_t frames;
        float magnification;
        bool fitted;
        int entry;
    };
    const Case cases[] = {
        {"8", 100, 8.0f, false, 0},
        {"4", 100, 4.0f, false, 1},
        {"2", 100, 2.0f, false, 2},
        {"1", 100, 1.0f, false, 3},
        {"1/2", 100, 0.5f, false, 4},
        {"1/4", 100, 0.25f, false, 5},
        {"1/8", 100, 0.125f, false, 6},
        {"3 is not listed", 100, 3.0f, false, -1},
        {"16 is not listed", 100, 16.0f, false, -1},
        {"1/16 is not listed for a short document", 100, 0.0625f, false, -1},
        {"1/16 is for a long one", 10000, 0.0625f, false, 7},
        {"Fit comes last", 10000, 0.0632f, true, 8},
        {"Fit of a short document", 100, 6.32f, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioDocument& document = open(c.frames);
        document.magnification = c.magnification;
        document.magnifiedToFit = c.fitted;
        // Clears the entry of the case before, which could otherwise pass for the result of this
        // one.
        platform.selectItem(control::magnificationCombo, -1);

        showMagnification();

        EXPECT_EQ(platform.currentItem(control::magnificationCombo), c.entry);
    }
}

// The length is 352800 - 176400 + 4 = 176404 bytes, and the extra frame disappears in the rounding
// to 1000 ms.
TEST_F(Positions, ChosenUnitRewritesTheBoxes) {
    fillUnitsCombo();
    AudioDocument& document = open(88200);
    document.selStart = 176400;
    document.selEnd = 352800;
    updateSelLength(document);

    platform.choose(control::unitsCombo, 2);
    applyChosenUnit();

    EXPECT_EQ(displayUnit, DisplayUnit::milliseconds);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"1000", "1000", "2000"}));
}

TEST_F(Positions, TheTimeUnitIsChosenShownAndTypedAndTheRefreshFollows) {
    fillUnitsCombo();
    AudioDocument& document = open(88200);
    document.selStart = 176400;
    document.selEnd = 352800;
    updateSelLength(document);
    // Only the command posted by applyChosenUnit is to be compared below.
    platform.posted.clear();

    platform.choose(control::unitsCombo, 3);
    applyChosenUnit();

    EXPECT_EQ(displayUnit, DisplayUnit::time);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"0:00:01.000", "0:00:01.000", "0:00:02.000"}));
    // The ruler, "Size:" and the status bar are redrawn in it.
    EXPECT_EQ(platform.posted, std::deque<CommandWord>{command::refreshAll});
    EXPECT_EQ(unitLabel(document.dataBytes), "0:00:02.000");
    // Typed times may leave out the hours and carry a fraction of a second: 1.5 seconds are 264600
    // bytes. Seconds of a single digit after the colon are refused with an empty result.
    EXPECT_EQ(typedUnitBytes("0:01.5"), 1.5 * 176400);
    EXPECT_EQ(typedUnitBytes("1:5"), std::nullopt);
}

TEST_F(Positions, LabelsNameTheirUnit) {
    AudioDocument& document = open(88200);
    const std::pair<DisplayUnit, const char*> cases[] = {
        {DisplayUnit::samples, "88200 samples"},
        {DisplayUnit::bytes, "352800 bytes"},
        {DisplayUnit::milliseconds, "2000 ms"},
        {DisplayUnit::time, "0:00:02.000"},
    };
    for (const auto& [unit, label] : cases) {
        displayUnit = unit;
        EXPECT_EQ(unitLabel(document.dataBytes), label);
    }
    // The counting units read the leading number as before, whatever follows it.
    displayUnit = DisplayUnit::samples;
    // Counts are converted after the number is read: 12 frames are 48 bytes. Text without a
    // leading number counts as 0 and is not refused, unlike a malformed time.
    EXPECT_EQ(typedUnitBytes("12 frames"), 48);
    EXPECT_EQ(typedUnitBytes("frames"), 0);
}

TEST_F(Positions, NoUnitChosenChangesNothing) {
    fillUnitsCombo();
    open(100);
    // A unit other than the default, so that a fall back to samples would show.
    displayUnit = DisplayUnit::bytes;
    platform.selectItem(control::unitsCombo, -1);
    platform.delivered.clear();

    applyChosenUnit();

    EXPECT_EQ(displayUnit, DisplayUnit::bytes);
    EXPECT_TRUE(platform.delivered.empty());
}

TEST_F(Positions, ChosenMagnificationBelongsToTheCurrentDocumentAndRedraws) {
    fillMagnificationCombo();
    // Must come before open, which fills in the current document. Document 0 then serves to show
    // that the choice does not spread to others.
    selectDocument(1);
    open(10000);

    platform.choose(control::magnificationCombo, 4);
    applyChosenMagnification();

    EXPECT_EQ(documentTable.documents[1].magnification, 0.5f);
    EXPECT_EQ(documentTable.documents[0].magnification, 1.0f);
    // The scrollbar follows at once: at 1/2 the 632 columns hold 1264 frames, a page of 5056
    // bytes.
    EXPECT_EQ(platform.controlRegistry[control::scrollbar].scroll,
              (ScrollSettings{0, 40000, 5056, 0}));
    EXPECT_EQ(platform.posted, (std::deque<CommandWord>{command::redrawWaveform}));
}

TEST_F(Positions, NoMagnificationChosenChangesNothing) {
    fillMagnificationCombo();
    open(10000).magnification = 2.0f;
    platform.selectItem(control::magnificationCombo, -1);

    applyChosenMagnification();

    EXPECT_EQ(documentTable.currentDocument->magnification, 2.0f);
    EXPECT_TRUE(platform.posted.empty());
    // Settings still at their defaults show that the scrollbar was not updated either.
    EXPECT_EQ(platform.controlRegistry[control::scrollbar].scroll, ScrollSettings{});
}

TEST_F(Positions, ResetReturnsToSamples) {
    displayUnit = DisplayUnit::milliseconds;
    resetPositions();
    EXPECT_EQ(displayUnit, DisplayUnit::samples);
}

}  // namespace
}  // namespace tessarune
