// What a sound measures: per channel its peak, RMS level, DC offset and clipped samples, and
// its loudness, loudness range and true peak as broadcast meters read them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "formats/wav_header.h"

namespace tessarune {

// A sample value as a fraction of full scale: a 16-bit value v is v / 32768, an 8-bit value v
// is (v - 128) / 128, so that the lowest value is -1 and the highest just below 1. Levels are
// in dB relative to full scale; a level that does not exist (of silence) is empty.
struct ChannelFigures {
    // The largest distance of a sample from zero (from 128 for 8 bits), in sample steps.
    std::int32_t peak = 0;
    std::optional<double> peakDbfs;
    std::optional<double> rmsDbfs;
    // The mean of the samples as a fraction of full scale.
    double dcOffset = 0.0;
    // Samples at the lowest or highest value (0 or 255; -32768 or 32767) in runs of at least
    // three of the same value: two in a row are taken as a loud sound that touched the edge.
    std::int64_t clipped = 0;
};

// Loudness and true peak are measured at rates from 4000 Hz to 2.8224 MHz, and empty at others.
struct SoundFigures {
    // Integrated loudness, gated; empty for a sound shorter than one 400 ms block or silent.
    std::optional<double> loudnessLufs;
    // Loudness range; empty when there is no integrated loudness.
    std::optional<double> loudnessRangeLu;
    // The highest peak between samples, of all channels: oversampled 4x below 96 kHz, 2x
    // below 192 kHz, the sample peak above.
    std::optional<double> truePeakDbtp;
    std::vector<ChannelFigures> channels;
};

// Runs of samples this long at full scale or longer count as clipped.
inline constexpr int clippedRunLength = 3;

// Counts the clipped samples of one channel, sample by sample in order.
struct ClipCounter {
    std::int64_t clipped = 0;
    // The full-scale value of the run in progress and its length so far.
    std::int32_t runValue = 0;
    std::int64_t runLength = 0;

    void atFullScale(std::int32_t value) {
        runLength = value == runValue ? runLength + 1 : 1;
        runValue = value;
        if (runLength == clippedRunLength) {
            clipped += clippedRunLength;
        } else if (runLength > clippedRunLength) {
            ++clipped;
        }
    }
    void belowFullScale() { runLength = 0; }
};

// Measures a sound that arrives in parts of whole frames, in order; the figures do not depend
// on where the parts are cut. Bytes past the last whole frame of a part are not read. add()
// gathers a copy of the parts and, every 2^20 frames, shares their measuring out to the threads
// kept for measuring, which go on while the caller reads on; finish() measures the rest and
// awaits them.
// One object is used by one thread at a time.
class SoundStatistics {
public:
    // 8- or 16-bit PCM, one or two channels, as the header says.
    explicit SoundStatistics(const WavHeader& header);
    ~SoundStatistics();
    SoundStatistics(const SoundStatistics&) = delete;
    SoundStatistics& operator=(const SoundStatistics&) = delete;

    void add(std::span<const std::uint8_t> frames);
    // The figures of every part added so far.
    SoundFigures finish();

private:
    struct Channel {
        std::int32_t peak = 0;
        std::int64_t sum = 0;
        std::uint64_t sumOfSquares = 0;
        ClipCounter clips;
    };
    struct Meter;

    template <bool wide, std::size_t Stride>
    void measureLevels(std::size_t channel, const short* part, std::size_t frameCount);
    void convertForMeter(const std::uint8_t* frames, std::size_t frameCount,
                         std::vector<short>& interleaved) const;
    void awaitMeasured();
    void measurePart();

    bool wide_;
    int channels_;
    std::int64_t framesSeen_ = 0;
    std::vector<Channel> levels_;
    std::unique_ptr<Meter> meter_;
};

}  // namespace tessarune
