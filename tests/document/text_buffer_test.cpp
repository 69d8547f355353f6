/*
 * Checks that formatted text and file names are shortened to the room in the text buffer, 259
 * bytes and a terminator, without splitting a UTF-8 character.
 */
#include "document/text_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarune {
namespace {

TEST(TextBuffer, TextsThatDoNotFitAreCutOnACharacterBoundary) {
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"fits", "short", "short"},
        {"exactly full", std::string(259, 'a'), std::string(259, 'a')},
        {"one too many", std::string(260, 'a'), std::string(259, 'a')},
        {"a character across the end is dropped whole", std::string(258, 'a') + euro,
         std::string(258, 'a')},
        {"a character ending on the last byte stays", std::string(256, 'a') + euro + "b",
         std::string(256, 'a') + euro},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string_view result = formatText("%s", c.text.c_str());
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(textBuffer[result.size()], '\0');
    }
}

// The second argument is the length of the fixed text: 259 - 12 = 247 bytes are left for the name.
// Fixed text longer than the buffer leaves 0, not a negative room.
TEST(TextBuffer, NameRoomLeavesTheFixedTextWhole) {
    const std::string euro = "\xE2\x82\xAC";
    EXPECT_EQ(nameRoom("short.wav", 12), 9);
    EXPECT_EQ(nameRoom(std::string(300, 'n'), 12), 247);
    EXPECT_EQ(nameRoom(std::string(246, 'n') + euro, 12), 246);
    EXPECT_EQ(nameRoom("name", 400), 0);
}

}  // namespace
}  // namespace tessarune
