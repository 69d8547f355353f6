/*
 * Feeds a range in memory to a block effect. The first pass, where the effect asks for one, reads
 * the whole range before any byte changes; then the range goes in as one block or as slices in
 * order, with the effect's own state joining them. A copy of the range's start can be run the same
 * way.
 */
#include "effects/block_effect.h"

#include <algorithm>

#include "platform/progress.h"

namespace tessarune {

namespace {

// Frames a slice holds: a step of the work, as WorkMeter counts them.
constexpr std::int64_t sliceFrames = WorkMeter::defaultInterval;

}  // namespace

void runOnRange(BlockEffect& effect, std::span<std::uint8_t> range, std::int32_t blockAlign,
                Feeding feeding) {
    if (effect.needsFirstPass()) {
        effect.scan(range);
    }
    if (feeding == Feeding::whole || effect.runsBackward()) {
        effect.process(range);
        return;
    }
    const auto frames = static_cast<std::int64_t>(range.size() / blockAlign);
    WorkMeter meter(frames);
    for (std::int64_t done = 0; done < frames;) {
        // The last slice takes what is left, and each cut falls between two frames.
        const std::int64_t count = std::min(sliceFrames, frames - done);
        effect.process(range.subspan(static_cast<std::size_t>(done * blockAlign),
                                     static_cast<std::size_t>(count * blockAlign)));
        done += count;
        if (!meter.advance(count)) {
            return;
        }
    }
}

bool runOnStartOfRange(BlockEffect& effect, std::span<const std::uint8_t> range,
                       std::span<std::uint8_t> start) {
    if (effect.runsBackward()) {
        return false;
    }
    if (effect.needsFirstPass()) {
        effect.scan(range);
    }
    effect.process(start);
    return true;
}

}  // namespace tessarune
