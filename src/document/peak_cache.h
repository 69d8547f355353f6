// The smallest and largest sample of every run of peakBlockFrames frames of a document, per
// channel, so that a view of a long sound reads a few values per column instead of every
// frame. The record lives in the document; the view fills it (view/peak_scan), and the edits
// say which frames they changed, so that only those are scanned again.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace tessarune {

struct AudioDocument;

inline constexpr std::int64_t peakBlockFrames = 256;
// Blocks summed up once more, so that a column of an hour at Fit reads a few values, not
// a thousand.
inline constexpr std::int64_t peakBlocksPerGroup = 64;
// A stale range that runs to the end: the frames after an edit that changed the length by
// part of a block fell into other blocks.
inline constexpr std::int64_t staleToTheEnd = std::numeric_limits<std::int64_t>::max();

struct PeakCache {
    // Signed channel values, block by block, the channels of a block side by side.
    std::vector<std::int16_t> lows;
    std::vector<std::int16_t> highs;
    // The same for every run of peakBlocksPerGroup blocks, the last one maybe short.
    std::vector<std::int16_t> groupLows;
    std::vector<std::int16_t> groupHighs;
    std::int64_t frames = 0;     // frames described
    std::uint64_t revision = 0;  // the document's revision described, but for the stale frames
    // Frames whose blocks must be scanned again; none when staleFrom == staleEnd.
    std::int64_t staleFrom = 0;
    std::int64_t staleEnd = 0;
    std::uint16_t channels = 0;
    std::uint16_t bitsPerSample = 0;
    bool built = false;
};

// Frames [first, first + removed) of the document became `inserted` frames, and the change
// took it from revisionBefore to its revision now. A cache that missed an earlier change is
// dropped and built again when next read.
void noteSamplesReplaced(AudioDocument& document, std::uint64_t revisionBefore,
                         std::int64_t first, std::int64_t removed, std::int64_t inserted);

}  // namespace tessarune
