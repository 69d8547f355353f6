/*
 * Combines a generated waveform with PCM samples in place, one block of frames at a time. Three
 * factories decode the settings from two parameter blocks and choose the 8-bit or 16-bit class
 * once, which keeps the width test out of the sample loops. An effect's generator carries its
 * position from one call to the next, so the blocks of a range must arrive in order and in whole
 * frames. When the mix mode scales, scan must have covered the whole range before process starts,
 * because process turns the peaks found there into scales.
 */
#include "effects/waveform_effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "effects/waveform_generator.h"
#include "formats/mixing.h"
#include "formats/sample_access.h"

namespace tessarune {

namespace {

template <bool wide>
int waveSample(double w) {
    return wide ? waveSample16(w) : waveSample8(w);
}

// A sum of two channel values combined as mixInto combines it, with the channel's own scale.
template <bool wide>
int combineSum(int sum, MixMode mode, MixScale run) {
    // The runtime mode becomes a template argument here. A value with no case of its own, which a
    // stored parameter byte may hold, is combined as mixRaw.
    switch (mode) {
        case mixHalf:
            return combineAs<mixHalf, wide>(sum, run);
        case mixSmart:
            return combineAs<mixSmart, wide>(sum, run);
        case mixVolumeTweak:
            return combineAs<mixVolumeTweak, wide>(sum, run);
        default:
            return combineAs<mixRaw, wide>(sum, run);
    }
}

// These modes need the range's peak before the first sample can be written; the others ask for no
// scan.
constexpr bool scansSums(MixMode mode) {
    return mode == mixSmart || mode == mixVolumeTweak;
}

// Mix (sign +1) or Subtract (sign −1): a scaling mode's first pass finds each channel's
// largest |sum| over the range with a generator of its own, as Paste Mix's scan does.
template <bool wide>
class MixWaveform final : public BlockEffect {
  public:
    // Both generators get the same settings, so they give the same values frame for frame, noise
    // included. Sharing one would make process start where scan stopped. Any channel count but 2
    // is handled as mono.
    MixWaveform(const WavHeader& header, const WaveformParams& params, std::int64_t rangeFrames,
                int sign)
        : channels_(header.channels == 2 ? 2 : 1),
          mode_(params.mixMode),
          sign_(sign),
          scanned_(params, header.sampleRate, rangeFrames),
          generator_(params, header.sampleRate, rangeFrames) {}

    bool needsFirstPass() const override { return scansSums(mode_); }

    void scan(std::span<const std::uint8_t> frames) override {
        const std::size_t samples = frames.size() / sampleBytes<wide>;
        for (std::size_t k = 0; k < samples; k += static_cast<std::size_t>(channels_)) {
            // One value is drawn per frame, outside the channel loop; drawing inside it would run
            // a stereo waveform at twice the speed. Negating the rounded sample makes Subtract the
            // exact mirror of Mix.
            const int w = sign_ * waveSample<wide>(scanned_.next());
            for (int c = 0; c < channels_; ++c) {
                const int sum =
                    loadSample<wide>(
                        &frames[(k + static_cast<std::size_t>(c)) * sampleBytes<wide>]) +
                    w;
                // The sum stays unclipped in an int: at 16 bits, 30000 + 20000 records a peak of
                // 50000.
                peaks_[static_cast<std::size_t>(c)] =
                    std::max(peaks_[static_cast<std::size_t>(c)], sum < 0 ? -sum : sum);
            }
        }
    }

    void process(std::span<std::uint8_t> frames) override {
        // Process leaves the peaks alone, so successive blocks get equal scales and the level does
        // not step between them. In mono only the first scale is read.
        const std::array<MixScale, 2> scales{scaleForPeak(peaks_[0], mode_, channelLimit<wide>),
                                             scaleForPeak(peaks_[1], mode_, channelLimit<wide>)};
        const std::size_t samples = frames.size() / sampleBytes<wide>;
        for (std::size_t k = 0; k < samples; k += static_cast<std::size_t>(channels_)) {
            const int w = sign_ * waveSample<wide>(generator_.next());
            for (int c = 0; c < channels_; ++c) {
                std::uint8_t* sample =
                    &frames[(k + static_cast<std::size_t>(c)) * sampleBytes<wide>];
                storeSample<wide>(sample, combineSum<wide>(loadSample<wide>(sample) + w, mode_,
                                                           scales[static_cast<std::size_t>(c)]));
            }
        }
    }

