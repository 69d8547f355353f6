#include "formats/wav_writer.h"

#include <array>
#include <limits>
#include <new>
#include <optional>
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

// Counts each chunk as its 8 bytes of id and size, its body and a pad byte when the body is odd: a
// 5-byte body takes 8 + 5 + 1 = 14. This must agree with what writePieces() puts out, or the RIFF
// size would be wrong.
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
    // Markers of a file that had no such chunk: before the data, where the ATTR chunk that
    // follows the data does not move.
    if (rebuilt.cueIndex < 0 && !rebuilt.cue.empty()) {
        pieces.before.push_back({fourCC("cue "), rebuilt.cue});
    }
    if (rebuilt.labelIndex < 0 && !rebuilt.labels.empty()) {
        pieces.before.push_back({fourCC("LIST"), rebuilt.labels});
    }
    return pieces;
}

bool writePieces(ReplacementFile& file, const std::vector<Piece>& pieces) {
    constexpr std::array<std::uint8_t, 1> pad{0};
    for (const Piece& piece : pieces) {
        std::array<std::uint8_t, 8> chunkHeader{};
        storeFourCC(&chunkHeader[0], piece.id);
        // The size field holds the unpadded length, though a pad byte follows an odd body.
        storeU32(&chunkHeader[4], static_cast<std::uint32_t>(piece.body.size()));
        if (!file.write(chunkHeader) || !file.write(piece.body) ||
            ((piece.body.size() & 1) != 0 && !file.write(pad))) {
            return false;
        }
    }
    return true;
}

// Odd-sized data is padded only when a chunk follows inside the RIFF form; without one,
// the file stays as this program has always written it.
bool padsData(const Pieces& pieces, std::uint64_t dataBytes) {
    return !pieces.after.empty() && (dataBytes & 1) != 0;
}

// Leaves out the first 8 bytes, the RIFF id and this size itself: 100 data bytes and no chunks
// give 28 + 8 + 100 = 136 in a file of 144.
std::uint64_t riffSizeOf(const Pieces& pieces, std::uint64_t dataBytes) {
    return headerBeforeData - 8 + bytesOf(pieces.before) + 8 + dataBytes +
           (padsData(pieces, dataBytes) ? 1 : 0) + bytesOf(pieces.after);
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

}  // namespace

struct WavStreamWriter::State {
    ReplacementFile file;
    MarkerChunkBodies rebuilt;
    Pieces pieces;
    std::optional<AttributeBlock> attributes;
    std::uint64_t dataBytes = 0;
    std::uint64_t written = 0;
    bool failed = false;
};

// Defined here because unique_ptr can delete State only where the type is complete.
WavStreamWriter::WavStreamWriter() = default;
WavStreamWriter::~WavStreamWriter() = default;

// The caller keeps the bytes behind chunks alive until finish(): the pieces are views, and those
// after the data are read only then.
bool WavStreamWriter::open(const char* path, const WavHeader& header, std::uint64_t dataBytes,
                           const AttributeBlock* attributes, std::span<const KeptChunk> chunks,
                           std::span<const CueMarker> markers) {
    try {
        state_ = std::make_unique<State>();
        // The pieces point into the rebuilt bodies, which live as long as the writing.
        state_->rebuilt = markerChunkBodies(chunks, markers);
        state_->pieces = piecesOf(chunks, state_->rebuilt);
    } catch (const std::bad_alloc&) {
        state_.reset();
        return false;
    }
    State& state = *state_;
    if (attributes != nullptr) {
        state.attributes = *attributes;
    }
    state.dataBytes = dataBytes;
    const std::uint64_t riffSize = riffSizeOf(state.pieces, state.dataBytes);
    if (riffSize > std::numeric_limits<std::uint32_t>::max()) {
        state.failed = true;
        return false;
    }
    WavHeader written = header;
    written.riffSize = static_cast<std::uint32_t>(riffSize);
    written.dataSize = static_cast<std::uint32_t>(dataBytes);  // the size that is written
    std::array<std::uint8_t, wavHeaderBytes> headerBytes{};
    encodeWavHeader(written, headerBytes);
    const std::span<const std::uint8_t> headerSpan(headerBytes);
    // The header is split at byte 36 so that the chunks before the data land ahead of the data
    // chunk's id and size.
    state.failed = !state.file.open(path) || !state.file.write(headerSpan.first(headerBeforeData)) ||
                   !writePieces(state.file, state.pieces.before) ||
                   !state.file.write(headerSpan.subspan(headerBeforeData));
    return !state.failed;
}

bool WavStreamWriter::write(std::span<const std::uint8_t> samples) {
    if (!state_ || state_->failed) {
        return false;
    }
    State& state = *state_;
    state.written += samples.size();
    // Going past the promised size fails before these bytes are written, and the failure sticks.
    state.failed = state.written > state.dataBytes || !state.file.write(samples);
    return !state.failed;
}

bool WavStreamWriter::finish() {
    if (!state_ || state_->failed || state_->written != state_->dataBytes) {
        state_.reset();
        return false;
    }
    State& state = *state_;
    constexpr std::array<std::uint8_t, 1> pad{0};
    // Each step runs only if the ones before it succeeded, so commit() is reached only with the
    // whole file written.
    const bool done = (!padsData(state.pieces, state.dataBytes) || state.file.write(pad)) &&
                      writePieces(state.file, state.pieces.after) &&
                      (!state.attributes || writeAttributes(state.file, *state.attributes)) &&
                      state.file.commit();
    // Dropping the state on either path makes later write() and finish() calls return false until
    // open() runs again.
    state_.reset();
    return done;
}

bool writeWav(const char* path, const WavHeader& header, std::span<const std::uint8_t> samples,
              const AttributeBlock* attributes, std::span<const KeptChunk> chunks,
              std::span<const CueMarker> markers) {
    WavStreamWriter writer;
    return writer.open(path, header, samples.size(), attributes, chunks, markers) &&
           writer.write(samples) &&
           writer.finish();
}

}  // namespace tessarune
