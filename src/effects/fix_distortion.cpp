#include "effects/fix_distortion.h"

#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "effects/volume_baseline.h"
#include "formats/parabola.h"
#include "formats/sample_access.h"

namespace tessarune {

namespace {

// The point one step beyond `near` on the line from the clip level through it: stands in for a
// neighbour that is louder than `near`, as when the waveform was still falling into the run.
int continuedNeighbour(int far, int near, int level) {
    return std::abs(far) > std::abs(near) ? 2 * near - level : far;
}

// One channel's values with the width known at compile time, for the scan's inner loops.
template <bool wide>
struct ChannelValues {
    std::uint8_t* first;
    std::ptrdiff_t stride;

    int load(std::int32_t frame) const { return loadSample<wide>(first + frame * stride); }
    void storeClamped(std::int32_t frame, std::int64_t value) const {
        storeSample<wide>(first + frame * stride, saturatedSample<wide>(value));
    }
};

// Redraws the run at `e` (frames e and e + 1 are at `level`) and returns where the scan goes
// on. Positions count from frame e - 2.
template <bool wide>
std::int32_t repairRun(ChannelValues<wide> x, std::int32_t n, std::int32_t e, int level) {
    const std::int32_t last = n - 2;  // the run stops before this frame
    std::int32_t j = 2;
    while (e + j < last && x.load(e + j) == level) {
        ++j;
    }
    const int o = x.load(e - 1);
    const int m = continuedNeighbour(x.load(e - 2), o, level);
    const int t = x.load(e + j);
    const int r = continuedNeighbour(x.load(e + j + 1), t, level);
    Parabola left;
    left.fitPoints(0, m, 1, o, j + 2, t);
    Parabola right;
    right.fitPoints(1, o, j + 2, t, j + 3, r);
    for (std::int32_t k = 0; k < j; ++k) {
        const std::int64_t a = left.evaluate(k + 2.0);
        const std::int64_t b = right.evaluate(k + 1.0);
        x.storeClamped(e + k, (a + b) / 2);
    }
    return e + j + 1;
}

// One step of the scan at e: a repair, or the next position that may start a run.
template <bool wide>
std::int32_t scanStep(ChannelValues<wide> x, std::int32_t n, const ChannelLevels& levels,
                      std::int32_t e) {
    const int next = x.load(e + 1);
    if (next != levels.hi && next != levels.lo) {
        // Neither the pair at e nor the one at e + 1 can be a run.
        return e + 2;
    }
    return x.load(e) == next ? repairRun(x, n, e, next) : e + 1;
}

// Clip-free stretches are passed over a block at a time, in a loop the compiler can vectorize:
// no run starts at e .. e + blockFrames - 1 when none of the frames after them is at a level.
constexpr std::int32_t blockFrames = 32;

// Reads the channel's sample from the low bits of each frame's word (a little-endian host); for
// the second channel of a stereo frame the word reaches into the next frame.
template <typename Sample, typename Word>
struct LevelSearch {
    const std::uint8_t* first;
    Sample hi;  // 8-bit levels as stored bytes
    Sample lo;

    // Whether frames from .. from + blockFrames - 1 hold a level.
    bool holdsLevel(std::int32_t from) const {
        const std::uint8_t* words = first + std::ptrdiff_t{from} * sizeof(Word);
        int found = 0;
        for (int k = 0; k < blockFrames; ++k) {
            Word word;
            std::memcpy(&word, words + k * sizeof(Word), sizeof word);
            const Sample x = static_cast<Sample>(word);
            found |= static_cast<int>(x == hi) | static_cast<int>(x == lo);
        }
        return found != 0;
    }
};

// Without a word layout every block is looked at frame by frame.
struct NoSearch {
    bool holdsLevel(std::int32_t) const { return true; }
};

template <bool wide, typename Search>
void repairRuns(const ChannelRun& channel, const ChannelLevels& levels, const Search& search) {
    const ChannelValues<wide> x{channel.first, channel.stride};
    const std::int32_t n = channel.frames;
    std::int32_t e = 2;
    while (e < n - 3) {
        // The words read reach frame e + blockFrames + 1 at most.
        if (std::int64_t{e} + blockFrames + 1 < n && !search.holdsLevel(e + 1)) {
            e += blockFrames;
            continue;
        }
        const std::int64_t blockEnd = std::int64_t{e} + blockFrames;
        while (e < n - 3 && e < blockEnd) {
            e = scanStep(x, n, levels, e);
        }
    }
}

template <typename Sample, typename Word>
LevelSearch<Sample, Word> searchFor(const ChannelRun& channel, const ChannelLevels& levels) {
    constexpr int bias = std::is_signed_v<Sample> ? 0 : 128;
    return {channel.first, static_cast<Sample>(levels.hi + bias),
            static_cast<Sample>(levels.lo + bias)};
}

void repairChannel(const ChannelRun& channel, const ChannelLevels& levels) {
    if constexpr (std::endian::native == std::endian::little) {
        if (channel.wide && channel.stride == 2) {
            return repairRuns<true>(channel, levels,
                                    searchFor<std::int16_t, std::uint16_t>(channel, levels));
        }
        if (channel.wide && channel.stride == 4) {
            return repairRuns<true>(channel, levels,
                                    searchFor<std::int16_t, std::uint32_t>(channel, levels));
        }
        if (!channel.wide && channel.stride == 1) {
            return repairRuns<false>(channel, levels,
                                     searchFor<std::uint8_t, std::uint8_t>(channel, levels));
        }
        if (!channel.wide && channel.stride == 2) {
            return repairRuns<false>(channel, levels,
                                     searchFor<std::uint8_t, std::uint16_t>(channel, levels));
        }
    }
    if (channel.wide) {
        repairRuns<true>(channel, levels, NoSearch{});
    } else {
        repairRuns<false>(channel, levels, NoSearch{});
    }
}

}  // namespace

void fixDistortion(const ChannelRun& channel, const EditOperation& /*operation*/) {
    if (channel.frames < 6) {
        return;
    }
    // The levels come from the values before any repair.
    repairChannel(channel, channelLevels(channel));
}

}  // namespace tessarune
