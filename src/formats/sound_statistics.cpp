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

// The loudness and its range over all channels, and the true peak of each channel in a state
// of its own: the 4x oversampling is most of the work, and so the channels share it out.
struct SoundStatistics::Meter {
    MeterState loudness;
    std::vector<std::unique_ptr<MeterState>> truePeaks;
    // The part being measured, converted: interleaved, and each channel on its own (the same
    // as interleaved for one channel). Only add() writes them, while no job runs.
    std::vector<short> interleaved;
    std::vector<std::vector<short>> channels;

    Meter(unsigned channelCount, unsigned long sampleRate)
        : loudness(channelCount, sampleRate, EBUR128_MODE_I | EBUR128_MODE_LRA),
          channels(channelCount > 1 ? channelCount : 0) {
        for (unsigned c = 0; c < channelCount; ++c) {
            truePeaks.push_back(std::make_unique<MeterState>(1, sampleRate, EBUR128_MODE_TRUE_PEAK));
        }
    }

    const std::vector<short>& channel(std::size_t c) const {
        return channels.empty() ? interleaved : channels[c];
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
                level.clips.atFullScale(value);
            } else {
                level.clips.belowFullScale();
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
    for (std::size_t c = 0; c < meter_->channels.size(); ++c) {
        std::vector<short>& channel = meter_->channels[c];
        channel.resize(frameCount);
        for (std::size_t i = 0; i < frameCount; ++i) {
            channel[i] = interleaved[i * channels + c];
        }
    }
}

void SoundStatistics::measurePart(const std::uint8_t* frames, std::size_t frameCount) {
    convertForMeter(frames, frameCount);
    Meter& meter = *meter_;
    std::vector<std::function<void()>> jobs;
    jobs.emplace_back([&meter, frameCount] { meter.loudness.add(meter.interleaved.data(), frameCount); });
    for (std::size_t c = 0; c < meter.truePeaks.size(); ++c) {
        jobs.emplace_back(
            [&meter, c, frameCount] { meter.truePeaks[c]->add(meter.channel(c).data(), frameCount); });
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
    double truePeak = 0.0;
    for (const std::unique_ptr<MeterState>& channel : meter_->truePeaks) {
        double channelPeak = 0.0;
        if (channel->state() == nullptr ||
            ebur128_true_peak(channel->state(), 0, &channelPeak) != EBUR128_SUCCESS) {
            return figures;
        }
        truePeak = std::max(truePeak, channelPeak);
    }
    figures.truePeakDbtp = decibels(truePeak);
    return figures;
}

}  // namespace tessarune
