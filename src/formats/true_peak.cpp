#include "formats/true_peak.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessarune {

namespace {

constexpr int interpolatorTaps = 49;
// Coefficients smaller than this are left out, as the meters leave them out.
constexpr double negligible = 1e-6;
// Samples measured at a time: the stretch and its sums stay in the first-level cache.
constexpr std::size_t stretchSamples = 1024;

int oversamplingFor(unsigned long sampleRate) {
    if (sampleRate < 96000) {
        return 4;
    }
    return sampleRate < 192000 ? 2 : 1;
}

// The vector units of the machine, where it has wider ones than every x86-64 has.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TESSARUNE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TESSARUNE_VECTOR_CLONES
#endif

TESSARUNE_VECTOR_CLONES
float largestMagnitude(const float* values, std::size_t count) {
    float largest = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        largest = std::max(largest, std::fabs(values[i]));
    }
    return largest;
}

TESSARUNE_VECTOR_CLONES
void addScaled(float* sums, const float* values, float coefficient, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        sums[i] += coefficient * values[i];
    }
}

}  // namespace

TruePeak::TruePeak(unsigned long sampleRate) {
    const int factor = oversamplingFor(sampleRate);
    phases_.resize(static_cast<std::size_t>(factor));
    if (factor == 1) {
        return;
    }
    for (int j = 0; j < interpolatorTaps; ++j) {
        const double m = j - (interpolatorTaps - 1) / 2.0;
        const double x = m * std::numbers::pi / factor;
        double c = std::fabs(m) > negligible ? std::sin(x) / x : 1.0;
        c *= 0.5 * (1 - std::cos(2 * std::numbers::pi * j / (interpolatorTaps - 1)));
        if (std::fabs(c) > negligible) {
            Phase& phase = phases_[static_cast<std::size_t>(j % factor)];
            phase.coefficients.push_back(static_cast<float>(c));
            phase.delays.push_back(static_cast<std::size_t>(j / factor));
            history_ = std::max(history_, static_cast<std::size_t>(j / factor));
        }
    }
    for (const Phase& phase : phases_) {
        float sum = 0.0f;
        for (const float c : phase.coefficients) {
            sum += std::fabs(c);
        }
        gain_ = std::max(gain_, sum);
    }
    // A margin for the rounding of the sums, so that a stretch is passed over only when none of
    // them could reach the peak: the figures then never depend on where stretches begin.
    gain_ *= 1.001f;
    samples_.assign(history_, 0.0f);
}

void TruePeak::add(const short* samples, std::size_t count, std::size_t stride) {
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(stretchSamples, count - done);
        samples_.resize(history_ + n);
        for (std::size_t i = 0; i < n; ++i) {
            samples_[history_ + i] = static_cast<float>(samples[(done + i) * stride]) / 32768.0f;
        }
        measureStretch(samples_.data() + history_, n);
        // The newest samples are the next stretch's history.
        std::copy(samples_.end() - static_cast<std::ptrdiff_t>(history_), samples_.end(),
                  samples_.begin());
        done += n;
    }
}

// newest[-history_] to newest[count - 1] are readable; the outputs are those of the count
// newest samples.
void TruePeak::measureStretch(const float* newest, std::size_t count) {
    peak_ = std::max(peak_, largestMagnitude(newest, count));
    if (phases_.size() == 1) {
        return;
    }
    // No sum of the stretch can exceed the loudest sample it reads times the largest gain:
    // a stretch quieter than that cannot raise the peak, and most of a sound is.
    if (largestMagnitude(newest - history_, count + history_) * gain_ <= peak_) {
        return;
    }
    sums_.resize(count);
    for (const Phase& phase : phases_) {
        std::fill(sums_.begin(), sums_.end(), 0.0f);
        for (std::size_t t = 0; t < phase.coefficients.size(); ++t) {
            addScaled(sums_.data(), newest - phase.delays[t], phase.coefficients[t], count);
        }
        peak_ = std::max(peak_, largestMagnitude(sums_.data(), count));
    }
}

}  // namespace tessarune
