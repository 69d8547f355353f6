/*
 * Composes texts in one shared buffer and cuts those that are too long on a UTF-8 character
 * boundary. The view formatText returns points into that buffer, so the next call overwrites it.
 * nameRoom is asked beforehand, so that a long name is shortened and not the sentence after it.
 */
#include "document/text_buffer.h"

#include <cstdarg>
#include <algorithm>
#include <cstdio>

namespace tessarune {

std::array<char, textBufferSize> textBuffer{};

bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

namespace {

// Bytes of the character that this lead byte begins; 1 for anything else.
std::size_t sequenceLength(char lead) {
    const auto byte = static_cast<unsigned char>(lead);
    if ((byte & 0xE0) == 0xC0) {
        return 2;
    }
    if ((byte & 0xF0) == 0xE0) {
        return 3;
    }
    if ((byte & 0xF8) == 0xF0) {
        return 4;
    }
    return 1;
}

// Drops a character left incomplete at the end of a cut text.
std::size_t withoutIncompleteTail(std::string_view text) {
    std::size_t lead = text.size();
    while (lead > 0 && text.size() - lead < 4 && isContinuationByte(text[lead - 1])) {
        --lead;
    }
    if (lead == 0) {
        return text.size();
    }
    --lead;
    // If 259 bytes end in the first two of a three-byte character, lead is 257; 257 + 3 passes
    // 259, so 257 bytes are kept.
    return lead + sequenceLength(text[lead]) > text.size() ? lead : text.size();
}

}  // namespace

std::size_t utf8PrefixLength(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text.size();
    }
    std::size_t length = maxBytes;
    // Back off over the continuation bytes of the character that would be split.
    while (length > 0 && isContinuationByte(text[length])) {
        --length;
    }
    return length;
}

int nameRoom(std::string_view name, std::size_t fixedBytes) {
    // Compares before subtracting, as the unsigned difference would wrap for a large fixedBytes.
    // With 100 fixed bytes, 159 are left beside the terminator.
    const std::size_t room = fixedBytes < textBufferSize - 1 ? textBufferSize - 1 - fixedBytes : 0;
    return static_cast<int>(utf8PrefixLength(name, room));
}

std::string_view formatText(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    const int wanted = std::vsnprintf(textBuffer.data(), textBuffer.size(), format, arguments);
    va_end(arguments);
    if (wanted < 0) {
        textBuffer[0] = '\0';
        return {};
    }
    const std::string_view written(textBuffer.data(),
                                   std::min<std::size_t>(static_cast<std::size_t>(wanted),
                                                         textBuffer.size() - 1));
    // vsnprintf returns the length the whole text needs, without its terminator, so 259 still fits
    // and 260 is already cut.
    if (static_cast<std::size_t>(wanted) < textBuffer.size()) {
        return written;
    }
    const std::size_t length = withoutIncompleteTail(written);
    textBuffer[length] = '\0';
    return {textBuffer.data(), length};
}

}  // namespace tessarune
