/*
 * Checks the state of the document table after a reset, the search for a file name inside a path,
 * and the memory block that holds samples. The table and the allocation limit belong to the whole
 * program, so tests that use them begin with resetProgramState. The path tests work on their
 * arguments alone and need no reset.
 */
#include "document/document_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "program/program_state.h"

namespace tessarune {
namespace {

// The current pointers aim at slot 0 even with a count of 0, so code that reads through them needs
// no check for null.
TEST(DocumentTable, WithNoDocumentOpenSlotZeroHoldsTheTemplates) {
    resetProgramState();
    EXPECT_EQ(documentTable.documentCount, 0);
    EXPECT_EQ(documentTable.currentDocument, &documentTable.documents[0]);
    EXPECT_EQ(documentTable.currentHeader, &documentTable.headers[0]);
    const AudioDocument& document = *documentTable.currentDocument;
    EXPECT_FALSE(document.samples.hasBuffer());
    EXPECT_EQ(document.samples.capacity(), 0);
    EXPECT_EQ(document.dataBytes, 0);
    EXPECT_STREQ(document.path.data(), "");
    EXPECT_EQ(document.formatIndex, 11);
    EXPECT_EQ(document.blockAlign, 4);
    EXPECT_EQ(document.magnification, 1.0f);
    EXPECT_EQ(document.dataOffset, 44);
    EXPECT_EQ(std::int32_t{document.attributes.baseline}, 32768);
    EXPECT_EQ(documentTable.currentHeader->sampleRate, 44100u);
}

// Documents and headers lie in parallel arrays under one index; if one pointer stayed behind,
// samples would be read with another document's header.
TEST(DocumentTable, SelectDocumentMovesBothCurrentPointers) {
    resetProgramState();
    selectDocument(7);
    EXPECT_EQ(documentTable.currentIndex, 7);
    EXPECT_EQ(documentTable.currentDocument, &documentTable.documents[7]);
    EXPECT_EQ(documentTable.currentHeader, &documentTable.headers[7]);
}

// A path that ends in a slash has an empty name, while an empty or null path has none and gives
// null, so callers must tell the two apart.
TEST(FileNameOfPath, TakesWhatFollowsTheLastSlash) {
    struct Case {
        const char* path;
        const char* name;  // null: no name
    };
    const Case cases[] = {
        {"/home/ana/Sounds/a.wav", "a.wav"},
        {"Sounds/b.wav", "b.wav"},
        {"x.wav", "x.wav"},
        {"Untitled3", "Untitled3"},
        {"/a.wav", "/a.wav"},  // a separator in the first character is not one
        {"C:\\Sounds\\a.wav", "C:\\Sounds\\a.wav"},  // backslash and colon are ordinary
        {"D:x.wav", "D:x.wav"},
        {"folder/", ""},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const char* name = fileNameOfPath(c.path);
        if (c.name == nullptr) {
            EXPECT_EQ(name, nullptr);
        } else {
            ASSERT_NE(name, nullptr);
            EXPECT_STREQ(name, c.name);
        }
    }
    EXPECT_EQ(fileNameOfPath(nullptr), nullptr);
}

// The search for the terminator is bounded. A terminator at index maxPathBytes is still found, one
// eight bytes further on is not.
TEST(FileNameOfPath, APathWithoutTerminatorInItsBufferHasNoName) {
    std::string unterminated(maxPathBytes + 8, 'a');
    EXPECT_EQ(fileNameOfPath(unterminated.c_str()), nullptr);
    // The slash at index 10 puts the name at index 11; the result points into the path given and
    // is no copy.
    std::string longest(maxPathBytes, 'a');
    longest[10] = '/';
    EXPECT_EQ(fileNameOfPath(longest.c_str()), longest.c_str() + 11);
}

TEST(SampleBlock, GrowingKeepsTheBytesAndAFailureChangesNothing) {
    resetProgramState();
    SampleBlock block;
    ASSERT_TRUE(block.allocate(4));
    std::memcpy(block.data(), "wave", 4);
    ASSERT_TRUE(block.grow(1 << 20));
    EXPECT_EQ(block.capacity(), 1 << 20);
    EXPECT_EQ(std::memcmp(block.data(), "wave", 4), 0);

    // The block holds 1 MiB, under the limit of 2 MiB, and both requests for 4 MiB fail. The
    // pointer must stay the same too, since a caller may go on using the old samples.
    setSampleAllocationLimit(2 << 20);
    const std::uint8_t* before = block.data();
    EXPECT_FALSE(block.grow(4 << 20));
    EXPECT_FALSE(block.allocate(4 << 20));
    EXPECT_EQ(block.data(), before);
    EXPECT_EQ(block.capacity(), 1 << 20);
    // The limit outlives the block, so the state is reset before another test runs.
    resetProgramState();
}

}  // namespace
}  // namespace tessarune
