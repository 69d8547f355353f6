#include "formats/loudness_meter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>

#include "formats/measuring_threads.h"
#include "formats/vector_clones.h"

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

namespace {

constexpr std::size_t segmentStretches = 20;
constexpr std::size_t runInStretches = 3;
// Fewer segments than this in a part are measured on the caller's thread alone.
constexpr std::size_t threadedSegments = 2;
constexpr std::size_t segmentJobs = 4;

// Segments weighed at once, one in each lane of a vector: the filters' sums wait on each
// other sample by sample, and the lanes weigh other segments meanwhile. Every lane does a
// segment's own arithmetic, so that its figures are those of weighing it alone.
constexpr std::size_t segmentLanes = 4;
using Doubles = double __attribute__((vector_size(8 * segmentLanes)));

// Sums the weighted squares of `stretchCount` stretches after `runIn` samples, from rest, of
// each of `laneCount` segments (at most segmentLanes) starting at `starts`; segment l's
// mean squares go to outs[l].
TESSARUNE_VECTOR_CLONES
void weighStretches(const ChannelLoudness::Biquad& shelf, const ChannelLoudness::Biquad& highPass,
                    const short* const* starts, std::size_t laneCount, std::size_t runIn,
                    std::size_t stretchFrames, std::size_t stretchCount, double* const* outs) {
    // Lanes without a segment of their own weigh the first one again, unread.
    std::array<const short*, segmentLanes> from{};
    for (std::size_t l = 0; l < segmentLanes; ++l) {
        from[l] = starts[l < laneCount ? l : 0];
    }
    Doubles s1 = {}, s2 = {}, t1 = {}, t2 = {};
    std::size_t i = 0;
    const std::size_t end = runIn + stretchFrames * stretchCount;
    std::size_t written = 0;
    for (std::size_t stretchEnd = runIn; i < end; stretchEnd += stretchFrames) {
        Doubles sum = {};
        for (; i < stretchEnd; ++i) {
            Doubles x;
            for (std::size_t l = 0; l < segmentLanes; ++l) {
                x[l] = from[l][i] / 32768.0;
            }
            const Doubles y = shelf.b0 * x + s1;
            s1 = shelf.b1 * x - shelf.a1 * y + s2;
            s2 = shelf.b2 * x - shelf.a2 * y;
            const Doubles z = highPass.b0 * y + t1;
            t1 = highPass.b1 * y - highPass.a1 * z + t2;
            t2 = highPass.b2 * y - highPass.a2 * z;
            sum += z * z;
        }
        if (stretchEnd > runIn) {
            for (std::size_t l = 0; l < laneCount; ++l) {
                outs[l][written] = sum[l] / static_cast<double>(stretchFrames);
            }
            ++written;
        }
    }
}

}  // namespace

// The weighting's two stages, a high shelf and a high-pass, from their analogue prototypes at
// the rate, so that at 48 kHz they are the recommendation's own coefficients.
ChannelLoudness::ChannelLoudness(unsigned long sampleRate)
    : stretchFrames_(stretchFramesAt(sampleRate)),
      segmentFrames_(stretchFrames_ * segmentStretches),
      runInFrames_(stretchFrames_ * runInStretches) {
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

// The first segment has no run-in: the filters start at rest with the sound.
void ChannelLoudness::measureSegment(std::size_t segment, std::size_t stretchCount,
                                     double* out) const {
    const std::size_t start = segment * segmentFrames_;
    const std::size_t from = start < runInFrames_ ? 0 : start - runInFrames_;
    const short* const starts[] = {pending_.data() + (from - pendingStart_)};
    double* const outs[] = {out};
    weighStretches(shelf_, highPass_, starts, 1, start - from, stretchFrames_, stretchCount, outs);
}

// Whole segments, those after the first a lane's worth at a time.
void ChannelLoudness::measureSegments(std::size_t first, std::size_t count) {
    std::size_t k = first;
    if (k == 0 && count > 0) {
        measureSegment(0, segmentStretches, stretches_.data());
        ++k;
    }
    for (; k < first + count; k += segmentLanes) {
        const std::size_t laneCount = std::min(segmentLanes, first + count - k);
        std::array<const short*, segmentLanes> starts{};
        std::array<double*, segmentLanes> outs{};
        for (std::size_t l = 0; l < laneCount; ++l) {
            starts[l] = pending_.data() + ((k + l) * segmentFrames_ - runInFrames_ - pendingStart_);
            outs[l] = stretches_.data() + (k + l) * segmentStretches;
        }
        weighStretches(shelf_, highPass_, starts.data(), laneCount, runInFrames_, stretchFrames_,
                       segmentStretches, outs.data());
    }
}

void ChannelLoudness::add(const short* samples, std::size_t count, std::size_t stride) {
    const std::size_t kept = pending_.size();
    pending_.resize(kept + count);
    for (std::size_t i = 0; i < count; ++i) {
        pending_[kept + i] = samples[i * stride];
    }
    frames_ += count;
    const std::size_t ready = frames_ / segmentFrames_ - segmentsMeasured_;
    if (ready == 0) {
        return;
    }
    stretches_.resize((segmentsMeasured_ + ready) * segmentStretches);
    // Each job writes the stretches of its own segments and reads the pending samples.
    JobGroup running;
    const std::size_t groups = (ready + segmentLanes - 1) / segmentLanes;
    const std::size_t jobs = ready < threadedSegments ? 1 : std::min(groups, segmentJobs);
    std::size_t next = segmentsMeasured_;
    for (std::size_t j = 0; j < jobs; ++j) {
        // Each job weighs whole groups of lanes, the last what is left.
        const std::size_t share = std::min(segmentsMeasured_ + ready - next,
                                           (groups + jobs - 1) / jobs * segmentLanes);
        if (j + 1 == jobs) {
            measureSegments(next, share);
        } else {
            running.start([this, next, share] { measureSegments(next, share); });
        }
        next += share;
    }
    running.wait();
    segmentsMeasured_ += ready;
    // Keep what the next segment runs in over.
    const std::size_t keepFrom = segmentsMeasured_ * segmentFrames_ - runInFrames_;
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(keepFrom - pendingStart_));
    pendingStart_ = keepFrom;
}

std::vector<double> ChannelLoudness::stretches() const {
    std::vector<double> all = stretches_;
    const std::size_t whole = frames_ / stretchFrames_ - segmentsMeasured_ * segmentStretches;
    if (whole > 0) {
        all.resize(all.size() + whole);
        measureSegment(segmentsMeasured_, whole, all.data() + stretches_.size());
    }
    return all;
}

LoudnessFigures loudnessOf(const std::vector<ChannelLoudness>& channels) {
    std::vector<double> energies;
    for (const ChannelLoudness& channel : channels) {
        const std::vector<double> stretches = channel.stretches();
        energies.resize(std::max(energies.size(), stretches.size()), 0.0);
        for (std::size_t i = 0; i < stretches.size(); ++i) {
            energies[i] += stretches[i];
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
