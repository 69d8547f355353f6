#include "formats/loudness_meter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace tessarune {

namespace {

constexpr std::size_t blockStretches = 4;
constexpr std::size_t windowStretches = 30;
// Windows for the range start every second.
constexpr std::size_t windowHop = 10;
constexpr double absoluteGateLufs = -70.0;
constexpr double integratedRelativeGateLu = -10.0;
constexpr double rangeRelativeGateLu = -20.0;

double energyToLoudness(double energy) { return 10 * std::log10(energy) - 0.691; }
double loudnessToEnergy(double lufs) { return std::pow(10.0, (lufs + 0.691) / 10); }

double meanOf(const std::vector<double>& energies) {
    return std::accumulate(energies.begin(), energies.end(), 0.0) /
           static_cast<double>(energies.size());
}

// The mean energy of each span of `length` stretches ending every `hop` stretches from the
// first whole one, of those above the absolute gate.
std::vector<double> gatedSpans(const std::vector<double>& stretchEnergies, std::size_t length,
                               std::size_t hop) {
    std::vector<double> spans;
    const double gate = loudnessToEnergy(absoluteGateLufs);
    for (std::size_t end = length; end <= stretchEnergies.size(); end += hop) {
        const double energy =
            std::accumulate(stretchEnergies.begin() + static_cast<std::ptrdiff_t>(end - length),
                            stretchEnergies.begin() + static_cast<std::ptrdiff_t>(end), 0.0) /
            static_cast<double>(length);
        if (energy >= gate) {
            spans.push_back(energy);
        }
    }
    return spans;
}

std::vector<double> aboveRelativeGate(const std::vector<double>& energies, double gateLu) {
    const double gate = meanOf(energies) * std::pow(10.0, gateLu / 10);
    std::vector<double> kept;
    std::copy_if(energies.begin(), energies.end(), std::back_inserter(kept),
                 [gate](double e) { return e >= gate; });
    return kept;
}

std::optional<double> integratedLoudness(const std::vector<double>& stretchEnergies) {
    const std::vector<double> blocks = gatedSpans(stretchEnergies, blockStretches, 1);
    if (blocks.empty()) {
        return std::nullopt;
    }
    return energyToLoudness(meanOf(aboveRelativeGate(blocks, integratedRelativeGateLu)));
}

double loudnessRange(const std::vector<double>& stretchEnergies) {
    const std::vector<double> windows = gatedSpans(stretchEnergies, windowStretches, windowHop);
    if (windows.empty()) {
        return 0.0;
    }
    std::vector<double> kept = aboveRelativeGate(windows, rangeRelativeGateLu);
    std::sort(kept.begin(), kept.end());
    const auto rank = [&kept](double fraction) {
        return kept[static_cast<std::size_t>(static_cast<double>(kept.size() - 1) * fraction + 0.5)];
    };
    return energyToLoudness(rank(0.95)) - energyToLoudness(rank(0.10));
}

}  // namespace

std::size_t stretchFramesAt(unsigned long sampleRate) { return (sampleRate + 5) / 10; }

// The weighting's two stages, a high shelf and a high-pass, from their analogue prototypes at
// the rate, so that at 48 kHz they are the recommendation's own coefficients.
ChannelLoudness::ChannelLoudness(unsigned long sampleRate)
    : stretchFrames_(stretchFramesAt(sampleRate)) {
    const double rate = static_cast<double>(sampleRate);
    {
        const double f0 = 1681.974450955533;
        const double gain = 3.999843853973347;
        const double q = 0.7071752369554196;
        const double k = std::tan(std::numbers::pi * f0 / rate);
        const double vh = std::pow(10.0, gain / 20);
        const double vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1 + k / q + k * k;
        shelf_ = {(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0,
                  (vh - vb * k / q + k * k) / a0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    }
    {
        const double f0 = 38.13547087602444;
        const double q = 0.5003270373238773;
        const double k = std::tan(std::numbers::pi * f0 / rate);
        const double a0 = 1 + k / q + k * k;
        highPass_ = {1.0, -2.0, 1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    }
}

void ChannelLoudness::add(const short* samples, std::size_t count, std::size_t stride) {
    // Locals keep the filters' state in registers through the loop.
    Biquad shelf = shelf_;
    Biquad highPass = highPass_;
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(stretchFrames_ - inStretch_, count - done);
        double sum = sum_;
        for (std::size_t i = 0; i < n; ++i) {
            const double x = samples[(done + i) * stride] / 32768.0;
            const double y = shelf.b0 * x + shelf.s1;
            shelf.s1 = shelf.b1 * x - shelf.a1 * y + shelf.s2;
            shelf.s2 = shelf.b2 * x - shelf.a2 * y;
            const double z = highPass.b0 * y + highPass.s1;
            highPass.s1 = highPass.b1 * y - highPass.a1 * z + highPass.s2;
            highPass.s2 = highPass.b2 * y - highPass.a2 * z;
            sum += z * z;
        }
        done += n;
        inStretch_ += n;
        sum_ = sum;
        if (inStretch_ == stretchFrames_) {
            stretches_.push_back(sum_ / static_cast<double>(stretchFrames_));
            sum_ = 0.0;
            inStretch_ = 0;
        }
    }
    shelf_ = shelf;
    highPass_ = highPass;
}

LoudnessFigures loudnessOf(const std::vector<ChannelLoudness>& channels) {
    std::size_t stretches = channels.empty() ? 0 : channels[0].stretches().size();
    for (const ChannelLoudness& channel : channels) {
        stretches = std::min(stretches, channel.stretches().size());
    }
    std::vector<double> energies(stretches, 0.0);
    for (const ChannelLoudness& channel : channels) {
        for (std::size_t i = 0; i < stretches; ++i) {
            energies[i] += channel.stretches()[i];
        }
    }
    LoudnessFigures figures;
    figures.integratedLufs = integratedLoudness(energies);
    if (figures.integratedLufs) {
        figures.rangeLu = loudnessRange(energies);
    }
    return figures;
}

}  // namespace tessarune
