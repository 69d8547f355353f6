// The true peak of one channel: the highest level between its samples, read from the sound
// oversampled as a broadcast meter does.
#pragma once

#include <cstddef>
#include <vector>

namespace tessarune {

// Oversampled 4x below 96 kHz, 2x below 192 kHz, not at all above: the samples themselves.
// The interpolator is the 49-tap Hann-windowed sinc that loudness meters use, split into one
// 12-tap (24 at 2x) filter per phase, so that the figures agree with theirs.
class TruePeak {
public:
    explicit TruePeak(unsigned long sampleRate);

    // Samples of this channel, in order, taken every `stride` values from `samples` (16-bit
    // values; an 8-bit value counts 256 times over). A long part is measured on threads too.
    void add(const short* samples, std::size_t count, std::size_t stride);
    // As a fraction of full scale; never below the sample peak.
    double peak() const { return peak_; }

private:
    struct Phase {
        // Coefficient t reads the sample nearest + t back.
        std::vector<float> coefficients;
        std::size_t nearest = 0;
    };

    static void addTap(Phase& phase, float coefficient, std::size_t delay);
    float measureRun(std::vector<float>& buffer, const short* samples, std::size_t count,
                     std::size_t stride, float peak) const;
    float measureStretch(const float* newest, std::size_t count, float peak) const;

    std::vector<Phase> phases_;
    // The louder a stretch of samples may read between them, at most, for its loudest one.
    float gain_ = 1.0f;
    std::size_t history_ = 0;
    // The last history_ samples of the sound, then the part being measured.
    std::vector<float> samples_;
    float peak_ = 0.0f;
};

}  // namespace tessarune
