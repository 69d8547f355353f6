/*
 * Turns the user's filter bounds into a chain of second-order sections and runs samples through it
 * block by block. The dialog's input is confirmed into FilterParams; filterBandOf reduces these to
 * a low and a high corner, which both the fault check and the making of the sections start from. A
 * corner that cannot be used is silently left out when sections are made, so filterFaultOf is what
 * reports it. The block effect keeps its filter state between calls, so one object must be given
 * the blocks of a range in order.
 */
#include "effects/filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "document/typed_numbers.h"
#include "effects/channel_run.h"

namespace tessarune {

namespace {

constexpr std::int8_t lowPassMethod = 1;

// A bound of no use (0, negative, NaN) is no bound.
double boundOf(float hz) {
    // Infinity passes here as a bound; filterFaultOf then refuses it as too high.
    return hz > 0.0f ? double{hz} : 0.0;
}

std::optional<double> typedBound(std::string_view text) {
    if (isBlankText(text)) {
        return std::nullopt;
    }
    return typedRealNumber(text);
}

// A missing bound is stored as 0, which boundOf reads as none; raising a typed 0 or 0.25 to 1
// keeps it a bound.
float confirmedBound(std::optional<double> hz) {
    return hz ? static_cast<float>(std::max(*hz, 1.0)) : 0.0f;
}

// The Q of the two sections of a 4th-order Butterworth filter: 1 / (2 cos(k pi / 8)), k = 1, 3.
constexpr std::array<double, 2> butterworthQ{0.54119610014619698, 1.3065629648763766};

enum class Pass { low, high };

// A section of the bilinear transform, its corner prewarped to lie exactly at hz.
Biquad section(Pass pass, double hz, std::uint32_t sampleRate, double q) {
    // The corner as an angle per sample: 11025 Hz at a rate of 44100 gives pi / 2.
    const double w0 = 2.0 * std::numbers::pi * hz / sampleRate;
    const double cosine = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * q);
    // 1 - cos w0 as 2 sin^2(w0 / 2) keeps its digits for corners of a few Hz.
    const double half = std::sin(w0 / 2.0);
    const double oneMinusCos = 2.0 * half * half;
    // Every coefficient is divided by a0, so filtered needs no division. For a low-pass at w0 = pi
    // / 2 and q = 0.5412, a0 is 1.9239, b0 0.2599, b1 0.5198, a1 0 and a2 0.0396, which passes a
    // constant signal at gain 1.
    const double a0 = 1.0 + alpha;
    Biquad s;
    if (pass == Pass::low) {
        s.b0 = oneMinusCos / 2.0 / a0;
        s.b1 = oneMinusCos / a0;
    } else {
        // 2 - oneMinusCos is 1 + cos w0, the high-pass counterpart of the numerator above.
        s.b0 = (2.0 - oneMinusCos) / 2.0 / a0;
        s.b1 = -(2.0 - oneMinusCos) / a0;
    }
    s.b2 = s.b0;
    s.a1 = -2.0 * cosine / a0;
    s.a2 = (1.0 - alpha) / a0;
    return s;
}

void addBound(FilterSections& sections, Pass pass, double hz, std::uint32_t sampleRate) {
    // Written as a negated range so that NaN is turned away too, along with 0 (no bound) and
    // corners from half the rate up.
    if (!(hz > 0.0 && hz < sampleRate / 2.0)) {
        return;
    }
    for (const double q : butterworthQ) {
        // Two bounds of two sections each fill the array of four exactly; there is no room for a
        // third bound.
        sections.sections[static_cast<std::size_t>(sections.count++)] =
            section(pass, hz, sampleRate, q);
    }
}

// The state of one section in one channel (transposed direct form II).
struct SectionState {
    double z1 = 0.0;
    double z2 = 0.0;
};

// A decaying state reaches subnormal doubles after a long silence, which are slow; far below
// any sample's step they change nothing that is rounded.
constexpr double negligible = 1e-30;

double flushed(double z) {
    return std::abs(z) < negligible ? 0.0 : z;
}

double filtered(const Biquad& s, SectionState& state, double x) {
    const double y = s.b0 * x + state.z1;
    // z1 takes the old z2, so it must be updated before z2 is overwritten.
    state.z1 = flushed(s.b1 * x - s.a1 * y + state.z2);
    state.z2 = flushed(s.b2 * x - s.a2 * y);
    return y;
}

// Far beyond any channel's range, so that the rounding to a whole value is defined.
constexpr double outputLimit = 1.0e6;

class FilterBlocks final : public BlockEffect {
public:
    FilterBlocks(const WavHeader& header, const FilterSections& sections)
        : header_(header), sections_(sections), channels_(header.channels == 2 ? 2 : 1) {}

