/*
 * Tallies every sample of a sound into one table per channel and turns the totals into CSV text.
 * Width and channel count are fixed at construction; each add runs the count routine for that
 * width, which feeds the tables and the clip counters kept between calls. finish copies the
 * totals, so adding may go on afterwards.
 */
#include "formats/sample_histogram.h"

#include <algorithm>

#include "formats/sample_access.h"

namespace tessarune {

// The tables are sized from wide_ and clips_ from counts_, so the members must stay declared in
// this order. A channel count of 0 is taken as 1, which keeps the divisor in add above zero.
HistogramCounter::HistogramCounter(const WavHeader& header)
    : wide_(header.bitsPerSample == 16),
      counts_(std::max<std::size_t>(header.channels, 1),
              std::vector<std::int64_t>(wide_ ? 65536 : 256)),
      clips_(counts_.size()) {}

template <bool wide>
void HistogramCounter::count(const std::uint8_t* frames, std::size_t frameCount) {
    const std::size_t channels = counts_.size();
    for (std::size_t c = 0; c < channels; ++c) {
        std::int64_t* counts = counts_[c].data();
        ClipCounter& clips = clips_[c];
        const std::uint8_t* sample = frames + c * sampleBytes<wide>;
        for (std::size_t i = 0; i < frameCount; ++i, sample += channels * sampleBytes<wide>) {
            const int value = loadSample<wide>(sample);
            // Shifts the lowest value to index 0: in 8 bits -128 goes to 0 and 127 to 255.
            ++counts[value - lowestSample<wide>];
            if (value == lowestSample<wide> || value == highestSample<wide>) [[unlikely]] {
                clips.atFullScale(value);
            } else {
                clips.belowFullScale();
            }
        }
    }
}

void HistogramCounter::add(std::span<const std::uint8_t> frames) {
    const std::size_t frameBytes = (wide_ ? 2u : 1u) * counts_.size();
    // Rounds down: 10 bytes of 16-bit stereo give 2 frames, and the last 2 bytes are neither
    // counted nor kept for the next call.
    const std::size_t frameCount = frames.size() / frameBytes;
    if (wide_) {
        count<true>(frames.data(), frameCount);
    } else {
        count<false>(frames.data(), frameCount);
    }
}

SampleHistogram HistogramCounter::finish() const {
    SampleHistogram histogram{wide_ ? lowestSample<true> : lowestSample<false>, counts_, {}};
    for (const ClipCounter& clips : clips_) {
        histogram.clipped.push_back(clips.clipped);
    }
    return histogram;
}

std::string histogramCsv(const SampleHistogram& histogram) {
    const std::size_t channels = histogram.counts.size();
    std::string csv = channels == 2 ? "Value,Left,Right\n" : "Value,Count\n";
    // The first table's length serves for all channels, so the tables must be equally long.
    const std::size_t values = channels == 0 ? 0 : histogram.counts[0].size();
    for (std::size_t i = 0; i < values; ++i) {
        csv += std::to_string(histogram.valueOf(i));
        for (const std::vector<std::int64_t>& counts : histogram.counts) {
            csv += ',';
            csv += std::to_string(counts[i]);
        }
        csv += '\n';
    }
    return csv;
}

}  // namespace tessarune
