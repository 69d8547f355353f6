// Writes a WAV file in the canonical layout: the 44-byte header with the kept chunks around
// its data chunk, the samples and, when given, the "ATTR" chunk.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "formats/attribute_block.h"
#include "formats/cue_markers.h"
#include "formats/kept_chunks.h"
#include "formats/wav_header.h"

namespace tessarune {

// Replaces the file at path only when every byte was written; true on success. The header
// is written as given except its riffSize, which counts every chunk up to the last kept one.
// The kept chunks go where they stood, before or after the data; the markers are written in
// place of the first "cue " and LIST/adtl chunks among them.
[[nodiscard]] bool writeWav(const char* path, const WavHeader& header,
                            std::span<const std::uint8_t> samples, const AttributeBlock* attributes,
                            std::span<const KeptChunk> chunks = {},
                            std::span<const CueMarker> markers = {});

// The same file written as its samples arrive: open() with the number of sample bytes that
// will follow, write() them in any pieces, finish() to put the file in place. Nothing replaces
// the target unless finish() succeeds with exactly that many bytes written.
class WavStreamWriter {
public:
    WavStreamWriter();
    ~WavStreamWriter();
    WavStreamWriter(const WavStreamWriter&) = delete;
    WavStreamWriter& operator=(const WavStreamWriter&) = delete;

    [[nodiscard]] bool open(const char* path, const WavHeader& header, std::uint64_t dataBytes,
                            const AttributeBlock* attributes, std::span<const KeptChunk> chunks,
                            std::span<const CueMarker> markers);
    [[nodiscard]] bool write(std::span<const std::uint8_t> samples);
    [[nodiscard]] bool finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tessarune
