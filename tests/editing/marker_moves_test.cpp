/*
 * Checks that the cue points of a document move with its audio: edits that shift, drop or rescale
 * frames must carry the points along, and undo and redo must restore them. The fixture writes a
 * small marked WAV file to disk and opens it, then the tests run commands on the current document
 * and read its marker list back as id and frame pairs. Selection, clipboard and document table are
 * program-wide state, so the table tests reset the program and reopen the file before each case.
 * Rate conversion and a direct call of the rescaling function cover points that scale instead of
 * shift.
 */
#include "editing/marker_moves.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "editing/edit_operation.h"
#include "editing/format_conversion.h"
#include "effects/silence_and_filter.h"
#include "formats/little_endian.h"
#include "support/app_test.h"

namespace tessarune {
namespace {

using testing::Bytes;
using Points = std::vector<std::pair<std::uint32_t, std::int32_t>>;  // id, frame

class MarkerMoves : public testing::AppTest {
  public:
    // For the edits of the table.
    using testing::AppTest::run;

    // 100 frames of 8-bit mono at 44100 Hz with points 1, 2 and 3 at frames 10, 40 and 70.
    void openMarked() {
        const Bytes file =
            testing::WavBytes()
                .chunk("fmt ", testing::formatBody({1, 1, 44100, 8, {}, 0}))
                .chunk("cue ", testing::cueChunkBody({{1, 10}, {2, 40}, {3, 70}}))
                .chunk("data", Bytes(100, 0x80))
                .chunk(
                    "LIST",
                    testing::labelListBody(
                        {{"labl", 1, "a"}, {"labl", 2, "b"}, {"note", 2, "bee"}, {"labl", 3, "c"}}))
                .finish();
        openPath(put("marked.wav", file));
        // A failed ASSERT ends just this helper, not the test that called it.
        ASSERT_EQ(current().markers.size(), 3u);
    }

    static Points points() {
        Points points;
        for (const CueMarker& marker : current().markers) {
            points.emplace_back(marker.id, marker.frame);
        }
        return points;
    }

    // Copies the first frames of the current document, then pastes them over the range that starts
    // at the second argument. With a length of 0 nothing is replaced and the paste is a pure
    // insertion.
    void paste(std::int32_t frames, std::int32_t at, std::int32_t over) {
        selectFrames(0, frames);
        run(command::copy);
        selectFrames(at, over);
        run(command::paste);
    }

