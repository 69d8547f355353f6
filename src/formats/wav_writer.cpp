#include "formats/wav_writer.h"

#include <array>
#include <limits>
#include <new>
#include <vector>

#include "platform/replacement_file.h"

namespace tessarune {

namespace {

// The header's bytes up to the data chunk's id, which the chunks before the data follow.
constexpr std::size_t headerBeforeData = 36;

struct Piece {
    FourCC id;
    std::span<const std::uint8_t> body;
};

struct Pieces {
    std::vector<Piece> before;
    std::vector<Piece> after;
};

std::uint64_t bytesOf(const std::vector<Piece>& pieces) {
    std::uint64_t bytes = 0;
    for (const Piece& piece : pieces) {
        bytes += 8 + piece.body.size() + (piece.body.size() & 1);
    }
    return bytes;
}

// The chunks to write, with the rebuilt marker chunks in place of the old; a chunk left
// with nothing in it goes. Throws std::bad_alloc.
Pieces piecesOf(std::span<const KeptChunk> chunks, const MarkerChunkBodies& rebuilt) {
    Pieces pieces;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const auto index = static_cast<std::ptrdiff_t>(i);
        std::span<const std::uint8_t> body = chunks[i].body;
        if (index == rebuilt.cueIndex || index == rebuilt.labelIndex) {
            body = index == rebuilt.cueIndex ? rebuilt.cue : rebuilt.labels;
            if (body.empty()) {
                continue;
            }
        }
        (chunks[i].afterData ? pieces.after : pieces.before).push_back({chunks[i].id, body});
    }
    return pieces;
}

bool writePieces(ReplacementFile& file, const std::vector<Piece>& pieces) {
    constexpr std::array<std::uint8_t, 1> pad{0};
    for (const Piece& piece : pieces) {
        std::array<std::uint8_t, 8> chunkHeader{};
        storeFourCC(&chunkHeader[0], piece.id);
        storeU32(&chunkHeader[4], static_cast<std::uint32_t>(piece.body.size()));
        if (!file.write(chunkHeader) || !file.write(piece.body) ||
            ((piece.body.size() & 1) != 0 && !file.write(pad))) {
            return false;
        }
    }
    return true;
}

bool writeAttributes(ReplacementFile& file, const AttributeBlock& attributes) {
    // The riffSize does not count this chunk: files written so far look exactly like this,
    // and readers of the data alone stop before it.
    std::array<std::uint8_t, 8 + attributeBlockBytes> chunk{};
    storeFourCC(&chunk[0], fourCC("ATTR"));
    storeU32(&chunk[4], attributeBlockBytes);
    encodeAttributeBlock(attributes, std::span<std::uint8_t, attributeBlockBytes>(
                                         chunk.data() + 8, attributeBlockBytes));
    return file.write(chunk);
}

bool writeFile(const char* path, WavHeader header, std::span<const std::uint8_t> samples,
               const AttributeBlock* attributes, const Pieces& pieces) {
    // Odd-sized data is padded only when a chunk follows inside the RIFF form; without one,
    // the file stays as this program has always written it.
    const bool padData = !pieces.after.empty() && (samples.size() & 1) != 0;
    const std::uint64_t riffSize = headerBeforeData - 8 + bytesOf(pieces.before) + 8 +
                                   samples.size() + (padData ? 1 : 0) + bytesOf(pieces.after);
    if (riffSize > std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    header.riffSize = static_cast<std::uint32_t>(riffSize);
    std::array<std::uint8_t, wavHeaderBytes> headerBytes{};
    encodeWavHeader(header, headerBytes);
    const std::span<const std::uint8_t> headerSpan(headerBytes);

    constexpr std::array<std::uint8_t, 1> pad{0};
    ReplacementFile file;
    if (!file.open(path) || !file.write(headerSpan.first(headerBeforeData)) ||
        !writePieces(file, pieces.before) || !file.write(headerSpan.subspan(headerBeforeData)) ||
        !file.write(samples) || (padData && !file.write(pad)) || !writePieces(file, pieces.after)) {
        return false;
    }
    if (attributes != nullptr && !writeAttributes(file, *attributes)) {
        return false;
    }
    return file.commit();
}

}  // namespace

bool writeWav(const char* path, const WavHeader& header, std::span<const std::uint8_t> samples,
              const AttributeBlock* attributes, std::span<const KeptChunk> chunks,
              std::span<const CueMarker> markers) {
    MarkerChunkBodies rebuilt;
    Pieces pieces;
    try {
        rebuilt = markerChunkBodies(chunks, markers);
        pieces = piecesOf(chunks, rebuilt);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return writeFile(path, header, samples, attributes, pieces);
}

}  // namespace tessarune
