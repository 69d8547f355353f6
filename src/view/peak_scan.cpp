/*
 * Finds the lowest and highest sample of each channel over runs of frames, and keeps a two-level
 * summary of them in the document's peak cache: one entry a block of frames, and one a group of
 * blocks. refreshPeaks rescans the blocks that are out of date and rebuilds the groups from them;
 * peaksOf then answers a run from groups, single blocks and, at its ends, raw samples. Both levels
 * interleave the channels, so an entry's place is its number times the channel count plus the
 * channel. The code folds ranges into a FramePeaks passed along, which is why a result starts from
 * emptyPeaks. peaksOf does not check the cache, so refreshPeaks has to run first after a change of
 * samples.
 */
#include "view/peak_scan.h"

#include <algorithm>

#include "formats/sample_access.h"

namespace tessarune {

namespace {

// Starts low at the top and high at the bottom of the 16-bit range, so the first sample folded in
// replaces both. A channel that nothing is folded into keeps low above high; for a mono document
// that is what peaks[1] holds.
FramePeaks emptyPeaks() {
    FramePeaks peaks;
    for (ChannelPeaks& channel : peaks) {
        channel = {32767, -32768};
    }
    return peaks;
}

// The inner loop, with the layout known: one pass over raw samples.
template <bool wide, int channels>
void scanRun(const std::uint8_t* samples, std::int64_t first, std::int64_t end,
             FramePeaks& peaks) {
    // Bytes from one frame to the next, computed in 64 bits so that the offset of a late frame
    // does not overflow an int.
    constexpr std::int64_t frameBytes = std::int64_t{sampleBytes<wide>} * channels;
    const std::uint8_t* frame = samples + first * frameBytes;
    int low[channels];
    int high[channels];
    for (int c = 0; c < channels; ++c) {
        // Carries on from the peaks passed in, so that calls on separate runs add up to one
        // result. An empty run leaves them as they were.
        low[c] = peaks[c].low;
        high[c] = peaks[c].high;
    }
    for (std::int64_t f = first; f < end; ++f, frame += frameBytes) {
        for (int c = 0; c < channels; ++c) {
            const int value = loadSample<wide>(frame + c * sampleBytes<wide>);
            low[c] = std::min(low[c], value);
            high[c] = std::max(high[c], value);
        }
    }
    for (int c = 0; c < channels; ++c) {
        peaks[c] = {low[c], high[c]};
    }
}

// Picks the scanRun instance for the header's layout. A channel count other than 2 is read as one
// channel, and a width other than 16 bits takes the narrow form.
void scanInto(const AudioDocument& document, const WavHeader& header, std::int64_t first,
              std::int64_t end, FramePeaks& peaks) {
    const std::uint8_t* samples = document.samples.data();
    const bool wide = header.bitsPerSample == 16;
    if (header.channels == 2) {
        wide ? scanRun<true, 2>(samples, first, end, peaks)
             : scanRun<false, 2>(samples, first, end, peaks);
    } else {
        wide ? scanRun<true, 1>(samples, first, end, peaks)
             : scanRun<false, 1>(samples, first, end, peaks);
    }
}

// Rescans whole blocks and overwrites their entries. It relies on refreshPeaks having sized lows
// and highs and set cache.frames, which cuts the last block short at the end of the samples.
void scanBlocks(const AudioDocument& document, const WavHeader& header, std::int64_t firstBlock,
                std::int64_t endBlock) {
    PeakCache& cache = document.peaks;
    const int channels = header.channels == 2 ? 2 : 1;
    for (std::int64_t block = firstBlock; block < endBlock; ++block) {
        FramePeaks peaks = emptyPeaks();
        scanInto(document, header, block * peakBlockFrames,
                 std::min(cache.frames, (block + 1) * peakBlockFrames), peaks);
        for (int c = 0; c < channels; ++c) {
            const auto at = static_cast<std::size_t>(block * channels + c);
            cache.lows[at] = static_cast<std::int16_t>(peaks[static_cast<std::size_t>(c)].low);
            cache.highs[at] = static_cast<std::int16_t>(peaks[static_cast<std::size_t>(c)].high);
        }
    }
}

// Folds entries [first, end) of a level of the cache into peaks.
void foldValues(const std::vector<std::int16_t>& lows, const std::vector<std::int16_t>& highs,
                std::int64_t first, std::int64_t end, int channels, FramePeaks& peaks) {
    // Here first and end count entries, each a pair of values, so they are doubled to index the
    // vectors. An empty range leaves peaks unchanged.
    if (channels == 2) {
        int low[2] = {peaks[0].low, peaks[1].low};
        int high[2] = {peaks[0].high, peaks[1].high};
        for (auto at = static_cast<std::size_t>(first * 2); at < static_cast<std::size_t>(end * 2);
             at += 2) {
            for (std::size_t c = 0; c < 2; ++c) {
                low[c] = std::min<int>(low[c], lows[at + c]);
                high[c] = std::max<int>(high[c], highs[at + c]);
            }
        }
        peaks[0] = {low[0], high[0]};
        peaks[1] = {low[1], high[1]};
        return;
    }
    int low = peaks[0].low;
    int high = peaks[0].high;
    for (auto at = static_cast<std::size_t>(first); at < static_cast<std::size_t>(end); ++at) {
        low = std::min<int>(low, lows[at]);
        high = std::max<int>(high, highs[at]);
    }
    peaks[0] = {low, high};
}

// The group level from the block level, from the group of firstBlock to the end: the blocks
// after a change of length may have moved in the block level without being scanned.
void groupBlocks(PeakCache& cache, std::int64_t firstBlock, std::int64_t blocks, int channels) {
    // Rounds up, so blocks left over after the last full group get a group of their own.
    const std::int64_t groups = (blocks + peakBlocksPerGroup - 1) / peakBlocksPerGroup;
    cache.groupLows.resize(static_cast<std::size_t>(groups * channels));
    cache.groupHighs.resize(static_cast<std::size_t>(groups * channels));
    // Rounding down takes in the group that holds firstBlock, which is folded again from its first
    // block, including blocks that were not rescanned.
    for (std::int64_t group = firstBlock / peakBlocksPerGroup; group < groups; ++group) {
        FramePeaks peaks = emptyPeaks();
        foldValues(cache.lows, cache.highs, group * peakBlocksPerGroup,
                   std::min(blocks, (group + 1) * peakBlocksPerGroup), channels, peaks);
        for (int c = 0; c < channels; ++c) {
            const auto at = static_cast<std::size_t>(group * channels + c);
            cache.groupLows[at] = static_cast<std::int16_t>(peaks[static_cast<std::size_t>(c)].low);
            cache.groupHighs[at] =
                static_cast<std::int16_t>(peaks[static_cast<std::size_t>(c)].high);
        }
    }
}

// Rounds up: one frame more than a full block makes two blocks, and no frames make none.
std::int64_t blocksOf(std::int64_t frames) {
    return (frames + peakBlockFrames - 1) / peakBlockFrames;
}

}  // namespace

// The division drops an incomplete frame at the end of the bytes held. A document with no block
// size has no readable frames, which also avoids dividing by zero.
std::int64_t readableFrames(const AudioDocument& document) {
    return document.blockAlign == 0 ? 0 : bytesHeldFromStart(document) / document.blockAlign;
}

void refreshPeaks(const AudioDocument& document, const WavHeader& header) {
    PeakCache& cache = document.peaks;
    const std::int64_t frames = readableFrames(document);
    const std::int64_t blocks = blocksOf(frames);
    // Equal ends mean that nothing is stale; the end of this function sets both to 0 for that.
    const bool stale = cache.staleFrom != cache.staleEnd;
    // A length that changed while nothing said so means a change the cache missed.
    const bool lengthExplained =
        frames == cache.frames || (stale && cache.staleEnd == staleToTheEnd);
    // If any of these fails, no old entry can be kept and all blocks are scanned. If all hold,
    // only the stale range is.
    const bool current = cache.built && cache.revision == document.revision &&
                         cache.channels == header.channels &&
                         cache.bitsPerSample == header.bitsPerSample && lengthExplained;
    if (current && !stale) {
        return;
    }
    std::int64_t firstBlock = 0;
    std::int64_t endBlock = blocks;
    if (current) {
        // Rounds down to the block holding the first stale frame. The limit to frames matters
        // after a cut: the block where the samples now end is rescanned when it has become a
        // partial one.
        firstBlock = std::min(cache.staleFrom, frames) / peakBlockFrames;
        if (cache.staleEnd != staleToTheEnd) {
            endBlock = std::min(blocks, blocksOf(cache.staleEnd));
        }
    }
    const int channels = header.channels == 2 ? 2 : 1;
    // Resizing keeps the entries before firstBlock, which are not scanned again.
    cache.lows.resize(static_cast<std::size_t>(blocks * channels));
    cache.highs.resize(static_cast<std::size_t>(blocks * channels));
    // Has to come after the comparison with the old length above and before scanBlocks, which
    // reads it.
    cache.frames = frames;
    cache.channels = header.channels;
    cache.bitsPerSample = header.bitsPerSample;
    scanBlocks(document, header, firstBlock, endBlock);
    groupBlocks(cache, firstBlock, blocks, channels);
    cache.revision = document.revision;
    cache.staleFrom = 0;
    cache.staleEnd = 0;
    cache.built = true;
}

FramePeaks scanPeaks(const AudioDocument& document, const WavHeader& header, std::int64_t first,
                     std::int64_t end) {
    FramePeaks peaks = emptyPeaks();
    scanInto(document, header, first, end, peaks);
    return peaks;
}

FramePeaks peaksOf(const AudioDocument& document, const WavHeader& header, std::int64_t first,
                   std::int64_t end) {
    // The first block boundary at or after first, and below it the last one at or before end. A
    // run from frame 1 to 3 * peakBlockFrames gives 1 and 3: blocks 1 and 2 come from the cache,
    // the frames before block 1 from the samples, and the tail is empty.
    const std::int64_t firstWhole = (first + peakBlockFrames - 1) / peakBlockFrames;
    const std::int64_t endWhole = end / peakBlockFrames;
    // The run holds no whole block. One that lies inside block 0 and starts after its first frame
    // gives 1 and 0, hence the comparison with >=.
    if (firstWhole >= endWhole) {
        return scanPeaks(document, header, first, end);
    }
    FramePeaks peaks = emptyPeaks();
    scanInto(document, header, first, firstWhole * peakBlockFrames, peaks);
    scanInto(document, header, endWhole * peakBlockFrames, end, peaks);
    const PeakCache& cache = document.peaks;
    const int channels = header.channels == 2 ? 2 : 1;
    // Whole groups from the group level, the blocks around them from the block level.
    const std::int64_t firstGroup = (firstWhole + peakBlocksPerGroup - 1) / peakBlocksPerGroup;
    // Blocks 1 to 2 * peakBlocksPerGroup give groups 1 and 2: the rest of group 0 is folded by
    // blocks, group 1 as one entry, and the last range is empty. With one block fewer both are 1
    // and everything is folded by blocks.
    const std::int64_t endGroup = endWhole / peakBlocksPerGroup;
    if (firstGroup >= endGroup) {
        foldValues(cache.lows, cache.highs, firstWhole, endWhole, channels, peaks);
    } else {
        foldValues(cache.lows, cache.highs, firstWhole, firstGroup * peakBlocksPerGroup, channels,
                   peaks);
        foldValues(cache.groupLows, cache.groupHighs, firstGroup, endGroup, channels, peaks);
        foldValues(cache.lows, cache.highs, endGroup * peakBlocksPerGroup, endWhole, channels,
                   peaks);
    }
    return peaks;
}

}  // namespace tessarune
