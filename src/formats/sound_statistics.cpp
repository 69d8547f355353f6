#include "formats/sound_statistics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <system_error>

#include "formats/little_endian.h"
#include "formats/loudness_meter.h"
#include "formats/true_peak.h"

namespace tessarune {

namespace {

// Frames measured at a time: long enough that starting the meter's jobs costs nothing
// against their work (six seconds at 44.1 kHz), short enough to keep the converted copy small.
constexpr std::size_t meterFrames = std::size_t{1} << 18;
// Shorter parts are measured on the caller's thread alone: a thread costs more than they do.
constexpr std::size_t threadedFrames = std::size_t{1} << 14;

std::optional<double> decibels(double fraction) {
    if (!(fraction > 0.0)) {
        return std::nullopt;
    }
    return 20.0 * std::log10(fraction);
}

// The weighting filter's shelf lies at 1682 Hz, so that loudness exists only above twice
// that; above 2.8 MHz no meter reads a sound.
bool isMeteredRate(unsigned long sampleRate) {
    return sampleRate >= 4000 && sampleRate <= 2822400;
}

}  // namespace

// The loudness and the true peak of each channel: the channels, and the two figures of each,
// share the work out to threads.
struct SoundStatistics::Meter {
    bool metered;
    std::vector<ChannelLoudness> loudness;
    std::vector<TruePeak> truePeaks;
    // The part being measured, converted to 16-bit values, interleaved. Only add() writes it,
    // while no job runs.
    std::vector<short> interleaved;

    Meter(unsigned channelCount, unsigned long sampleRate)
        : metered(isMeteredRate(sampleRate)),
          loudness(metered ? channelCount : 0, ChannelLoudness(sampleRate)),
          truePeaks(metered ? channelCount : 0, TruePeak(sampleRate)) {}
};

SoundStatistics::SoundStatistics(const WavHeader& header)
    : wide_(header.bitsPerSample > 8),
      channels_(std::max<int>(header.channels, 1)),
      levels_(static_cast<std::size_t>(channels_)),
      meter_(std::make_unique<Meter>(static_cast<unsigned>(channels_), header.sampleRate)) {}

SoundStatistics::~SoundStatistics() = default;

template <bool wide>
void SoundStatistics::measureLevels(std::size_t c, const std::uint8_t* frames,
                                    std::size_t frameCount) {
    constexpr std::int32_t fullScale = wide ? 32768 : 128;
    constexpr std::size_t sampleBytes = wide ? 2 : 1;
    const auto channels = static_cast<std::size_t>(channels_);
    {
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

void SoundStatistics::convertForMeter(const std::uint8_t* frames, std::size_t frameCount) {
    const auto channels = static_cast<std::size_t>(channels_);
    const std::size_t samples = frameCount * channels;
    std::vector<short>& interleaved = meter_->interleaved;
    interleaved.resize(samples);
    if (wide_ && std::endian::native == std::endian::little) {
        std::memcpy(interleaved.data(), frames, samples * sizeof(short));
    } else {
        for (std::size_t i = 0; i < samples; ++i) {
            // An 8-bit step is 256 16-bit steps: both read the same fraction of full scale.
            interleaved[i] = wide_ ? loadI16(frames + 2 * i)
                                   : static_cast<short>((frames[i] - 128) * 256);
        }
    }
}

void SoundStatistics::measurePart(const std::uint8_t* frames, std::size_t frameCount) {
    convertForMeter(frames, frameCount);
    Meter& meter = *meter_;
    std::vector<std::function<void()>> jobs;
    const std::size_t channels = static_cast<std::size_t>(channels_);
    for (std::size_t c = 0; c < meter.loudness.size(); ++c) {
        const short* samples = meter.interleaved.data() + c;
        jobs.emplace_back([&meter, c, samples, frameCount, channels] {
            meter.loudness[c].add(samples, frameCount, channels);
        });
        jobs.emplace_back([&meter, c, samples, frameCount, channels] {
            meter.truePeaks[c].add(samples, frameCount, channels);
        });
    }
    for (std::size_t c = 0; c < channels; ++c) {
        jobs.emplace_back([this, c, frames, frameCount] {
            if (wide_) {
                measureLevels<true>(c, frames, frameCount);
            } else {
                measureLevels<false>(c, frames, frameCount);
            }
        });
    }
    // Each job writes only its own channel's state of one figure and reads the part and its
    // converted copy. A short part, the last job, and a job that gets no thread run here.
    std::vector<std::future<void>> running;
    for (std::size_t j = 0; j + 1 < jobs.size(); ++j) {
        if (frameCount < threadedFrames) {
            jobs[j]();
            continue;
        }
        try {
            running.push_back(std::async(std::launch::async, jobs[j]));
        } catch (const std::system_error&) {
            jobs[j]();
        }
    }
    jobs.back()();
    for (std::future<void>& job : running) {
        job.get();
    }
}

void SoundStatistics::add(std::span<const std::uint8_t> frames) {
    const std::size_t frameSize = (wide_ ? 2u : 1u) * static_cast<std::size_t>(channels_);
    const std::size_t frameCount = frames.size() / frameSize;
    for (std::size_t done = 0; done < frameCount;) {
        const std::size_t count = std::min(meterFrames, frameCount - done);
        measurePart(frames.data() + done * frameSize, count);
        done += count;
    }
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
    if (!meter_->metered || framesSeen_ == 0) {
        return figures;
    }
    const LoudnessFigures loudness = loudnessOf(meter_->loudness);
    figures.loudnessLufs = loudness.integratedLufs;
    figures.loudnessRangeLu = loudness.rangeLu;
    double truePeak = 0.0;
    for (const TruePeak& channel : meter_->truePeaks) {
        truePeak = std::max(truePeak, channel.peak());
    }
    figures.truePeakDbtp = decibels(truePeak);
    return figures;
}

}  // namespace tessarune
