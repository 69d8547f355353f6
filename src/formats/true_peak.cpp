#include "formats/true_peak.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "formats/measuring_threads.h"
#include "formats/vector_clones.h"

namespace tessarune {

namespace {

constexpr int interpolatorTaps = 49;
// Coefficients smaller than this are left out, as the meters leave them out.
constexpr double negligible = 1e-6;
// Samples measured at a time: the stretch and its sums stay in the first-level cache.
constexpr std::size_t stretchSamples = 1024;
// Parts this long or longer are measured in runs on threads of their own, as many as this.
constexpr std::size_t threadedSamples = std::size_t{1} << 18;
constexpr std::size_t runJobs = 3;

float valueOf(short sample) { return static_cast<float>(sample) / 32768.0f; }

int oversamplingFor(unsigned long sampleRate) {
    if (sampleRate < 96000) {
        return 4;
    }
    return sampleRate < 192000 ? 2 : 1;
}

// Eight samples at a time, in the vector units of any x86-64 (two registers of four) or, on
// machines that have them, one register of eight.
using Floats = float __attribute__((vector_size(32)));
constexpr std::size_t lanes = 8;

// Whole vectors stay inside the functions below, never passed between functions: their
// layout would differ between the clones.

TESSARUNE_VECTOR_CLONES
float largestMagnitude(const float* values, std::size_t count) {
    Floats largest = {};
    std::size_t i = 0;
    for (; i + lanes <= count; i += lanes) {
        Floats v;
        std::memcpy(&v, values + i, sizeof v);
        v = v < 0 ? -v : v;
        largest = v > largest ? v : largest;
    }
    float rest = 0.0f;
    for (std::size_t lane = 0; lane < lanes; ++lane) {
        rest = std::max(rest, largest[lane]);
    }
    for (; i < count; ++i) {
        rest = std::max(rest, std::fabs(values[i]));
    }
    return rest;
}

// The largest magnitude of one phase's outputs for the count newest samples: coefficient t
// reads the sample `nearest + t` back. A tap count known here keeps the coefficients in
// registers; `taps` is read only when it is not (Taps == 0).
template <std::size_t Taps>
TESSARUNE_VECTOR_CLONES float largestOutput(const float* newest, std::size_t count,
                                            const float* coefficients, std::size_t nearest,
                                            std::size_t taps) {
    const std::size_t tapCount = Taps == 0 ? taps : Taps;
    const float* oldest = newest - nearest - (tapCount - 1);
    Floats largest = {};
    std::size_t n = 0;
    for (; n + lanes <= count; n += lanes) {
        Floats sum = {};
        for (std::size_t t = 0; t < tapCount; ++t) {
            Floats x;
            std::memcpy(&x, oldest + n + (tapCount - 1 - t), sizeof x);
            sum += coefficients[t] * x;
        }
        sum = sum < 0 ? -sum : sum;
        largest = sum > largest ? sum : largest;
    }
    float rest = 0.0f;
    for (std::size_t lane = 0; lane < lanes; ++lane) {
        rest = std::max(rest, largest[lane]);
    }
    for (; n < count; ++n) {
        float sum = 0.0f;
        for (std::size_t t = 0; t < tapCount; ++t) {
            sum += coefficients[t] * oldest[n + (tapCount - 1 - t)];
        }
        rest = std::max(rest, std::fabs(sum));
    }
    return rest;
}

// The phases of the 49-tap interpolator have 12 taps at 4x and 24 at 2x.
float largestOutputOf(const float* newest, std::size_t count, const float* coefficients,
                      std::size_t nearest, std::size_t taps) {
    switch (taps) {
        case 12:
            return largestOutput<12>(newest, count, coefficients, nearest, taps);
        case 24:
            return largestOutput<24>(newest, count, coefficients, nearest, taps);
        default:
            return largestOutput<0>(newest, count, coefficients, nearest, taps);
    }
}

}  // namespace

// Taps come in order of delay; one left out between two kept reads as zero, which adds
// nothing to a sum.
void TruePeak::addTap(Phase& phase, float coefficient, std::size_t delay) {
    if (phase.coefficients.empty()) {
        phase.nearest = delay;
    }
    phase.coefficients.resize(delay - phase.nearest, 0.0f);
    phase.coefficients.push_back(coefficient);
}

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
            addTap(phases_[static_cast<std::size_t>(j % factor)], static_cast<float>(c),
                   static_cast<std::size_t>(j / factor));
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

// `buffer` begins with the history_ samples before these; it ends with the history_ last.
float TruePeak::measureRun(std::vector<float>& buffer, const short* samples, std::size_t count,
                           std::size_t stride, float peak) const {
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(stretchSamples, count - done);
        buffer.resize(history_ + n);
        for (std::size_t i = 0; i < n; ++i) {
            buffer[history_ + i] = valueOf(samples[(done + i) * stride]);
        }
        peak = measureStretch(buffer.data() + history_, n, peak);
        // The newest samples are the next stretch's history.
        std::copy(buffer.end() - static_cast<std::ptrdiff_t>(history_), buffer.end(),
                  buffer.begin());
        done += n;
    }
    return peak;
}

// A long part is shared out to threads in runs, each after the history_ samples before it.
// The peak is the largest of theirs, and a stretch is passed over only when it cannot raise
// its run's peak: the figure is the same however the part is shared.
void TruePeak::add(const short* samples, std::size_t count, std::size_t stride) {
    const std::size_t jobs = count < threadedSamples ? 1 : runJobs;
    std::vector<std::vector<float>> buffers(jobs);
    std::vector<float> peaks(jobs, peak_);
    JobGroup running;
    for (std::size_t j = 1; j < jobs; ++j) {
        const std::size_t start = count * j / jobs;
        const std::size_t end = count * (j + 1) / jobs;
        for (std::size_t i = start - history_; i < start; ++i) {
            buffers[j].push_back(valueOf(samples[i * stride]));
        }
        running.start([this, &buffers, &peaks, j, samples, start, end, stride] {
            peaks[j] = measureRun(buffers[j], samples + start * stride, end - start, stride, peaks[j]);
        });
    }
    peaks[0] = measureRun(samples_, samples, count / jobs, stride, peak_);
    running.wait();
    const float peak = *std::max_element(peaks.begin(), peaks.end());
    peak_ = peak;
    if (jobs > 1) {
        samples_.assign(buffers.back().begin(),
                        buffers.back().begin() + static_cast<std::ptrdiff_t>(history_));
    }
}

// newest[-history_] to newest[count - 1] are readable; the outputs are those of the count
// newest samples.
float TruePeak::measureStretch(const float* newest, std::size_t count, float peak) const {
    peak = std::max(peak, largestMagnitude(newest, count));
    if (phases_.size() == 1) {
        return peak;
    }
    // No sum of the stretch can exceed the loudest sample it reads times the largest gain:
    // a stretch quieter than that cannot raise the peak, and most of a sound is.
    if (largestMagnitude(newest - history_, count + history_) * gain_ <= peak) {
        return peak;
    }
    for (const Phase& phase : phases_) {
        peak = std::max(peak, largestOutputOf(newest, count, phase.coefficients.data(),
                                              phase.nearest, phase.coefficients.size()));
    }
    return peak;
}

}  // namespace tessarune
