// The sub-chunks of a LIST chunk, as the labels of markers and the tags of a file hold them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/little_endian.h"

namespace tessarune {

struct ListSubChunk {
    FourCC id;
    std::span<const std::uint8_t> content;  // after the header, without the pad byte
    std::span<const std::uint8_t> whole;    // header, content and the pad byte when present
};

// Visits each whole sub-chunk after the list's four-byte type and returns the bytes after the
// last, which are empty unless the list is damaged.
template <typename Visit>
std::span<const std::uint8_t> forEachSubChunk(std::span<const std::uint8_t> body, Visit visit) {
    std::size_t offset = 4;
    while (body.size() - offset >= 8) {
        const std::uint32_t size = loadU32(&body[offset + 4]);
        if (size > body.size() - offset - 8) {
            break;
        }
        // The last pad byte of a list is sometimes missing.
        const std::size_t end = std::min(body.size(), offset + 8 + size + (size & 1));
        visit(ListSubChunk{loadFourCC(&body[offset]), body.subspan(offset + 8, size),
                           body.subspan(offset, end - offset)});
        offset = end;
    }
    return body.subspan(offset);
}

// With its pad byte, even where the file left it out.
inline void appendSubChunk(std::vector<std::uint8_t>& out, const ListSubChunk& sub) {
    out.insert(out.end(), sub.whole.begin(), sub.whole.end());
    if (sub.whole.size() % 2 == 1) {
        out.push_back(0);
    }
}

}  // namespace tessarune
