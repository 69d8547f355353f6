#include "formats/true_peak.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace tessarune {
namespace {

double dB(double fraction) { return 20 * std::log10(fraction); }

struct TruePeakCase {
    const char* name;
    unsigned long rate;
    // A sine of this frequency, amplitude (a fraction of full scale) and phase; a frequency
    // of zero makes a square wave of the amplitude, `period` samples long.
    double frequency;
    double amplitude;
    double phase;
    int period = 0;
    // Values rounded to 8 bits, stored 256 times over.
    bool narrow = false;
};

void PrintTo(const TruePeakCase& c, std::ostream* out) { *out << c.name; }

std::vector<short> samplesOf(const TruePeakCase& c) {
    const int fullScale = c.narrow ? 128 : 32768;
    std::vector<short> samples;
    for (unsigned long i = 0; i < c.rate / 2; ++i) {
        const double x =
            c.period > 0 ? (static_cast<int>(i) % c.period < c.period / 2 ? c.amplitude : -c.amplitude)
                         : c.amplitude * std::sin(2 * std::numbers::pi * c.frequency * i / c.rate + c.phase);
        const long value = std::clamp<long>(std::lround(x * fullScale), -fullScale, fullScale - 1);
        samples.push_back(static_cast<short>(value * (32768 / fullScale)));
    }
    return samples;
}

// The loudness library's true peak of one channel, in dB.
double libraryTruePeak(const std::vector<short>& samples, unsigned long rate) {
    ebur128_state* state = ebur128_init(1, rate, EBUR128_MODE_TRUE_PEAK);
    double peak = 0;
    EXPECT_EQ(ebur128_add_frames_short(state, samples.data(), samples.size()), EBUR128_SUCCESS);
    EXPECT_EQ(ebur128_true_peak(state, 0, &peak), EBUR128_SUCCESS);
    ebur128_destroy(&state);
    return dB(peak);
}

class TruePeakAgreement : public ::testing::TestWithParam<TruePeakCase> {};

TEST_P(TruePeakAgreement, ReadsAsTheLoudnessLibraryAndNeverBelowTheSamplePeak) {
    const TruePeakCase& c = GetParam();
    const std::vector<short> samples = samplesOf(c);
    // Every other sample of a stereo pair, in parts that do not fall on the stretches.
    std::vector<short> stereo;
    for (const short s : samples) {
        stereo.insert(stereo.end(), {s, 0});
    }
    TruePeak truePeak(c.rate);
    for (std::size_t at = 0; at < samples.size(); at += 777) {
        truePeak.add(stereo.data() + 2 * at, std::min<std::size_t>(777, samples.size() - at), 2);
    }
    int samplePeak = 0;
    for (const short s : samples) {
        samplePeak = std::max(samplePeak, std::abs(int{s}));
    }
    const double ours = dB(truePeak.peak());
    EXPECT_NEAR(ours, libraryTruePeak(samples, c.rate), 0.01);
    EXPECT_GE(ours, dB(samplePeak / 32768.0));
    if (c.period == 0) {
        // A sine's peak between its samples is its amplitude, within the interpolator's ripple
        // (a tenth of a dB high near a quarter of the rate) and what 8 bits round off.
        EXPECT_NEAR(ours, dB(c.amplitude), 0.2);
    }
}

constexpr double quarter = std::numbers::pi / 4;

INSTANTIATE_TEST_SUITE_P(
    Cases, TruePeakAgreement,
    ::testing::Values(
        TruePeakCase{"Sine997HzAtMinus6", 48000, 997, 0.5, 0},
        TruePeakCase{"Sine997HzNearFullScaleAt44100", 44100, 997, 0.99, 0.3},
        // A quarter of the rate, its samples 45, 60 and 67.5 degrees off the peaks: the sample
        // peak reads 3.0, 1.2 and 0.7 dB low.
        TruePeakCase{"QuarterRateAt45Degrees", 48000, 12000, 0.5, quarter},
        TruePeakCase{"QuarterRateAt60Degrees", 48000, 12000, 0.5, std::numbers::pi / 3},
        TruePeakCase{"QuarterRateAt67Degrees", 48000, 12000, 0.5, 3 * std::numbers::pi / 8},
        TruePeakCase{"NearQuarterRateAt44100", 44100, 11000, 0.7, quarter},
        TruePeakCase{"TwiceOversampledAt96000", 96000, 20000, 0.5, quarter},
        TruePeakCase{"NotOversampledAt192000", 192000, 997, 0.5, 0.1},
        TruePeakCase{"Sine8Bits", 22050, 997, 0.5, quarter, 0, true},
        // Full-scale squares ring above full scale between their samples.
        TruePeakCase{"FullScaleSquare48Samples", 48000, 0, 1.0, 0, 48},
        TruePeakCase{"FullScaleSquare4Samples", 44100, 0, 1.0, 0, 4},
        TruePeakCase{"FullScaleSquare8Bits", 44100, 0, 1.0, 0, 10, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TruePeak, DoesNotDependOnWhereTheSoundIsCut) {
    // A steady level after a slow fade-in does not ring between its samples: a ring would come
    // from a sample taken as missing where the sound was cut or shared out.
    std::vector<short> samples(600000, 29491);
    for (std::size_t i = 0; i < 48000; ++i) {
        samples[i] = static_cast<short>(29491 * i / 48000);
    }
    TruePeak whole(48000);
    whole.add(samples.data(), samples.size(), 1);
    for (const std::size_t partSamples : {std::size_t{777}, std::size_t{300001}}) {
        SCOPED_TRACE(partSamples);
        TruePeak parts(48000);
        for (std::size_t at = 0; at < samples.size(); at += partSamples) {
            parts.add(samples.data() + at, std::min(partSamples, samples.size() - at), 1);
        }
        EXPECT_EQ(parts.peak(), whole.peak());
    }
}

}  // namespace
}  // namespace tessarune
