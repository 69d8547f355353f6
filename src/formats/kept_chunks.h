// The chunks of a WAV file that the editor does not read but writes back as they were: tags,
// markers, and chunks of other programs.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/little_endian.h"

namespace tessarune {

// Past these bounds a file's further chunks are dropped, so that a damaged or hostile file
// cannot make a document hold an unbounded list.
inline constexpr std::size_t maxKeptChunks = 64;
inline constexpr std::int64_t maxKeptChunkBytes = 16 * 1024 * 1024;

struct KeptChunk {
    FourCC id{};
    bool afterData = false;          // stood after the data chunk
    std::vector<std::uint8_t> body;  // as in the file, without header and pad byte

    bool operator==(const KeptChunk&) const = default;
};

struct KeptChunks {
    std::vector<KeptChunk> chunks;  // in file order
    std::int64_t bodyBytes = 0;
    bool dropped = false;  // some were beyond the bounds or the memory
};

// "fmt ", "data", "fact" and "ATTR" are what the program itself writes, or describe samples
// that an edit would make wrong.
bool isKeptChunkId(const FourCC& id);

// Whether a chunk of that size still fits the bounds.
bool fitsKeptChunks(const KeptChunks& kept, std::uint32_t size);

// The LIST chunk of "adtl" labels, whose sub-chunks name cue points.
bool isLabelList(const KeptChunk& chunk);
bool isCueChunk(const KeptChunk& chunk);

}  // namespace tessarune
