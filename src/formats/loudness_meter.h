// Loudness and loudness range as broadcast meters read them: each channel K-weighted, its
// mean square taken over 100 ms stretches, gated 400 ms blocks and 3 s windows built from them.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace tessarune {

// One channel's weighted mean squares. Each channel is measured by its own object, so that
// the channels can be measured on threads of their own; a channel's own seconds are shared out
// to threads too. The filters start afresh at every 2 s segment, run in over the 300 ms before
// it: what they held before then has died away below what a double can hold, and so the
// figures are those of one filter over the whole sound and do not depend on where it is cut.
class ChannelLoudness {
public:
    explicit ChannelLoudness(unsigned long sampleRate);

    // Samples of this channel, in order, taken every `stride` values from `samples` (16-bit
    // values; an 8-bit value counts 256 times over).
    void add(const short* samples, std::size_t count, std::size_t stride);
    // The mean weighted square of each whole 100 ms stretch so far.
    std::vector<double> stretches() const;

    struct Biquad {
        double b0, b1, b2, a1, a2;
    };

private:
    void measureSegments(std::size_t first, std::size_t count);
    void measureSegment(std::size_t segment, std::size_t stretchCount, double* out) const;

    Biquad shelf_;
    Biquad highPass_;
    std::size_t stretchFrames_;
    std::size_t segmentFrames_;
    std::size_t runInFrames_;
    // The samples from the run-in of the first segment not yet measured on, from frame
    // pendingStart_ of the sound; frames_ taken in all.
    std::vector<short> pending_;
    std::size_t pendingStart_ = 0;
    std::size_t frames_ = 0;
    std::size_t segmentsMeasured_ = 0;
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