    void process(std::span<std::uint8_t> frames) override {
        if (sections_.count == 0) {
            return;
        }
        const auto count = static_cast<std::int32_t>(frames.size() / header_.blockAlign);
        for (int channel = 0; channel < channels_; ++channel) {
            filterChannel(channelRunOf(frames.data(), count, header_, channel),
                          states_[static_cast<std::size_t>(channel)]);
        }
    }

private:
    using ChannelStates = std::array<SectionState, 4>;

    void filterChannel(const ChannelRun& run, ChannelStates& states) const {
        for (std::int32_t i = 0; i < run.frames; ++i) {
            // The value stays a double through all sections and is rounded once, at the store.
            double y = run.load(i);
            for (int s = 0; s < sections_.count; ++s) {
                const auto at = static_cast<std::size_t>(s);
                y = filtered(sections_.sections[at], states[at], y);
            }
            run.storeClamped(i, std::llround(std::clamp(y, -outputLimit, outputLimit)));
        }
    }

    WavHeader header_;
    FilterSections sections_;
    int channels_;
    // Zero states treat the sound before the first block as silence; each channel has its own, so
    // stereo sides do not mix.
    std::array<ChannelStates, 2> states_{};
};

}  // namespace

FilterBand filterBandOf(const FilterParams& params) {
    const double high = boundOf(params.maxFrequency);
    if (params.method == lowPassMethod) {
        return {0.0, high};
    }
    return {boundOf(params.minFrequency), high};
}

FilterFault filterFaultOf(const FilterParams& params, std::uint32_t sampleRate) {
    const FilterBand band = filterBandOf(params);
    if (band.low == 0.0 && band.high == 0.0) {
        return FilterFault::noBound;
    }
    const double half = sampleRate / 2.0;
    // A bound of exactly half the rate is refused: 22050 Hz at 44100. This is tested before
    // crossing, so 30000 and 25000 Hz there are reported as too high.
    if (band.low >= half || band.high >= half) {
        return FilterFault::boundTooHigh;
    }
    // Equal bounds count as crossed; a single bound cannot cross.
    if (band.low > 0.0 && band.high > 0.0 && band.low >= band.high) {
        return FilterFault::boundsCrossed;
    }
    return FilterFault::none;
}

std::string filterFaultText(FilterFault fault, const FilterParams& params,
                            std::uint32_t sampleRate) {
    switch (fault) {
        case FilterFault::none:
            return {};
        case FilterFault::noBound:
            return params.method == lowPassMethod
                       ? "Simple low-pass needs a max frequency."
                       : "Please type a max frequency, a min frequency or both.";
        case FilterFault::boundTooHigh: {
            std::ostringstream text;
            text << "The frequencies must be below " << sampleRate / 2.0
                 << " Hz, half the sample rate.";
            return text.str();
        }
        case FilterFault::boundsCrossed:
            return "The min frequency must be below the max frequency.";
    }
    return {};
}

void confirmFilter(FilterParams& params, std::string_view maxText, std::string_view minText) {
    confirmFilter(params, typedBound(maxText), typedBound(minText));
}

void confirmFilter(FilterParams& params, std::optional<double> maxHz, std::optional<double> minHz) {
    params.maxFrequency = confirmedBound(maxHz);
    params.minFrequency = confirmedBound(minHz);
}

FilterSections filterSectionsOf(const FilterBand& band, std::uint32_t sampleRate) {
    FilterSections sections;
    // A band of 300 to 3000 Hz at a rate of 8000 gives four sections, high-pass first; with no low
    // bound only the two low-pass ones remain.
    addBound(sections, Pass::high, band.low, sampleRate);
    addBound(sections, Pass::low, band.high, sampleRate);
    return sections;
}

std::unique_ptr<BlockEffect> filterBlocks(const WavHeader& header, const ParameterBlock& params,
                                          const ParameterBlock& /*params2*/,
                                          std::int64_t /*rangeFrames*/) {
    const FilterBand band = filterBandOf(filterParamsFrom(params));
    return std::make_unique<FilterBlocks>(header, filterSectionsOf(band, header.sampleRate));
}

}  // namespace tessarune
