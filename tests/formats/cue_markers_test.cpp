/*
 * Checks how cue points and their labels are read from the kept chunks of a WAV file into markers,
 * and how changed markers are turned back into chunk bodies. readCueMarkers joins each point with
 * the label sub-chunks that carry its id; setMarkerLabel edits one marker's sub-chunks;
 * markerChunkBodies gives the new cue and label bodies with the indexes of the chunks they
 * replace. Most tests start from the chunks of threePoints, so its chunk order and entry order are
 * built into the expected results.
 */
#include "formats/cue_markers.h"

#include <gtest/gtest.h>

#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::cueChunkBody;
using testing::LabelEntry;
using testing::labelListBody;

// The array reference admits only four-character literals plus their terminator, so an id of the
// wrong length does not compile. This is why "cue " has its trailing space.
KeptChunk chunk(const char (&id)[5], const Bytes& body) {
    return {fourCC(id), false, body};
}

// The sub-chunks of the entries, as a marker holds them.
Bytes subChunks(const std::vector<LabelEntry>& entries) {
    const Bytes list = labelListBody(entries);
    // A LIST body opens with a four-byte list type, which belongs to the list and not to any one
    // marker.
    return Bytes(list.begin() + 4, list.end());
}

std::vector<CueMarker> markersOf(const std::vector<KeptChunk>& chunks) {
    std::vector<CueMarker> markers;
    // Reading must succeed for each input passed through here, including files without a cue chunk
    // and damaged ones, which give fewer markers or none.
    EXPECT_TRUE(readCueMarkers(chunks, markers));
    return markers;
}

const LabelEntry intro{"labl", 1, "Intro"};
const LabelEntry introNote{"note", 1, "count in"};
const LabelEntry introAgain{"labl", 1, "second name"};
const LabelEntry verseText{"ltxt", 2, "rgn text"};
const LabelEntry outro{"labl", 3, "Outro!"};
const LabelEntry nobodys{"labl", 9, "no such point"};

// Three points; the list names each, one twice, and a point that is not there.
std::vector<KeptChunk> threePoints() {
    // The info list at index 0 shares the LIST id with the label list at index 2, so the two must
    // be told apart by content. Entries for point 1 are scattered on purpose, to show that they
    // are gathered.
    return {
        chunk("LIST", testing::infoListBody({{"INAM", "Song"}})),
        chunk("cue ", cueChunkBody({{1, 10}, {2, 20}, {3, 30}})),
        chunk("LIST", labelListBody({intro, nobodys, verseText, introNote, outro, introAgain}))};
}

TEST(CueMarkers, PointsTakeTheSubChunksThatNameThem) {
    // Sub-chunks keep their order from the list within each marker. The first labl gives the label
    // and a second one is only carried along; an ltxt gives none, so point 2 has an empty label.
    // The entry for id 9 joins no marker.
    const std::vector<CueMarker> expected{
        {1, 10, "Intro", subChunks({intro, introNote, introAgain})},
        {2, 20, "", subChunks({verseText})},
        {3, 30, "Outro!", subChunks({outro})},
    };
    EXPECT_EQ(markersOf(threePoints()), expected);
}

TEST(CueMarkers, WhatIsReadOfDamagedOrUnusualChunks) {
    struct Case {
        const char* name;
        std::vector<KeptChunk> chunks;
        std::vector<std::pair<std::uint32_t, std::int32_t>> points;  // id, frame
    };
    Bytes countTooLarge = cueChunkBody({{1, 5}, {2, 6}});
    // The count is the first little-endian field of the body, so this claims five points where two
    // follow.
    countTooLarge[0] = 5;
    Bytes cutPoint = cueChunkBody({{1, 5}, {2, 6}});
    // One missing byte makes the second point incomplete; it is dropped whole, though the count
    // still says two.
    cutPoint.resize(cutPoint.size() - 1);
    // 0x80000000 is one above the largest signed 32-bit frame, so that point is skipped while the
    // one after it is still read.
    const Case cases[] = {
        {"no cue chunk", {chunk("LIST", labelListBody({intro}))}, {}},
        {"a count beyond the chunk", {chunk("cue ", countTooLarge)}, {{1, 5}, {2, 6}}},
        {"a point cut short", {chunk("cue ", cutPoint)}, {{1, 5}}},
        {"an offset no document reaches",
         {chunk("cue ", cueChunkBody({{1, 0x80000000}, {2, 7}}))},
         {{2, 7}}},
        {"only the first cue chunk",
         {chunk("cue ", cueChunkBody({{4, 1}})), chunk("cue ", cueChunkBody({{5, 2}}))},
         {{4, 1}}},
        {"an empty chunk", {chunk("cue ", {})}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::uint32_t, std::int32_t>> points;
        for (const CueMarker& marker : markersOf(c.chunks)) {
            points.emplace_back(marker.id, marker.frame);
        }
        EXPECT_EQ(points, c.points);
    }
}

TEST(CueMarkers, ALabelListWithoutItsLastPadByteStillParses) {
    Bytes list = labelListBody({{"labl", 1, "ab"}});  // 4 + 3 bytes: odd, padded
    list.pop_back();
    const std::vector<CueMarker> markers =
        markersOf({chunk("cue ", cueChunkBody({{1, 0}})), chunk("LIST", list)});
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].label, "ab");
    EXPECT_EQ(markers[0].labelChunks, subChunks({{"labl", 1, "ab"}}));  // the pad put back
}

