// Finds the parts of a WAV file: its format, where its sample data lies and how much of it
// the file holds, the program's "ATTR" chunk after the data, and the other chunks to keep.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include "formats/attribute_block.h"
#include "formats/kept_chunks.h"
#include "formats/wav_header.h"

namespace tessarune {

// What the reader made of a file: ok, truncated, or the check that refused it.
enum class WavLayoutStatus {
    ok,
    truncated,           // the data chunk runs past the end of the file; what exists is described
    noRiff,              // the file does not begin with a whole RIFF header
    noWave,              // a RIFF file of another kind
    formatTooShort,      // a format chunk of fewer than 16 bytes
    extensibleTooShort,  // the extensible tag in a format chunk of fewer than 40 bytes
    chunkPastFile,       // a chunk before the data claims more bytes than the file holds
    notPcm,              // compressed or floating-point samples
    zeroChannels,
    zeroBitsPerSample,
    zeroSampleRate,
    blockAlignDisagrees,  // blockAlign is not channels times the bytes of one sample
    byteRateTooLarge,     // sampleRate times blockAlign beyond 2^31 - 1
    unsupportedLayout,    // PCM, but not 8 or 16 bits with one or two channels
    dataBeforeFormat,
    noFormatChunk,  // the chunks end without one
    noDataChunk,    // the chunks end after the format chunk without one
    dataTooLarge,   // more sample bytes than a document can hold
    readError,      // the file could not be read
};

struct WavLayout {
    // As the program holds it: formatTag 1, byteRate recomputed, dataId "data" and
    // dataSize the whole frames present.
    WavHeader header{};
    std::int64_t dataOffset = 0;  // file position of the first sample byte
    std::int32_t dataBytes = 0;   // whole frames present
    std::optional<AttributeBlock> attributes;
    KeptChunks kept;  // of a file whose data is cut short, those before it
};

// Reads the layout from an open file; the file position afterwards is unspecified.
WavLayoutStatus readWavLayout(std::FILE* file, WavLayout& layout);

}  // namespace tessarune
