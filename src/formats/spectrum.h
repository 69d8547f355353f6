// The spectrum of a sound: per channel the average power of Hann-windowed FFTs that overlap
// by half, as a level in dB against frequency.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "formats/wav_header.h"

namespace tessarune {

inline constexpr int smallestFftSize = 256;
inline constexpr int largestFftSize = 65536;
inline constexpr int defaultFftSize = 4096;

// A power of two from smallestFftSize to largestFftSize.
bool isFftSize(int size);

// The level of a bin without any power: silence reads this low rather than minus infinity.
inline constexpr double spectrumFloorDb = -200.0;

struct Spectrum {
    int fftSize = 0;
    std::uint32_t sampleRate = 0;
    // The windows averaged; 0 for a sound without a frame.
    std::int64_t windows = 0;
    // Per channel, fftSize / 2 + 1 levels from 0 Hz to half the sample rate, in dB relative
    // to full scale: a full-scale sine at a bin's frequency reads 0 dB there.
    std::vector<std::vector<double>> levelsDb;

    double binFrequency(std::size_t bin) const {
        return fftSize == 0 ? 0.0 : static_cast<double>(bin) * sampleRate / fftSize;
    }
};

// Measures a sound that arrives in parts of whole frames, in order; the spectrum does not
// depend on where the parts are cut. A sound shorter than one window is measured as one
// window padded with silence.
class SpectrumMeter {
public:
    // 8- or 16-bit PCM, one or two channels, as the header says; fftSize as isFftSize.
    SpectrumMeter(const WavHeader& header, int fftSize);
    ~SpectrumMeter();
    SpectrumMeter(const SpectrumMeter&) = delete;
    SpectrumMeter& operator=(const SpectrumMeter&) = delete;

    void add(std::span<const std::uint8_t> frames);
    Spectrum finish();

private:
    struct Transform;

    void transformWindow(std::size_t channel, const double* samples);

    WavHeader header_;
    int fftSize_;
    std::unique_ptr<Transform> transform_;
    // Per channel, the samples (fractions of full scale) not yet past a whole window.
    std::vector<std::vector<double>> pending_;
    std::vector<std::vector<double>> power_;
    std::int64_t windows_ = 0;
};

// "Frequency (Hz),Left (dB),Right (dB)" (or "Level (dB)" for one channel), then a line per
// bin; numbers are written with a '.'.
std::string spectrumCsv(const Spectrum& spectrum);

}  // namespace tessarune
