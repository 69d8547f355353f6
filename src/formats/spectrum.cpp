/*
 * Turns interleaved PCM into one averaged power spectrum per channel and writes it as CSV text.
 * add() splits the bytes into a queue of samples per channel, passes complete windows through
 * transformWindow(), which adds the bin powers to running sums, and drops the samples no later
 * window needs. finish() divides the sums by the number of windows and converts them to dB, so it
 * comes after the last add(). The channels share one FFTW plan and its buffers, so their windows
 * are transformed one after another.
 */
#include "formats/spectrum.h"

#include <fftw3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "formats/sample_access.h"

namespace tessarune {

namespace {

// Dividing by size rather than size - 1 makes the window periodic, so that it sums to size / 2,
// which the scale in finish() relies on. For size 4 the values are 0, 0.5, 1, 0.5, with the sum 2.
std::vector<double> hannWindow(int size) {
    std::vector<double> window(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
        window[static_cast<std::size_t>(i)] =
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / size);
    }
    return window;
}

template <bool wide>
void appendChannels(std::vector<std::vector<double>>& pending, const std::uint8_t* frames,
                    std::size_t frameCount) {
    constexpr double fullScale = wide ? 32768.0 : 128.0;
    const std::size_t channels = pending.size();
    for (std::size_t c = 0; c < channels; ++c) {
        std::vector<double>& samples = pending[c];
        const std::uint8_t* sample = frames + c * sampleBytes<wide>;
        for (std::size_t i = 0; i < frameCount; ++i, sample += channels * sampleBytes<wide>) {
            samples.push_back(loadSample<wide>(sample) / fullScale);
        }
    }
}

}  // namespace

bool isFftSize(int size) {
    return size >= smallestFftSize && size <= largestFftSize &&
           std::has_single_bit(static_cast<unsigned>(size));
}

struct SpectrumMeter::Transform {
    // The plan is tied to the addresses of input and output, so both buffers must stay declared,
    // and so initialized, before it.
    explicit Transform(int size)
        : window(hannWindow(size)),
          input(fftw_alloc_real(static_cast<std::size_t>(size))),
          output(fftw_alloc_complex(static_cast<std::size_t>(size / 2 + 1))),
          plan(fftw_plan_dft_r2c_1d(size, input, output, FFTW_ESTIMATE)) {}
    ~Transform() {
        fftw_destroy_plan(plan);
        fftw_free(output);
        fftw_free(input);
    }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    std::vector<double> window;
    double* input;
    fftw_complex* output;
    fftw_plan plan;
};

SpectrumMeter::SpectrumMeter(const WavHeader& header, int fftSize)
    : header_(header),
      fftSize_(fftSize),
      transform_(std::make_unique<Transform>(fftSize)),
      pending_(std::max<std::size_t>(header.channels, 1)),
      power_(pending_.size(), std::vector<double>(static_cast<std::size_t>(fftSize / 2 + 1))) {}

// Defined here because the unique_ptr can delete a Transform only where that type is complete.
SpectrumMeter::~SpectrumMeter() = default;

void SpectrumMeter::transformWindow(std::size_t channel, const double* samples) {
    Transform& t = *transform_;
    for (std::size_t i = 0; i < t.window.size(); ++i) {
        t.input[i] = samples[i] * t.window[i];
    }
    fftw_execute(t.plan);
    std::vector<double>& power = power_[channel];
    for (std::size_t bin = 0; bin < power.size(); ++bin) {
        // Powers are summed rather than complex values, so a tone whose phase differs from window
        // to window does not cancel itself.
        power[bin] += t.output[bin][0] * t.output[bin][0] + t.output[bin][1] * t.output[bin][1];
    }
}

void SpectrumMeter::add(std::span<const std::uint8_t> frames) {
    const bool wide = header_.bitsPerSample == 16;
    const std::size_t frameBytes = (wide ? 2u : 1u) * pending_.size();
    const std::size_t frameCount = frames.size() / frameBytes;
    if (wide) {
        appendChannels<true>(pending_, frames.data(), frameCount);
    } else {
        appendChannels<false>(pending_, frames.data(), frameCount);
    }
    const auto size = static_cast<std::size_t>(fftSize_);
    const std::size_t hop = size / 2;
    const std::size_t available = pending_[0].size();
    std::size_t start = 0;
    // With size 4096 and 10000 samples queued, windows start at 0, 2048 and 4096; one at 6144
    // would need 10240. The first 6144 samples are then erased and 3856 stay for the next call,
    // which makes the result independent of the cuts between parts.
    for (; start + size <= available; start += hop) {
        for (std::size_t c = 0; c < pending_.size(); ++c) {
            transformWindow(c, pending_[c].data() + start);
        }
        ++windows_;
    }
    for (std::vector<double>& samples : pending_) {
        samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(start));
    }
}

Spectrum SpectrumMeter::finish() {
    const auto size = static_cast<std::size_t>(fftSize_);
    // Only a sound that never filled a window is padded; the leftover of a longer one is not
    // measured. Setting windows_ to 1 keeps a second finish() from adding the same samples again.
    if (windows_ == 0 && !pending_[0].empty()) {
        for (std::size_t c = 0; c < pending_.size(); ++c) {
            std::vector<double> padded = pending_[c];
            padded.resize(size, 0.0);
            transformWindow(c, padded.data());
        }
        windows_ = 1;
    }
    // A sine of amplitude A at a bin's frequency gives |X| = A * sum(window) / 2 there; the
    // Hann window sums to size / 2.
    const double scale = 4.0 / (static_cast<double>(size) * static_cast<double>(size) / 4.0);
    Spectrum spectrum{fftSize_, header_.sampleRate, windows_, {}};
    for (const std::vector<double>& power : power_) {
        std::vector<double> levels(power.size(), spectrumFloorDb);
        for (std::size_t bin = 0; windows_ > 0 && bin < power.size(); ++bin) {
            // With size 4096 a full-scale sine on a bin gives |X| = 1024 and a power of 1048576;
            // scale is 16 / 4096^2, so the mean is 1, or 0 dB.
            const double mean = power[bin] * scale / static_cast<double>(windows_);
            if (mean > 0.0) {
                levels[bin] = std::max(10.0 * std::log10(mean), spectrumFloorDb);
            }
        }
        spectrum.levelsDb.push_back(std::move(levels));
    }
    return spectrum;
}

std::string spectrumCsv(const Spectrum& spectrum) {
    const std::size_t channels = spectrum.levelsDb.size();
    std::string csv = "Frequency (Hz)";
    csv += channels == 2 ? ",Left (dB),Right (dB)\n" : ",Level (dB)\n";
    const std::size_t bins = channels == 0 ? 0 : spectrum.levelsDb[0].size();
    char number[32];
    for (std::size_t bin = 0; bin < bins; ++bin) {
        std::snprintf(number, sizeof number, "%.3f", spectrum.binFrequency(bin));
        csv += number;
        for (const std::vector<double>& levels : spectrum.levelsDb) {
            std::snprintf(number, sizeof number, ",%.2f", levels[bin]);
            csv += number;
        }
        csv += '\n';
    }
    return csv;
}

}  // namespace tessarune
