// What libsndfile is shown of a file it decodes. A WAV file of the RIFF family (RIFF, RIFX,
// RF64, BW64) is rebuilt from the chunks that describe its samples, followed by the samples
// as they lie in the file, so that the library never walks the file's other chunks: some
// lists and cues make it loop without end. Any other file is shown whole.
//
// The view also tells whether the file holds less of its samples than its header declares:
// libsndfile quietly shortens such a stream to what is there, as the own reader does, but
// says nothing of it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace tessarune {

struct DecodingView {
    std::vector<std::uint8_t> head;  // shown first; empty for a file shown whole
    std::int64_t windowStart = 0;    // file position of the bytes shown after the head
    std::int64_t windowBytes = 0;
    // The header of a RIFF-family, W64 or AIFF file declares more sample bytes than follow.
    bool cutShort = false;

    std::int64_t size() const { return static_cast<std::int64_t>(head.size()) + windowBytes; }
};

// Nothing for a file that cannot be read, and for a RIFF-family file without a whole format
// chunk before its data chunk, which no decoder could take.
std::optional<DecodingView> decodingViewOf(std::FILE* file);

}  // namespace tessarune
