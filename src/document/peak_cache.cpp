#include "document/peak_cache.h"

#include <algorithm>
#include <cstddef>

#include "document/document_table.h"

namespace tessarune {

namespace {

void markStale(PeakCache& cache, std::int64_t first, std::int64_t end) {
    if (cache.staleFrom == cache.staleEnd) {
        cache.staleFrom = first;
        cache.staleEnd = end;
    } else if (first < end) {
        cache.staleFrom = std::min(cache.staleFrom, first);
        cache.staleEnd = std::max(cache.staleEnd, end);
    }
}

// Frames after the cut moved by a whole number of blocks: their blocks hold the same frames
// as before, so they move in the cache too, and only the blocks at the cut are left to scan.
void moveBlocksAfter(PeakCache& cache, std::int64_t first, std::int64_t removed,
                     std::int64_t inserted) {
    const std::int64_t channels = cache.channels == 2 ? 2 : 1;
    const std::int64_t firstMoved = (first + removed + peakBlockFrames - 1) / peakBlockFrames;
    const std::int64_t blocks = (inserted - removed) / peakBlockFrames;
    for (std::vector<std::int16_t>* values : {&cache.lows, &cache.highs}) {
        const auto from = values->begin() + static_cast<std::ptrdiff_t>(firstMoved * channels);
        if (blocks < 0) {
            values->erase(from + static_cast<std::ptrdiff_t>(blocks * channels), from);
        } else {
            values->insert(from, static_cast<std::size_t>(blocks * channels), 0);
        }
    }
    cache.frames += inserted - removed;
    if (inserted > 0) {
        markStale(cache, first, first + inserted);
    } else if (first % peakBlockFrames != 0) {
        // The block of the cut now joins frames from both sides of it.
        markStale(cache, first, first + 1);
    }
}

}  // namespace

void noteSamplesReplaced(AudioDocument& document, std::uint64_t revisionBefore,
                         std::int64_t first, std::int64_t removed, std::int64_t inserted) {
    PeakCache& cache = document.peaks;
    if (!cache.built) {
        return;
    }
    if (cache.revision != revisionBefore) {
        cache.built = false;
        return;
    }
    cache.revision = document.revision;
    if (removed == inserted) {
        markStale(cache, first, first + inserted);
        return;
    }
    // A change of length moves every frame after it. Moved by part of a block, those frames
    // fall into other blocks and all of them are scanned again.
    const bool movedByWholeBlocks = (inserted - removed) % peakBlockFrames == 0;
    const bool nothingStale = cache.staleFrom == cache.staleEnd;
    if (movedByWholeBlocks && nothingStale && first >= 0 && first + removed <= cache.frames) {
        moveBlocksAfter(cache, first, removed, inserted);
    } else {
        markStale(cache, first, staleToTheEnd);
    }
}

}  // namespace tessarune