  private:
    int channels_;
    MixMode mode_;
    int sign_;
    WaveformGenerator scanned_;
    WaveformGenerator generator_;
    // Starting at the limit rather than 0 means a scan can only raise a peak, so scaleForPeak
    // never receives less than channelLimit, even for a silent range.
    std::array<int, 2> peaks_{channelLimit<wide>, channelLimit<wide>};
};

template <bool wide>
class Modulate final : public BlockEffect {
  public:
    // A stored depth of 10000 becomes 1.0; the clamp to 0 to 1 keeps the tremolo gain from turning
    // negative.
    Modulate(const WavHeader& header, const WaveformParams& params, std::int64_t rangeFrames)
        : channels_(header.channels == 2 ? 2 : 1),
          ring_(params.modulation == ModulationKind::ring),
          depth_(std::clamp(params.depthHundredths / 10000.0, 0.0, 1.0)),
          generator_(params, header.sampleRate, rangeFrames) {}

    void process(std::span<std::uint8_t> frames) override {
        const std::size_t samples = frames.size() / sampleBytes<wide>;
        for (std::size_t k = 0; k < samples; k += static_cast<std::size_t>(channels_)) {
            const double w = generator_.next();
            // With a depth of 0.5, w = 0 gives a tremolo gain of 0.75, so a sample of 1000 becomes
            // 750. A ring gain below 0 flips the sample's sign.
            const double gain = ring_ ? w : 1.0 - depth_ + depth_ * (w + 1.0) / 2.0;
            for (int c = 0; c < channels_; ++c) {
                std::uint8_t* sample =
                    &frames[(k + static_cast<std::size_t>(c)) * sampleBytes<wide>];
                const double product = static_cast<double>(loadSample<wide>(sample)) * gain;
                // The limit matters even at full gain: ring modulation with w = −1 turns −32768
                // into 32768, one past the 16-bit maximum.
                storeSample<wide>(sample, saturatedSample<wide>(std::llround(product)));
            }
        }
    }

  private:
    int channels_;
    bool ring_;
    double depth_;
    WaveformGenerator generator_;
};

template <template <bool> class Effect, typename... Extra>
std::unique_ptr<BlockEffect> makeAtWidth(const WavHeader& header, Extra... extra) {
    // Any bit depth other than 16 takes the 8-bit class.
    if (header.bitsPerSample == 16) {
        return std::make_unique<Effect<true>>(header, extra...);
    }
    return std::make_unique<Effect<false>>(header, extra...);
}

}  // namespace

std::unique_ptr<BlockEffect> mixWaveformBlocks(const WavHeader& header,
                                               const ParameterBlock& params,
                                               const ParameterBlock& params2,
                                               std::int64_t rangeFrames) {
    return makeAtWidth<MixWaveform>(header, waveformParamsFrom(params, params2), rangeFrames, 1);
}

std::unique_ptr<BlockEffect> subtractWaveformBlocks(const WavHeader& header,
                                                    const ParameterBlock& params,
                                                    const ParameterBlock& params2,
                                                    std::int64_t rangeFrames) {
    return makeAtWidth<MixWaveform>(header, waveformParamsFrom(params, params2), rangeFrames, -1);
}

std::unique_ptr<BlockEffect> modulateBlocks(const WavHeader& header, const ParameterBlock& params,
                                            const ParameterBlock& params2,
                                            std::int64_t rangeFrames) {
    return makeAtWidth<Modulate>(header, waveformParamsFrom(params, params2), rangeFrames);
}

}  // namespace tessarune
