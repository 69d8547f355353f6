// What info tells of a WAV file, found where the file lies: its layout, its markers and its
// attributes, without copying its samples into a document.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "formats/attribute_block.h"
#include "formats/cue_markers.h"
#include "formats/wav_header.h"

namespace tessarune {

struct FileFacts {
    WavHeader header{};
    std::int32_t dataBytes = 0;  // whole frames present, as a document would hold them
    std::int32_t frameCount = 0;
    int formatIndex = -1;
    // The file's block, or the estimate over all of its samples.
    AttributeBlock attributes = attributeTemplate;
    std::vector<CueMarker> markers;  // those past the end dropped, as on opening
};

enum class FactsOutcome {
    read,
    otherFormat,  // the own reader refuses it for its format: decode it as Open does
    refused,      // the reason was shown
};

// Reads the facts of the WAV file open as file, with the messages readWavFile shows for it
// (a truncated file is read with its warning). The samples are mapped, or read in 1 MiB
// pieces where the file cannot be mapped, and scanned only when the file stores no
// attribute block.
FactsOutcome readFileFacts(std::FILE* file, FileFacts& facts);

}  // namespace tessarune
