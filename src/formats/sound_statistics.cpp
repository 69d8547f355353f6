#include "formats/sound_statistics.h"

#include <ebur128.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "formats/little_endian.h"

namespace tessarune {

namespace {

// Frames handed to the meter at a time when they must be converted first.
constexpr std::size_t meterFrames = 4096;

std::optional<double> decibels(double fraction) {
    if (!(fraction > 0.0)) {
        return std::nullopt;
    }
    return 20.0 * std::log10(fraction);
}

// The meter's answers: -HUGE_VAL for a sound without a gated block.
std::optional<double> finiteOrEmpty(int status, double value) {
    if (status != EBUR128_SUCCESS || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

struct SoundStatistics::Meter {
    ebur128_state* state = nullptr;
    // False once the meter could not take a part; its figures are then left empty.
    bool working = false;
    std::vector<short> converted;

    Meter(unsigned channels, unsigned long sampleRate)
        : state(ebur128_init(channels, sampleRate,
                             EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK)),
          working(state != nullptr) {}
    ~Meter() { ebur128_destroy(&state); }
    Meter(const Meter&) = delete;
    Meter& operator=(const Meter&) = delete;

    void add(const short* frames, std::size_t frameCount) {
        if (working && ebur128_add_frames_short(state, frames, frameCount) != EBUR128_SUCCESS) {
            working = false;
        }
    }
};

SoundStatistics::SoundStatistics(const WavHeader& header)
    : wide_(header.bitsPerSample > 8),
      channels_(std::max<int>(header.channels, 1)),
      levels_(static_cast<std::size_t>(channels_)),
      meter_(std::make_unique<Meter>(static_cast<unsigned>(channels_), header.sampleRate)) {}

SoundStatistics::~SoundStatistics() = default;

template <bool wide>
void SoundStatistics::measureLevels(const std::uint8_t* frames, std::size_t frameCount) {
    constexpr std::int32_t fullScale = wide ? 32768 : 128;
    constexpr std::size_t sampleBytes = wide ? 2 : 1;
    const auto channels = static_cast<std::size_t>(channels_);
    for (std::size_t c = 0; c < channels; ++c) {
        Channel& level = levels_[c];
        // Local sums keep the loop free of stores; a part's squares fit well within 64 bits.
        std::int32_t peak = level.peak;
        std::int64_t sum = 0;
        std::uint64_t sumOfSquares = 0;
        const std::uint8_t* sample = frames + c * sampleBytes;
        for (std::size_t i = 0; i < frameCount; ++i, sample += channels * sampleBytes) {
            const std::int32_t value =
                wide ? std::int32_t{loadI16(sample)}
                     : std::int32_t{*sample} - 128;
            peak = std::max(peak, std::abs(value));
            sum += value;
            sumOfSquares += static_cast<std::uint64_t>(std::int64_t{value} * value);
            if (value == -fullScale || value == fullScale - 1) [[unlikely]] {
                level.runLength = value == level.runValue ? level.runLength + 1 : 1;
                level.runValue = value;
                if (level.runLength == clippedRunLength) {
                    level.clipped += clippedRunLength;
                } else if (level.runLength > clippedRunLength) {
                    ++level.clipped;
                }
            } else {
                level.runLength = 0;
            }
        }
        level.peak = peak;
        level.sum += sum;
        level.sumOfSquares += sumOfSquares;
    }
}

void SoundStatistics::addToMeter(const std::uint8_t* frames, std::size_t frameCount) {
    if (!meter_->working) {
        return;
    }
    const auto channels = static_cast<std::size_t>(channels_);
    std::vector<short>& converted = meter_->converted;
    converted.resize(meterFrames * channels);
    const std::size_t frameSize = (wide_ ? 2 : 1) * channels;
    for (std::size_t done = 0; done < frameCount;) {
        const std::size_t count = std::min(meterFrames, frameCount - done);
        const std::uint8_t* part = frames + done * frameSize;
        const std::size_t samples = count * channels;
        if (wide_ && std::endian::native == std::endian::little) {
            std::memcpy(converted.data(), part, samples * sizeof(short));
        } else {
            for (std::size_t i = 0; i < samples; ++i) {
                // An 8-bit step is 256 16-bit steps: both read the same fraction of full scale.
                converted[i] = wide_ ? loadI16(part + 2 * i)
                                     : static_cast<short>((part[i] - 128) * 256);
            }
        }
        meter_->add(converted.data(), count);
        done += count;
    }
}

void SoundStatistics::add(std::span<const std::uint8_t> frames) {
    const std::size_t frameSize = (wide_ ? 2u : 1u) * static_cast<std::size_t>(channels_);
    const std::size_t frameCount = frames.size() / frameSize;
    if (frameCount == 0) {
        return;
    }
    if (wide_) {
        measureLevels<true>(frames.data(), frameCount);
    } else {
        measureLevels<false>(frames.data(), frameCount);
    }
    addToMeter(frames.data(), frameCount);
    framesSeen_ += static_cast<std::int64_t>(frameCount);
}

SoundFigures SoundStatistics::finish() const {
    const double fullScale = wide_ ? 32768.0 : 128.0;
    SoundFigures figures;
    for (const Channel& level : levels_) {
        ChannelFigures channel;
        channel.peak = level.peak;
        channel.clipped = level.clipped;
        channel.peakDbfs = decibels(level.peak / fullScale);
        if (framesSeen_ > 0) {
            const auto frames = static_cast<double>(framesSeen_);
            channel.rmsDbfs =
                decibels(std::sqrt(static_cast<double>(level.sumOfSquares) / frames) / fullScale);
            channel.dcOffset = static_cast<double>(level.sum) / frames / fullScale;
        }
        figures.channels.push_back(channel);
    }
    if (!meter_->working || framesSeen_ == 0) {
        return figures;
    }
    ebur128_state* state = meter_->state;
    double loudness = 0.0;
    const int loudnessStatus = ebur128_loudness_global(state, &loudness);
    figures.loudnessLufs = finiteOrEmpty(loudnessStatus, loudness);
    if (figures.loudnessLufs) {
        double range = 0.0;
        const int rangeStatus = ebur128_loudness_range(state, &range);
        figures.loudnessRangeLu = finiteOrEmpty(rangeStatus, range);
    }
    double truePeak = 0.0;
    for (unsigned c = 0; c < static_cast<unsigned>(channels_); ++c) {
        double channelPeak = 0.0;
        if (ebur128_true_peak(state, c, &channelPeak) != EBUR128_SUCCESS) {
            return figures;
        }
        truePeak = std::max(truePeak, channelPeak);
    }
    figures.truePeakDbtp = decibels(truePeak);
    return figures;
}

}  // namespace tessarune
