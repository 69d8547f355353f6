// The histogram of a sound's sample values: per channel how often each value occurs, and how
// many samples are clipped (as Waveform Properties counts them).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/sound_statistics.h"
#include "formats/wav_header.h"

namespace tessarune {

struct SampleHistogram {
    // The lowest value, -128 or -32768: counts[c][i] is how often value lowest + i occurs.
    std::int32_t lowest = 0;
    std::vector<std::vector<std::int64_t>> counts;
    std::vector<std::int64_t> clipped;

    std::int32_t valueOf(std::size_t index) const {
        return lowest + static_cast<std::int32_t>(index);
    }
};

// Counts a sound that arrives in parts of whole frames, in order.
class HistogramCounter {
public:
    // 8- or 16-bit PCM, one or two channels, as the header says.
    explicit HistogramCounter(const WavHeader& header);

    void add(std::span<const std::uint8_t> frames);
    SampleHistogram finish() const;

private:
    template <bool wide>
    void count(const std::uint8_t* frames, std::size_t frameCount);

    bool wide_;
    std::vector<std::vector<std::int64_t>> counts_;
    std::vector<ClipCounter> clips_;
};

// "Value,Left,Right" (or "Value,Count" for one channel), then a line per sample value from
// the lowest to the highest.
std::string histogramCsv(const SampleHistogram& histogram);

}  // namespace tessarune
