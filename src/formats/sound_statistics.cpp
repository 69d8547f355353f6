#include "formats/sound_statistics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "formats/loudness_meter.h"
#include "formats/measuring_threads.h"
#include "formats/sample_access.h"
#include "formats/true_peak.h"
#include "formats/vector_clones.h"

namespace tessarune {

namespace {

// Frames measured at a time: long enough that starting the jobs' threads costs little against
// their work (24 seconds at 44.1 kHz), short enough to keep the two copies small (4 MiB each
// for 16-bit stereo).
constexpr std::size_t meterFrames = std::size_t{1} << 20;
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

// Frames whose levels are summed at a time: their sum fits 32 bits, and a stretch with no
// sample at full scale, as most are, needs no look at each sample for clipping.
constexpr std::size_t levelFrames = 4096;

// A sample of the meter's copy as its value in the sound's width: the copy holds an 8-bit
// value 256 times over.
template <bool wide>
constexpr std::int32_t valueOfCopy(short sample) {
    return wide ? std::int32_t{sample} : std::int32_t{sample} / 256;
}

// Both tests are made, without a branch between them, so that loops over samples vectorise.
template <bool wide>
constexpr bool isAtFullScale(std::int32_t value) {
    return (static_cast<std::int32_t>(value == lowestSample<wide>) |
            static_cast<std::int32_t>(value == highestSample<wide>)) != 0;
}

struct LevelSums {
    std::int32_t peak = 0;
    std::int32_t sum = 0;
    std::uint64_t sumOfSquares = 0;
    bool atFullScale = false;
};

// The sums of `count` samples of one channel (at most levelFrames), every `stride` values: a
// stride known here (Stride, or 0 when it is not) lets the loop read whole vectors.
template <bool wide, std::size_t Stride>
TESSARUNE_VECTOR_CLONES LevelSums levelSumsOf(const short* samples, std::size_t count,
                                              std::size_t strideGiven) {
    const std::size_t stride = Stride == 0 ? strideGiven : Stride;
    std::int32_t peak = 0;
    std::int32_t sum = 0;
    std::int64_t sumOfSquares = 0;
    std::int32_t atFullScale = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t value = valueOfCopy<wide>(samples[i * stride]);
        peak = std::max(peak, value < 0 ? -value : value);
        sum += value;
        sumOfSquares += std::int64_t{value} * value;
        atFullScale |= static_cast<std::int32_t>(isAtFullScale<wide>(value));
    }
    return {peak, sum, static_cast<std::uint64_t>(sumOfSquares), atFullScale != 0};
}

}  // namespace