    // The rate is stored one element into the block, and the same block is handed over as both
    // parameter arguments.
    static void changeFrequency(std::int32_t start, std::int32_t count, float virtualRate) {
        selectFrames(start, count);
        ParameterBlock params{};
        storeF32(params.data() + 1, virtualRate);
        ASSERT_EQ(runEffect(documentTable.currentIndex, opChangeFrequency, params, params),
                  EditOutcome::done);
    }
};

TEST_F(MarkerMoves, PointsFollowEveryEditThatMovesFramesAndComeBackWithUndoAndRedo) {
    struct Case {
        const char* name;
        std::function<void(MarkerMoves&)> edit;
        Points after;
    };
    // The inner lambda captures by value because it runs long after this call has returned and its
    // parameters are gone.
    const auto remove = [](std::int32_t start, std::int32_t count) {
        return [=](MarkerMoves& t) {
            selectFrames(start, count);
            t.run(command::deleteSelection);
        };
    };
    // Ranges include their start and exclude their end. Deleting 30 to 40 keeps the point at 40
    // and moves it to 30, while deleting 40 to 45 removes it. Pasting 6 frames over 35 to 45 drops
    // point 2 and moves point 3 to 70 - 10 + 6 = 66.
    const Case cases[] = {
        {"silence inserted before the second",
         [](MarkerMoves&) {
             // The later points are expected to move by 5 frames, the length of this selection.
             selectFrames(30, 5);
             ASSERT_EQ(insertSilenceAtSelection(documentTable.currentIndex,
                                                toParameters(SilenceParams{0, 500})),
                       EditOutcome::done);
         },
         {{1, 10}, {2, 45}, {3, 75}}},
        {"delete before them all", remove(0, 5), {{1, 5}, {2, 35}, {3, 65}}},
        {"delete up to a point", remove(30, 10), {{1, 10}, {2, 30}, {3, 60}}},
        {"delete around a point", remove(35, 10), {{1, 10}, {3, 60}}},
        {"delete from a point on", remove(40, 5), {{1, 10}, {3, 65}}},
        {"delete after them all", remove(80, 10), {{1, 10}, {2, 40}, {3, 70}}},
        {"paste at a point",
         [](MarkerMoves& t) { t.paste(6, 40, 0); },
         {{1, 10}, {2, 46}, {3, 76}}},
        {"paste over a point", [](MarkerMoves& t) { t.paste(6, 35, 10); }, {{1, 10}, {3, 66}}},
        {"crop",
         [](MarkerMoves& t) {
             // Keeps frames 20 to 59, so points 1 and 3 fall outside and point 2 lands on 40 - 20
             // = 20.
             selectFrames(20, 40);
             t.run(command::cropToSelection);
         },
         {{2, 20}}},
        {"crop from a point",
         [](MarkerMoves& t) {
             selectFrames(70, 30);
             t.run(command::cropToSelection);
         },
         {{3, 0}}},
        // Half the rate doubles the range: the point inside scales, the one after moves.
        {"change of frequency",
         [](MarkerMoves&) { changeFrequency(30, 20, 22050.0f); },
         {{1, 10}, {2, 50}, {3, 90}}},
    };
    // Undo is checked on both sides of a redo, so a redo that damaged its journal entry would show
    // up in the last comparison.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        openMarked();
        const std::vector<CueMarker> before = current().markers;
        c.edit(*this);
        EXPECT_EQ(points(), c.after);
        const std::vector<CueMarker> after = current().markers;
        run(command::undo);
        EXPECT_EQ(current().markers, before);
        run(command::redo);
        EXPECT_EQ(current().markers, after);
        run(command::undo);
        EXPECT_EQ(current().markers, before);
    }
}

// The deletion covers frames 35 to 44 and takes point 2 with its label and note. Point 3 then sits
// at index 1, which is why it is compared with the old index 2.
TEST_F(MarkerMoves, ARemovedPointTakesItsLabelsAndTheOthersKeepTheirs) {
    openMarked();
    const std::vector<CueMarker> before = current().markers;
    selectFrames(35, 10);
    run(command::deleteSelection);
    ASSERT_EQ(current().markers.size(), 2u);
    EXPECT_EQ(current().markers[0].label, "a");
    EXPECT_EQ(current().markers[0].labelChunks, before[0].labelChunks);
    EXPECT_EQ(current().markers[1].label, "c");
    EXPECT_EQ(current().markers[1].labelChunks, before[2].labelChunks);
}

TEST_F(MarkerMoves, EffectsThatKeepTheLengthLeaveThePoints) {
    openMarked();
    const std::vector<CueMarker> before = current().markers;
    // Points 1 and 2 lie inside the reversed range, so mirroring them with the audio would fail
    // here.
    selectFrames(0, 50);
    run(command::reverse);
    EXPECT_EQ(current().markers, before);
    run(command::undo);
    EXPECT_EQ(current().markers, before);
}

TEST_F(MarkerMoves, ConvertingTheRateScalesThePoints) {
    struct Case {
        const char* name;
        int formatIndex;
        Points after;
    };
    // Fractions are cut off: at a quarter of the rate, frame 10 gives 2.5 and becomes 2, and frame
    // 70 gives 17.5 and becomes 17.
    const Case cases[] = {
        {"to 22050 Hz", 4, {{1, 5}, {2, 20}, {3, 35}}},
        {"to 11025 Hz", 0, {{1, 2}, {2, 10}, {3, 17}}},
        {"the rate kept, 16 bits", 10, {{1, 10}, {2, 40}, {3, 70}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        openMarked();
        ASSERT_EQ(convertToListedFormat(c.formatIndex), EditOutcome::done);
        EXPECT_EQ(points(), c.after);
    }
}

TEST_F(MarkerMoves, APointPastTheEndOfARescaledDocumentIsDropped) {
    std::vector<CueMarker> markers{{1, 3, "", {}}, {2, 9, "", {}}, {3, 10, "", {}}};
    // Scaling by 5/10 turns frames 3, 9 and 10 into 1, 4 and 5. The limit is 4, so a point exactly
    // on it stays and the one at 5 goes.
    rescaleMarkers(markers, 10, 5, 4);
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].frame, 1);
    EXPECT_EQ(markers[1].frame, 4);
}

}  // namespace
}  // namespace tessarune
