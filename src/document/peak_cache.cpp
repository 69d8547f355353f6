/*
 * Widens a cache's single stale frame range after an edit, so that a later scan can skip what did
 * not change.
 */
#include "document/peak_cache.h"

#include <algorithm>

#include "document/document_table.h"

namespace tessarune {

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
    // A change of length moves every frame after it.
    const std::int64_t end = removed == inserted ? first + inserted : staleToTheEnd;
    if (cache.staleFrom == cache.staleEnd) {
        cache.staleFrom = first;
        cache.staleEnd = end;
    } else if (first < end) {
        // One range covers all changes: 100 to 200 joined with 500 to 600 becomes 100 to 600, the
        // unchanged frames between included.
        cache.staleFrom = std::min(cache.staleFrom, first);
        cache.staleEnd = std::max(cache.staleEnd, end);
    }
    cache.revision = document.revision;
}

}  // namespace tessarune
