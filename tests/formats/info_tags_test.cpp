/*
 * Checks how text tags are read from the INFO list among a sound file's kept chunks, and how an
 * edited set is written back. readInfoTags gives the tags and whether the list is damaged;
 * chunksWithTags takes the chunks and the complete set wanted, and returns new chunks, or nothing
 * when there is no change or the edit is refused. Several tests feed the output of one into the
 * other. The last test covers the single-text form of a tag set.
 */
#include "formats/info_tags.h"

#include <gtest/gtest.h>

#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::infoListBody;

// The flag says on which side of the sample data the chunk lies; unless told otherwise, it comes
// before.
KeptChunk chunk(const char (&id)[5], const Bytes& body, bool afterData = false) {
    return {fourCC(id), afterData, body};
}

// Tags not named stay empty, and an empty text means the tag is absent.
InfoTags tagsOf(std::initializer_list<std::pair<std::size_t, std::string>> set) {
    InfoTags tags;
    for (const auto& [index, text] : set) {
        tags[index] = text;
    }
    return tags;
}

// Positions in InfoTags; the tests pair them with INAM, IART, IGNR and ICMT.
constexpr std::size_t title = 0;
constexpr std::size_t artist = 1;
constexpr std::size_t genre = 4;
constexpr std::size_t comment = 5;

// A list with a tag the editor does not show between two it does, among other chunks.
std::vector<KeptChunk> taggedFile() {
    // The list must stay at index 1, because the editing test replaces the body there to form its
    // expectation.
    return {chunk("bext", Bytes{1, 2, 3}),
            chunk("LIST", infoListBody({{"INAM", "Song"}, {"ISFT", "Rec 1.0"}, {"IART", "Band"}})),
            chunk("cue ", Bytes(28, 7)), chunk("junk", Bytes{9}, true)};
}

TEST(InfoTags, ReadsTheSixTagsUpToTheirNul) {
    std::vector<KeptChunk> chunks = taggedFile();
    // A second INFO list is ignored: its genre must not appear in the tags read, though the first
    // list has none.
    chunks.push_back(chunk("LIST", infoListBody({{"IGNR", "second list"}})));
    const ReadInfoTags read = readInfoTags(chunks);
    EXPECT_FALSE(read.damaged);
    EXPECT_EQ(read.tags, tagsOf({{title, "Song"}, {artist, "Band"}}));
    EXPECT_EQ(readInfoTags({}).tags, InfoTags{});
}