// The loudness and the true peak of each channel: the channels, and the two figures of each,
// share the work out to threads.
struct SoundStatistics::Meter {
    bool metered;
    std::vector<ChannelLoudness> loudness;
    std::vector<TruePeak> truePeaks;
    // The parts being measured, converted to 16-bit values, interleaved: add() fills one
    // while the jobs of the part before read the other.
    std::array<std::vector<short>, 2> copies;
    std::size_t nextCopy = 0;
    // The jobs of the last part; none of them while add() starts the next part's.
    JobGroup running;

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

// The jobs still running end before the parts they read.
SoundStatistics::~SoundStatistics() = default;

// All jobs end before a failure of one (for want of memory) reaches the caller.
void SoundStatistics::awaitMeasured() { meter_->running.wait(); }

template <bool wide, std::size_t Stride>
void SoundStatistics::measureLevels(std::size_t c, const short* part, std::size_t frameCount) {
    const std::size_t stride = static_cast<std::size_t>(channels_);
    Channel& level = levels_[c];
    for (std::size_t done = 0; done < frameCount; done += levelFrames) {
        const short* samples = part + c + done * stride;
        const std::size_t count = std::min(levelFrames, frameCount - done);
        const LevelSums sums = levelSumsOf<wide, Stride>(samples, count, stride);
        level.peak = std::max(level.peak, sums.peak);
        level.sum += sums.sum;
        level.sumOfSquares += sums.sumOfSquares;
        if (!sums.atFullScale) {
            level.clips.belowFullScale();
            continue;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::int32_t value = valueOfCopy<wide>(samples[i * stride]);
            if (isAtFullScale<wide>(value)) {
                level.clips.atFullScale(value);
            } else {
                level.clips.belowFullScale();
            }
        }
    }
}

// Appends the frames to the part being gathered.
void SoundStatistics::convertForMeter(const std::uint8_t* frames, std::size_t frameCount,
                                      std::vector<short>& interleaved) const {
    const std::size_t samples = frameCount * static_cast<std::size_t>(channels_);
    const std::size_t kept = interleaved.size();
    interleaved.resize(kept + samples);
    short* to = interleaved.data() + kept;
    if (wide_ && std::endian::native == std::endian::little) {
        std::memcpy(to, frames, samples * sizeof(short));
    } else {
        for (std::size_t i = 0; i < samples; ++i) {
            // An 8-bit step is 256 16-bit steps: both read the same fraction of full scale.
            const auto at = static_cast<std::ptrdiff_t>(i);
            to[i] = static_cast<short>(wide_ ? sampleValueAt<true>(frames, at)
                                             : sampleValueAt<false>(frames, at) * 256);
        }
    }
}

// Measures the part gathered so far, and gathers the next one in the other copy.
void SoundStatistics::measurePart() {
    Meter& meter = *meter_;
    std::vector<short>& copy = meter.copies[meter.nextCopy];
    const std::size_t frameCount = copy.size() / static_cast<std::size_t>(channels_);
    if (frameCount == 0) {
        return;
    }
    meter.nextCopy ^= 1;
    awaitMeasured();
    meter.copies[meter.nextCopy].clear();
    const short* part = copy.data();
    const std::size_t channels = static_cast<std::size_t>(channels_);
    std::vector<std::function<void()>> jobs;
    for (std::size_t c = 0; c < channels; ++c) {
        const short* samples = part + c;
        if (c < meter.loudness.size()) {
            jobs.emplace_back([&meter, c, samples, frameCount, channels] {
                meter.loudness[c].add(samples, frameCount, channels);
            });
            jobs.emplace_back([&meter, c, samples, frameCount, channels] {
                meter.truePeaks[c].add(samples, frameCount, channels);
            });
        }
        jobs.emplace_back([this, c, part, frameCount] {
            switch (channels_) {
                case 1:
                    return wide_ ? measureLevels<true, 1>(c, part, frameCount)
                                 : measureLevels<false, 1>(c, part, frameCount);
                case 2:
                    return wide_ ? measureLevels<true, 2>(c, part, frameCount)
                                 : measureLevels<false, 2>(c, part, frameCount);
                default:
                    return wide_ ? measureLevels<true, 0>(c, part, frameCount)
                                 : measureLevels<false, 0>(c, part, frameCount);
            }
        });
    }
    // Each job writes only its own channel's state of one figure and reads the copy, while
    // the caller reads the next part: they are awaited before the next part's jobs start, and
    // by finish(). A short part, and a job that gets no thread, are measured here.
    for (std::function<void()>& job : jobs) {
        if (frameCount < threadedFrames) {
            job();
        } else {
            meter.running.start(std::move(job));
        }
    }
}

void SoundStatistics::add(std::span<const std::uint8_t> frames) {
    const std::size_t frameSize = (wide_ ? 2u : 1u) * static_cast<std::size_t>(channels_);
    const std::size_t frameCount = frames.size() / frameSize;
    for (std::size_t done = 0; done < frameCount;) {
        std::vector<short>& copy = meter_->copies[meter_->nextCopy];
        const std::size_t gathered = copy.size() / static_cast<std::size_t>(channels_);
        const std::size_t count = std::min(meterFrames - gathered, frameCount - done);
        convertForMeter(frames.data() + done * frameSize, count, copy);
        if (gathered + count == meterFrames) {
            measurePart();
        }
        done += count;
    }
    framesSeen_ += static_cast<std::int64_t>(frameCount);
}

SoundFigures SoundStatistics::finish() {
    measurePart();
    awaitMeasured();
    const double fullScale = wide_ ? 32768.0 : 128.0;
    SoundFigures figures;
    for (const Channel& level : levels_) {
        ChannelFigures channel;
        channel.peak = level.peak;
        channel.clipped = level.clips.clipped;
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
