// The one buffer in which the program composes its texts: menu labels, the title, questions.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace tessarune {

inline constexpr std::size_t textBufferSize = 260;
extern std::array<char, textBufferSize> textBuffer;

// printf-style formatting into textBuffer. A text that does not fit is cut, never in the
// middle of a UTF-8 character.
[[gnu::format(printf, 1, 2)]] std::string_view formatText(const char* format, ...);

// How much of a name fits in textBuffer beside fixedBytes of other text: a precision for
// "%.*s", so that a long name is shortened and the sentence around it stays whole.
int nameRoom(std::string_view name, std::size_t fixedBytes);

// A byte inside a UTF-8 character, after its first.
bool isContinuationByte(char byte);

// The length of text's longest prefix of at most maxBytes that ends on a character boundary.
std::size_t utf8PrefixLength(std::string_view text, std::size_t maxBytes);

}  // namespace tessarune