TEST(InfoTags, EditsChangeOnlyTheirSubChunksAndTheOtherChunksStay) {
    struct Case {
        const char* name;
        // The whole set wanted, not a list of changes: a tag left out here is removed from the
        // file.
        InfoTags tags;
        Bytes list;  // empty: the list goes
    };
    // A changed tag keeps its place and new ones are appended in tag order, genre (4) before
    // comment (5). ISFT is outside the set, so no edit moves or removes it.
    const Case cases[] = {
        {"one changed in place", tagsOf({{title, "Other song"}, {artist, "Band"}}),
         infoListBody({{"INAM", "Other song"}, {"ISFT", "Rec 1.0"}, {"IART", "Band"}})},
        {"new ones at the end, odd sizes padded",
         tagsOf({{title, "Song"}, {artist, "Band"}, {genre, "Rock"}, {comment, "ab"}}),
         infoListBody({{"INAM", "Song"}, {"ISFT", "Rec 1.0"}, {"IART", "Band"}, {"IGNR", "Rock"},
                       {"ICMT", "ab"}})},
        {"an empty one removed", tagsOf({{artist, "Band"}}),
         infoListBody({{"ISFT", "Rec 1.0"}, {"IART", "Band"}})},
        {"all removed, the other tag stays", InfoTags{}, infoListBody({{"ISFT", "Rec 1.0"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the list's body is replaced, so the comparison also covers the order, the side of
        // the data and the bytes of the other chunks.
        std::vector<KeptChunk> expected = taggedFile();
        expected[1].body = c.list;
        const auto after = chunksWithTags(taggedFile(), c.tags);
        ASSERT_TRUE(after);
        EXPECT_EQ(*after, expected);
        EXPECT_EQ(readInfoTags(*after).tags, c.tags);
    }
}

TEST(InfoTags, AListLeftWithNothingGoesAndAFileWithoutOneGetsOneBeforeTheData) {
    const std::vector<KeptChunk> onlyTags{chunk("LIST", infoListBody({{"INAM", "Song"}})),
                                          chunk("junk", Bytes{9}, true)};
    // With its only tag gone the list would be empty, so the chunk itself is dropped instead of
    // being kept without content.
    const auto emptied = chunksWithTags(onlyTags, InfoTags{});
    ASSERT_TRUE(emptied);
    EXPECT_EQ(*emptied, std::vector<KeptChunk>{onlyTags[1]});

    // The new list goes ahead of the junk chunk, which is marked as following the data.
    const auto added = chunksWithTags(*emptied, tagsOf({{genre, "Jazz"}}));
    ASSERT_TRUE(added);
    const std::vector<KeptChunk> expected{chunk("LIST", infoListBody({{"IGNR", "Jazz"}})),
                                          onlyTags[1]};
    EXPECT_EQ(*added, expected);
}

// The first copy takes the new text and the second is deleted; otherwise the list would hold both
// "three" and "two" as titles. The unchanged comment between them stays.
TEST(InfoTags, AChangedTagDropsItsLaterCopies) {
    const std::vector<KeptChunk> chunks{
        chunk("LIST", infoListBody({{"INAM", "one"}, {"ICMT", "c"}, {"INAM", "two"}}))};
    const auto after = chunksWithTags(chunks, tagsOf({{title, "three"}, {comment, "c"}}));
    ASSERT_TRUE(after);
    EXPECT_EQ((*after)[0].body, infoListBody({{"INAM", "three"}, {"ICMT", "c"}}));
}

TEST(InfoTags, NothingIsRewrittenWithoutAChangeOrOfADamagedList) {
    // The set equals what the file already holds, so there is nothing to write and the result is
    // empty.
    EXPECT_FALSE(chunksWithTags(taggedFile(), tagsOf({{title, "Song"}, {artist, "Band"}})));

    Bytes cut = infoListBody({{"INAM", "Song"}, {"IART", "Band"}});
    cut.resize(cut.size() - 3);  // the last sub-chunk's size passes the list's end
    // Two bytes remain after the last sub-chunk, too few for the 8 bytes of a name and a size.
    Bytes leftOver = infoListBody({{"INAM", "Song"}});
    leftOver.insert(leftOver.end(), {'I', 'A'});
    for (const Bytes& body : {cut, leftOver}) {
        const std::vector<KeptChunk> chunks{chunk("LIST", body)};
        const ReadInfoTags read = readInfoTags(chunks);
        EXPECT_TRUE(read.damaged);
        // Sub-chunks ahead of the damage are still read, so the title can be shown although the
        // list will not be rewritten.
        EXPECT_EQ(read.tags[title], "Song");
        EXPECT_FALSE(chunksWithTags(chunks, tagsOf({{title, "New"}})));
    }
}

TEST(InfoTags, TooLongATextOrANulIsRefused) {
    // The limit is inclusive: exactly maxInfoTagBytes is accepted, one more is not.
    EXPECT_FALSE(chunksWithTags({}, tagsOf({{comment, std::string(maxInfoTagBytes + 1, 'x')}})));
    EXPECT_TRUE(chunksWithTags({}, tagsOf({{comment, std::string(maxInfoTagBytes, 'x')}})));
    // The explicit length of 3 keeps the NUL inside the string. Stored texts end at their NUL, so
    // this one would come back as "a".
    EXPECT_FALSE(chunksWithTags({}, tagsOf({{title, std::string("a\0b", 3)}})));
}

TEST(InfoTags, TheTagsTravelAsOneTextAndBack) {
    // A colon, a text made of digits and a line break would each upset a format that looked for
    // separators inside the texts.
    const InfoTags tags = tagsOf({{title, "a:b"}, {genre, "12"}, {comment, "line\nnext"}});
    EXPECT_EQ(splitInfoTags(joinInfoTags(tags)), tags);
    EXPECT_EQ(splitInfoTags(joinInfoTags(InfoTags{})), InfoTags{});
    // Each tag is a length, a colon and that many bytes, six in a row. These strings have too few
    // tags, too many, a length that is no number, or bytes left over. In "9:abc0:0:0:0:0:" the
    // first text swallows "abc0:0:0:", which leaves two more tags instead of five.
    for (const char* bad : {"", "0:0:0:0:0:", "0:0:0:0:0:0:0:", "9:abc0:0:0:0:0:", "x:0:0:0:0:0:",
                            "0:0:0:0:0:0:extra"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(splitInfoTags(bad));
    }
}

}  // namespace
}  // namespace tessarune
