// Loudness and loudness range as broadcast meters read them: each channel K-weighted, its
// mean square taken over 100 ms stretches, gated 400 ms blocks and 3 s windows built from them.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace tessarune {

// One channel's weighted mean squares. Each channel is measured by its own object, so that
// the channels can be measured on threads of their own.
class ChannelLoudness {
public:
    explicit ChannelLoudness(unsigned long sampleRate);

    // Samples of this channel, in order, taken every `stride` values from `samples` (16-bit
    // values; an 8-bit value counts 256 times over).
    void add(const short* samples, std::size_t count, std::size_t stride);
    // The sum of the weighted squares of each whole 100 ms stretch so far.
    const std::vector<double>& stretches() const { return stretches_; }

private:
    struct Biquad {
        double b0, b1, b2, a1, a2;
        double s1 = 0.0, s2 = 0.0;
    };

    Biquad shelf_;
    Biquad highPass_;
    std::size_t stretchFrames_;
    std::size_t inStretch_ = 0;
    double sum_ = 0.0;
    std::vector<double> stretches_;
};

struct LoudnessFigures {
    // Empty for a sound without a 400 ms block above the absolute gate.
    std::optional<double> integratedLufs;
    // Empty when there is no integrated loudness; 0 for a sound shorter than one 3 s window.
    std::optional<double> rangeLu;
};

// The figures of channels measured over the same frames, each channel weighing the same.
LoudnessFigures loudnessOf(const std::vector<ChannelLoudness>& channels);

// Frames in a 100 ms stretch, rounded as the meters round it.
std::size_t stretchFramesAt(unsigned long sampleRate);

}  // namespace tessarune
