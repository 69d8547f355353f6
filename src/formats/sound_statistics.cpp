#include "formats/sound_statistics.h"

#include <ebur128.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <system_error>

#include "formats/little_endian.h"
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

// The meter's answers: -HUGE_VAL for a sound without a gated block.
std::optional<double> finiteOrEmpty(int status, double value) {
    if (status != EBUR128_SUCCESS || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// The weighting filter's shelf lies at 1682 Hz, so that loudness exists only above twice
// that; the library takes rates up to 2.8 MHz (and fails on some far below this floor).
bool isMeteredRate(unsigned long sampleRate) {
    return sampleRate >= 4000 && sampleRate <= 2822400;
}

}  // namespace

// One state of the loudness library over one stream of samples.
class MeterState {
public:
    MeterState(unsigned channels, unsigned long sampleRate, int mode)
        : state_(isMeteredRate(sampleRate) ? ebur128_init(channels, sampleRate, mode) : nullptr),
          working_(state_ != nullptr) {}
    ~MeterState() {
        if (state_ != nullptr) {
            ebur128_destroy(&state_);
        }
    }
    MeterState(const MeterState&) = delete;
    MeterState& operator=(const MeterState&) = delete;

    void add(const short* frames, std::size_t frameCount) {
        if (working_ && ebur128_add_frames_short(state_, frames, frameCount) != EBUR128_SUCCESS) {
            working_ = false;
        }
    }
    // Empty once the state could not take a part, or when it could not be made.
    ebur128_state* state() const { return working_ ? state_ : nullptr; }

private:
    ebur128_state* state_;
    bool working_;
};

// The loudness and its range over all channels, and the true peak of each channel, which the
// channels share out.
struct SoundStatistics::Meter {
    MeterState loudness;
    std::vector<TruePeak> truePeaks;
    bool measuresTruePeak;
    // The part being measured, converted to 16-bit values, interleaved. Only add() writes it,
    // while no job runs.
    std::vector<short> interleaved;

    Meter(unsigned channelCount, unsigned long sampleRate)
        : loudness(channelCount, sampleRate, EBUR128_MODE_I | EBUR128_MODE_LRA),
          truePeaks(channelCount, TruePeak(sampleRate)),
          measuresTruePeak(isMeteredRate(sampleRate)) {}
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
    jobs.emplace_back([&meter, frameCount] { meter.loudness.add(meter.interleaved.data(), frameCount); });
    for (std::size_t c = 0; meter.measuresTruePeak && c < meter.truePeaks.size(); ++c) {
        jobs.emplace_back(
            [&meter, c, frameCount, channels = meter.truePeaks.size()] {
                meter.truePeaks[c].add(meter.interleaved.data() + c, frameCount, channels);
            });
    }
    // Each job writes only its own state and reads the converted part; the levels are this
    // thread's. A short part, and a job that gets no thread, run here.
    std::vector<std::future<void>> running;
    for (const std::function<void()>& job : jobs) {
        if (frameCount < threadedFrames) {
            job();
            continue;
        }
        try {
            running.push_back(std::async(std::launch::async, job));
        } catch (const std::system_error&) {
            job();
        }
    }
    if (wide_) {
        measureLevels<true>(frames, frameCount);
    } else {
        measureLevels<false>(frames, frameCount);
    }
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
    ebur128_state* state = meter_->loudness.state();
    if (state == nullptr || framesSeen_ == 0) {
        return figures;
    }
    double loudness = 0.0;
    const int loudnessStatus = ebur128_loudness_global(state, &loudness);
    figures.loudnessLufs = finiteOrEmpty(loudnessStatus, loudness);
    if (figures.loudnessLufs) {
        double range = 0.0;
        const int rangeStatus = ebur128_loudness_range(state, &range);
        figures.loudnessRangeLu = finiteOrEmpty(rangeStatus, range);
    }
    if (!meter_->measuresTruePeak) {
        return figures;
    }
    double truePeak = 0.0;
    for (const TruePeak& channel : meter_->truePeaks) {
        truePeak = std::max(truePeak, channel.peak());
    }
    figures.truePeakDbtp = decibels(truePeak);
    return figures;
}

}  // namespace tessarune
