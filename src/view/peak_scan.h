// The smallest and largest sample of a run of frames, per channel, read from the document's
// peak cache for the whole blocks of the run and from the samples for its ragged ends, so
// that the answer is exactly that of a scan of every frame.
#pragma once

#include <array>
#include <cstdint>

#include "document/document_table.h"
#include "formats/wav_header.h"

namespace tessarune {

struct ChannelPeaks {
    int low = 0;
    int high = 0;
};
using FramePeaks = std::array<ChannelPeaks, 2>;

// The frames the view can read: those in memory from the first on.
std::int64_t readableFrames(const AudioDocument& document);

// Brings the document's cache up to date with its samples: built whole the first time (or
// after a change it was not told of), afterwards only the blocks of the stale frames.
void refreshPeaks(const AudioDocument& document, const WavHeader& header);

// Frames [first, end) of the readable ones, first < end; the cache must be fresh.
FramePeaks peaksOf(const AudioDocument& document, const WavHeader& header, std::int64_t first,
                   std::int64_t end);

// The same by reading every frame, without the cache.
FramePeaks scanPeaks(const AudioDocument& document, const WavHeader& header, std::int64_t first,
                     std::int64_t end);

}  // namespace tessarune
