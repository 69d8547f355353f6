// Finds the parts of a WAV file: its format, where its sample data lies and how much of it
// the file holds, and the program's "ATTR" chunk right after the data.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include "formats/attribute_block.h"
#include "formats/wav_header.h"

namespace tessarune {

enum class WavLayoutStatus {
    ok,
    truncated,    // the data chunk runs past the end of the file; what exists is described
    notValid,     // not RIFF/WAVE, a chunk missing, or sizes that disagree
    unsupported,  // not PCM with 8 or 16 bits and one or two channels
    readError,    // the file could not be read
};

struct WavLayout {
    // As the program holds it: formatTag 1, byteRate recomputed, dataId "data" and
    // dataSize the whole frames present.
    WavHeader header{};
    std::int64_t dataOffset = 0;  // file position of the first sample byte
    std::int32_t dataBytes = 0;   // whole frames present
    std::optional<AttributeBlock> attributes;
};

// Reads the layout from an open file; the file position afterwards is unspecified.
WavLayoutStatus readWavLayout(std::FILE* file, WavLayout& layout);

}  // namespace tessarune
