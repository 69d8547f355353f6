#include "formats/attribute_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "formats/little_endian.h"

namespace tessarune {

namespace {

// One channel's chain of sign changes. Only the frame index of each change matters, so the
// scan below finds the changes in bulk and feeds them here one by one.
struct PeriodTracker {
    bool halfPeriod = false;
    std::int64_t lastPeriodFrame = 0;
    std::int64_t shortestPeriod = std::numeric_limits<std::int64_t>::max();

    void signChangedAt(std::int64_t frame) {
        if (halfPeriod) {
            shortestPeriod = std::min(shortestPeriod, frame - lastPeriodFrame);
            lastPeriodFrame = frame;
        }
        halfPeriod = !halfPeriod;
    }
};

constexpr int signOf(int v) { return (v > 0) - (v < 0); }

// Samples per block: small enough for the flags to stay in the first-level cache.
constexpr std::size_t blockSamples = 4096;

template <bool wide>
int sampleAt(const std::uint8_t* samples, std::size_t index) {
    if constexpr (wide) {
        return loadI16(samples + 2 * index);
    } else {
        return samples[index] - 128;
    }
}

// Walks the interleaved samples once for all channels. A sign change at sample j compares
// it with the sample one frame earlier (j - channels) of the same channel.
template <bool wide>
void scanSamples(const std::uint8_t* samples, std::size_t count, int channels, int& peak,
                 std::array<PeriodTracker, 2>& trackers) {
    const auto stride = static_cast<std::size_t>(channels);
    alignas(8) std::array<std::uint8_t, blockSamples> changed{};
    int blockPeak = 0;
    for (std::size_t begin = 0; begin < count; begin += blockSamples) {
        const std::size_t end = std::min(count, begin + blockSamples);
        const std::size_t length = end - begin;
        // The first frame has no predecessor, so it never counts as a change; keeping it
        // out of the main loop leaves that loop free of branches for the vectoriser.
        const std::size_t first = begin == 0 ? std::min(stride, length) : 0;
        for (std::size_t k = 0; k < first; ++k) {
            const int v = sampleAt<wide>(samples, k);
            blockPeak = std::max(blockPeak, v < 0 ? -v : v);
            changed[k] = 0;
        }
        const std::uint8_t* current = samples + (begin + first) * (wide ? 2 : 1);
        const std::uint8_t* previous = current - stride * (wide ? 2 : 1);
        for (std::size_t k = first; k < length; ++k) {
            const std::size_t i = k - first;
            const int v = sampleAt<wide>(current, i);
            blockPeak = std::max(blockPeak, v < 0 ? -v : v);
            const int before = signOf(sampleAt<wide>(previous, i));
            const int now = signOf(v);
            changed[k] = static_cast<std::uint8_t>((before != 0) & (now != before));
        }
        std::fill(changed.begin() + static_cast<std::ptrdiff_t>(length),
                  changed.begin() + static_cast<std::ptrdiff_t>((length + 7) & ~std::size_t{7}),
                  std::uint8_t{0});
        // Changes are rare next to samples: skip eight flags at a time.
        for (std::size_t k = 0; k < length; k += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, &changed[k], sizeof word);
            while (word != 0) {
                const auto bit = static_cast<std::size_t>(std::countr_zero(word));
                const std::size_t j = begin + k + bit / 8;
                trackers[j % stride].signChangedAt(static_cast<std::int64_t>(j / stride));
                word &= word - 1;
            }
        }
    }
    peak = blockPeak;
}

}  // namespace

void computeAttributes(std::span<const std::uint8_t> samples, const WavHeader& header,
                       AttributeBlock& attributes) {
    attributes.topFrequency = 0;
    attributes.peakLevel = 0;
    const bool wide = attributes.baseline != 128;
    const int channels = header.channels == 2 ? 2 : 1;
    const std::size_t bytesPerSample = wide ? 2 : 1;
    const std::size_t frameSize = bytesPerSample * static_cast<std::size_t>(channels);
    const std::size_t count = samples.size() / frameSize * static_cast<std::size_t>(channels);
    if (count == 0) {
        return;
    }

    std::array<PeriodTracker, 2> trackers{};
    int peak = 0;
    if (wide) {
        scanSamples<true>(samples.data(), count, channels, peak, trackers);
    } else {
        scanSamples<false>(samples.data(), count, channels, peak, trackers);
    }

    attributes.peakLevel = peak;
    const std::int64_t shortest = std::min(trackers[0].shortestPeriod, trackers[1].shortestPeriod);
    if (shortest != std::numeric_limits<std::int64_t>::max()) {
        attributes.topFrequency = static_cast<std::int32_t>(header.sampleRate / shortest);
    }
}

}  // namespace tessarune