TEST(CueMarkers, UnmovedMarkersLeaveBothChunksAsTheyWere) {
    const std::vector<KeptChunk> chunks = threePoints();
    // A rebuild would regroup this list by marker and put the entry for id 9 last, so -1 here
    // shows that unchanged markers are recognised and the original order survives.
    const MarkerChunkBodies bodies = markerChunkBodies(chunks, markersOf(chunks));
    EXPECT_EQ(bodies.cueIndex, -1);
    EXPECT_EQ(bodies.labelIndex, -1);
}

TEST(CueMarkers, MovedMarkersRebuildBothChunks) {
    struct Case {
        const char* name;
        std::vector<std::size_t> kept;  // of the three points
        std::int32_t shift;
        Bytes cue;
        Bytes labels;
    };
    // Rebuilt lists follow the markers, each with its own sub-chunks, and end with entries that
    // name no point of the file. Dropping point 2 drops its ltxt as well. A shift of -10 takes the
    // first point from frame 10 to 0, the lowest frame. With no markers the cue body is empty, yet
    // the entry for id 9 keeps the list alive.
    const Case cases[] = {
        {"the second point gone, the others moved",
         {0, 2},
         5,
         cueChunkBody({{1, 15}, {3, 35}}),
         labelListBody({intro, introNote, introAgain, outro, nobodys})},
        {"all moved",
         {0, 1, 2},
         -10,
         cueChunkBody({{1, 0}, {2, 10}, {3, 20}}),
         labelListBody({intro, introNote, introAgain, verseText, outro, nobodys})},
        // What names no point of the file stays.
        {"none left", {}, 0, {}, labelListBody({nobodys})},
    };
    const std::vector<KeptChunk> chunks = threePoints();
    const std::vector<CueMarker> read = markersOf(chunks);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CueMarker> markers;
        for (const std::size_t i : c.kept) {
            markers.push_back(read[i]);
            markers.back().frame += c.shift;
        }
        const MarkerChunkBodies bodies = markerChunkBodies(chunks, markers);
        // The indexes point into threePoints: the cue chunk is second and the label list third.
        EXPECT_EQ(bodies.cueIndex, 1);
        EXPECT_EQ(bodies.labelIndex, 2);
        EXPECT_EQ(bodies.cue, c.cue);
        EXPECT_EQ(bodies.labels, c.labels);
    }
}

TEST(CueMarkers, ALabelListLeftEmptyIsLeftOut) {
    const std::vector<KeptChunk> chunks{chunk("cue ", cueChunkBody({{1, 10}})),
                                        chunk("LIST", labelListBody({intro}))};
    const MarkerChunkBodies bodies = markerChunkBodies(chunks, {});
    // Real indexes with empty bodies mean that existing chunks are to go, unlike -1, which names
    // no chunk to replace.
    EXPECT_EQ(bodies.cueIndex, 0);
    EXPECT_EQ(bodies.labelIndex, 1);
    EXPECT_TRUE(bodies.cue.empty());
    EXPECT_TRUE(bodies.labels.empty());
}

TEST(CueMarkers, ARenamedMarkerKeepsNoTraceOfItsOldText) {
    struct Case {
        const char* name;
        Bytes before;  // the marker's sub-chunks
        std::string label;
        Bytes after;
    };
    const LabelEntry renamed{"labl", 1, "Chorus"};
    const LabelEntry odd{"labl", 1, "Abc"};
    // Only the first labl is replaced or removed; notes and a second labl stay as they are.
    // "Chorus" takes 4 + 7 = 11 bytes with its id and terminator, so its sub-chunk needs a pad
    // byte, while "Intro" takes 10 and needs none.
    const Case cases[] = {
        {"a first label replaced in place, the rest kept", subChunks({intro, introNote, introAgain}),
         "Chorus", subChunks({renamed, introNote, introAgain})},
        {"a label added before a note", subChunks({introNote}), "Chorus",
         subChunks({renamed, introNote})},
        {"a label of odd length padded", {}, "Abc", subChunks({odd})},
        {"an empty label removes it", subChunks({intro, introNote}), "", subChunks({introNote})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The label "old" matches none of the sub-chunks, so the result must come from the new
        // text and not from comparing with the former label.
        CueMarker marker{1, 10, "old", c.before};
        setMarkerLabel(marker, c.label);
        EXPECT_EQ(marker.label, c.label);
        EXPECT_EQ(marker.labelChunks, c.after);
    }
}

TEST(CueMarkers, MarkersOfAFileWithoutMarkerChunksMakeNewOnes) {
    const std::vector<KeptChunk> chunks{chunk("LIST", testing::infoListBody({{"INAM", "Song"}}))};
    CueMarker marker{4, 7, "", {}};
    setMarkerLabel(marker, "Intro");
    const MarkerChunkBodies bodies = markerChunkBodies(chunks, std::vector<CueMarker>{marker});
    // With no chunk to replace, -1 comes with a filled body, which stands for a chunk to be added.
    // The info list must not be taken for a label list, or labelIndex would be 0.
    EXPECT_EQ(bodies.cueIndex, -1);
    EXPECT_EQ(bodies.labelIndex, -1);
    EXPECT_EQ(bodies.cue, cueChunkBody({{4, 7}}));
    EXPECT_EQ(bodies.labels, labelListBody({{"labl", 4, "Intro"}}));
    // Without labels no list is made.
    const MarkerChunkBodies bare = markerChunkBodies(chunks, std::vector<CueMarker>{{4, 7, "", {}}});
    EXPECT_EQ(bare.cue, cueChunkBody({{4, 7}}));
    EXPECT_TRUE(bare.labels.empty());
}

}  // namespace
}  // namespace tessarune
