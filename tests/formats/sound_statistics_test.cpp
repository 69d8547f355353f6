#include "formats/sound_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::encodeSamples;
using testing::headerFor;

SoundFigures measure(const Bytes& samples, const WavHeader& header) {
    SoundStatistics statistics(header);
    statistics.add(samples);
    return statistics.finish();
}

// Interleaved values of a sine of the given amplitude (a fraction of full scale) on every
// channel, in sample steps of the width.
std::vector<int> sine(double frequency, double amplitude, std::uint32_t rate, double seconds,
                      int channels, bool wide, double phase = 0.0) {
    const double fullScale = wide ? 32768.0 : 128.0;
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<int> values;
    for (std::size_t i = 0; i < frames; ++i) {
        const double x = amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate + phase);
        const int value = static_cast<int>(std::lround(x * fullScale));
        for (int c = 0; c < channels; ++c) {
            values.push_back(std::min(value, static_cast<int>(fullScale) - 1));
        }
    }
    return values;
}

double dB(double fraction) { return 20 * std::log10(fraction); }

// The power gain of the K-weighting filter at a frequency, from its two 48 kHz stages as the
// loudness recommendation lists them.
double kWeightingPowerGain(double frequency) {
    using Complex = std::complex<double>;
    const Complex z1 = std::polar(1.0, -2 * std::numbers::pi * frequency / 48000);
    const Complex z2 = z1 * z1;
    const Complex shelf = (1.53512485958697 - 2.69169618940638 * z1 + 1.19839281085285 * z2) /
                          (1.0 - 1.69065929318241 * z1 + 0.73248077421585 * z2);
    const Complex highPass = (1.0 - 2.0 * z1 + z2) / (1.0 - 1.99004745483398 * z1 +
                                                     0.99007225036621 * z2);
    return std::norm(shelf * highPass);
}

// The loudness of a steady sine in each of the channels: every gating block holds the same
// mean square, amplitude squared over two, weighted.
double sineLoudness(double frequency, double amplitude, int channels) {
    return -0.691 +
           10 * std::log10(channels * amplitude * amplitude / 2 * kWeightingPowerGain(frequency));
}

struct LevelCase {
    const char* name;
    std::uint16_t bits;
    std::uint16_t channels;
    std::vector<int> values;  // interleaved, in sample steps about zero
    std::int32_t peak;
    double peakDbfs;
    double rmsDbfs;
    double dcOffset;
    std::int64_t clipped;
};

void PrintTo(const LevelCase& c, std::ostream* out) { *out << c.name; }

class ChannelLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(ChannelLevels, AreMeasuredAgainstFullScale) {
    const LevelCase& c = GetParam();
    const SoundFigures figures =
        measure(encodeSamples(c.bits == 16, c.values), headerFor(c.channels, c.bits, 44100));
    ASSERT_EQ(figures.channels.size(), 1u);
    const ChannelFigures& channel = figures.channels[0];
    EXPECT_EQ(channel.peak, c.peak);
    ASSERT_TRUE(channel.peakDbfs && channel.rmsDbfs);
    // Within what rounding to 8 bits leaves of a sine.
    EXPECT_NEAR(*channel.peakDbfs, c.peakDbfs, 0.005);
    EXPECT_NEAR(*channel.rmsDbfs, c.rmsDbfs, 0.005);
    EXPECT_NEAR(channel.dcOffset, c.dcOffset, 1e-6);
    EXPECT_EQ(channel.clipped, c.clipped);
}

std::vector<int> repeated(int value, int count) { return std::vector<int>(count, value); }

double meanOf(const std::vector<int>& values, double fullScale) {
    double sum = 0;
    for (const int v : values) {
        sum += v;
    }
    return sum / static_cast<double>(values.size()) / fullScale;
}

double rmsDbfsOf(const std::vector<int>& values, double fullScale) {
    double sum = 0;
    for (const int v : values) {
        sum += static_cast<double>(v) * v;
    }
    return dB(std::sqrt(sum / static_cast<double>(values.size())) / fullScale);
}

// Two at full scale are not clipping; three and four of the same value are, and so are none
// of a run that alternates between the two ends.
const std::vector<int> clippedRuns16 = {32767,  32767, 0,      -32768, -32768,
                                        -32768, 5,     32767,  32767,  32767,
                                        32767,  -32768, 32767, -32768, 32767};
// 255 three times is clipping, 0 twice is not, nor is 254 three times.
const std::vector<int> clippedRuns8 = {127, 127, 127, -128, -128, 0, 126, 126, 126};

// Runs of four and three far into a long quiet sound, and a run of two: seven clipped, wherever
// the runs fall among the frames measured together.
std::vector<int> clippedRunsInALongSound() {
    std::vector<int> values(12000, 1000);
    std::fill_n(values.begin() + 4094, 4, 32767);
    std::fill_n(values.begin() + 8190, 2, -32768);
    std::fill_n(values.begin() + 9000, 3, -32768);
    return values;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelLevels,
    ::testing::Values(
        // A sine's peak is its amplitude and its RMS the amplitude over the root of two.
        LevelCase{"FullScaleSine16", 16, 1, sine(997, 32767.0 / 32768, 44100, 1, 1, true),
                  32767, dB(32767.0 / 32768), dB(32767.0 / 32768 / std::numbers::sqrt2), 0.0,
                  0},
        LevelCase{"HalfScaleSine8", 8, 1, sine(997, 0.5, 44100, 1, 1, false), 64, dB(0.5),
                  dB(0.5 / std::numbers::sqrt2), 0.0, 0},
        // A constant is all offset: its RMS and peak are its own level.
        LevelCase{"Constant16", 16, 1, repeated(8192, 100), 8192, dB(0.25), dB(0.25), 0.25, 0},
        LevelCase{"Constant8", 8, 1, repeated(-64, 100), 64, dB(0.5), dB(0.5), -0.5, 0},
        LevelCase{"ClippedRuns16", 16, 1, clippedRuns16, 32768, 0.0,
                  rmsDbfsOf(clippedRuns16, 32768), meanOf(clippedRuns16, 32768), 7},
        LevelCase{"ClippedRuns8", 8, 1, clippedRuns8, 128, 0.0, rmsDbfsOf(clippedRuns8, 128),
                  meanOf(clippedRuns8, 128), 3},
        LevelCase{"ClippedRunsInALongSound", 16, 1, clippedRunsInALongSound(), 32768, 0.0,
                  rmsDbfsOf(clippedRunsInALongSound(), 32768),
                  meanOf(clippedRunsInALongSound(), 32768), 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundStatistics, ClippedRunsAreCountedPerChannel) {
    // Five at the top in a row as stored, but only three of them on the right.
    const std::vector<int> values = {32767, 32767, 32767, 32767, 0, 32767};
    const SoundFigures figures = measure(encodeSamples(true, values), headerFor(2, 16, 44100));
    ASSERT_EQ(figures.channels.size(), 2u);
    EXPECT_EQ(figures.channels[0].clipped, 0);
    EXPECT_EQ(figures.channels[1].clipped, 3);
}

TEST(SoundStatistics, SilenceHasNoLevels) {
    for (const std::size_t frames : {std::size_t{0}, std::size_t{48000}}) {
        SCOPED_TRACE(frames);
        const SoundFigures figures =
            measure(encodeSamples(false, std::vector<int>(frames * 2, 0)), headerFor(2, 8, 48000));
        EXPECT_FALSE(figures.loudnessLufs);
        EXPECT_FALSE(figures.loudnessRangeLu);
        EXPECT_FALSE(figures.truePeakDbtp);
        ASSERT_EQ(figures.channels.size(), 2u);
        for (const ChannelFigures& channel : figures.channels) {
            EXPECT_EQ(channel.peak, 0);
            EXPECT_FALSE(channel.peakDbfs);
            EXPECT_FALSE(channel.rmsDbfs);
            EXPECT_EQ(channel.dcOffset, 0.0);
            EXPECT_EQ(channel.clipped, 0);
        }
    }
}

TEST(SoundStatistics, ASoundShorterThanAGatingBlockHasNoLoudness) {
    const SoundFigures figures =
        measure(encodeSamples(true, sine(997, 0.5, 48000, 0.39, 2, true)), headerFor(2, 16, 48000));
    EXPECT_FALSE(figures.loudnessLufs);
    EXPECT_FALSE(figures.loudnessRangeLu);
    ASSERT_TRUE(figures.truePeakDbtp);
    EXPECT_NEAR(*figures.truePeakDbtp, dB(0.5), 0.1);
}

TEST(SoundStatistics, RatesTheMeterCannotTakeHaveLevelsButNoLoudness) {
    // 17 Hz once crashed the meter; below 4000 Hz the weighting does not exist.
    for (const std::uint32_t rate : {17u, 3999u, 2822401u}) {
        SCOPED_TRACE(rate);
        const SoundFigures figures =
            measure(encodeSamples(true, sine(1, 0.5, rate, 10000.0 / rate + 1, 1, true, 1)),
                    headerFor(1, 16, rate));
        EXPECT_FALSE(figures.loudnessLufs);
        EXPECT_FALSE(figures.truePeakDbtp);
        ASSERT_TRUE(figures.channels[0].peakDbfs);
        EXPECT_NEAR(*figures.channels[0].peakDbfs, dB(0.5), 0.01);
    }
}

struct LoudnessCase {
    const char* name;
    double frequency;
    double levelDbfs;  // of the sine's amplitude, in each channel
    std::uint32_t rate;
    std::uint16_t channels;
    std::uint16_t bits;
};

void PrintTo(const LoudnessCase& c, std::ostream* out) { *out << c.name; }

class SineLoudness : public ::testing::TestWithParam<LoudnessCase> {};

TEST_P(SineLoudness, ReadsAsTheWeightedMeanSquareGives) {
    const LoudnessCase& c = GetParam();
    const double amplitude = std::pow(10.0, c.levelDbfs / 20);
    const SoundFigures figures =
        measure(encodeSamples(c.bits == 16, sine(c.frequency, amplitude, c.rate, 5, c.channels,
                                                 c.bits == 16)),
                headerFor(c.channels, c.bits, c.rate));
    ASSERT_TRUE(figures.loudnessLufs && figures.loudnessRangeLu && figures.truePeakDbtp);
    EXPECT_NEAR(*figures.loudnessLufs, sineLoudness(c.frequency, amplitude, c.channels), 0.1);
    EXPECT_NEAR(*figures.loudnessRangeLu, 0.0, 0.1);
    // Within what rounding to 8 bits adds between the samples.
    EXPECT_NEAR(*figures.truePeakDbtp, c.levelDbfs, 0.2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SineLoudness,
    ::testing::Values(LoudnessCase{"Stereo997HzAtMinus20", 997, -20, 48000, 2, 16},
                      LoudnessCase{"Mono997HzAtMinus20", 997, -20, 48000, 1, 16},
                      LoudnessCase{"Stereo100HzAtMinus12", 100, -12, 48000, 2, 16},
                      LoudnessCase{"Stereo5kHzAtMinus12At44100", 5000, -12, 44100, 2, 16},
                      LoudnessCase{"Mono997HzAtMinus6In8Bits", 997, -6, 22050, 1, 8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundStatistics, TheReferenceSineReadsMinus23Lufs) {
    // 1 kHz at -23 dBFS in both channels, 20 seconds: -23.0 LUFS.
    const SoundFigures figures =
        measure(encodeSamples(true, sine(1000, std::pow(10.0, -23.0 / 20), 48000, 20, 2, true)),
                headerFor(2, 16, 48000));
    ASSERT_TRUE(figures.loudnessLufs);
    EXPECT_NEAR(*figures.loudnessLufs, -23.0, 0.1);
    EXPECT_NEAR(sineLoudness(1000, std::pow(10.0, -23.0 / 20), 2), -23.0, 0.1);
}

TEST(SoundStatistics, TwoLevelsTenDecibelsApartSpanTenLoudnessUnits) {
    // 20 s at -20 dBFS then 20 s at -30 dBFS, 1 kHz stereo: a range of 10 LU.
    std::vector<int> values = sine(1000, std::pow(10.0, -20.0 / 20), 48000, 20, 2, true);
    const std::vector<int> quiet = sine(1000, std::pow(10.0, -30.0 / 20), 48000, 20, 2, true);
    values.insert(values.end(), quiet.begin(), quiet.end());
    const SoundFigures figures = measure(encodeSamples(true, values), headerFor(2, 16, 48000));
    ASSERT_TRUE(figures.loudnessRangeLu);
    EXPECT_NEAR(*figures.loudnessRangeLu, 10.0, 1.0);
}

TEST(SoundStatistics, TruePeakFindsThePeakBetweenSamples) {
    // A quarter of the rate, a quarter period off its peaks: every sample at 0.707 of it.
    const SoundFigures figures =
        measure(encodeSamples(true, sine(12000, 0.5, 48000, 1, 1, true, std::numbers::pi / 4)),
                headerFor(1, 16, 48000));
    ASSERT_TRUE(figures.truePeakDbtp && figures.channels[0].peakDbfs);
    EXPECT_NEAR(*figures.channels[0].peakDbfs, dB(0.5 / std::numbers::sqrt2), 0.01);
    EXPECT_NEAR(*figures.truePeakDbtp, dB(0.5), 0.3);
}

void expectSameFigures(const SoundFigures& a, const SoundFigures& b) {
    EXPECT_EQ(a.loudnessLufs, b.loudnessLufs);
    EXPECT_EQ(a.loudnessRangeLu, b.loudnessRangeLu);
    EXPECT_EQ(a.truePeakDbtp, b.truePeakDbtp);
    ASSERT_EQ(a.channels.size(), b.channels.size());
    for (std::size_t c = 0; c < a.channels.size(); ++c) {
        EXPECT_EQ(a.channels[c].peak, b.channels[c].peak);
        EXPECT_EQ(a.channels[c].peakDbfs, b.channels[c].peakDbfs);
        EXPECT_EQ(a.channels[c].rmsDbfs, b.channels[c].rmsDbfs);
        EXPECT_EQ(a.channels[c].dcOffset, b.channels[c].dcOffset);
        EXPECT_EQ(a.channels[c].clipped, b.channels[c].clipped);
    }
}

TEST(SoundStatistics, FiguresDoNotDependOnWhereTheSoundIsCut) {
    for (const std::uint16_t bits : {std::uint16_t{8}, std::uint16_t{16}}) {
        SCOPED_TRACE(bits);
        const bool wide = bits == 16;
        const int top = wide ? 32767 : 127;
        // Noise with runs of four frames at full scale, some of them across the cuts below;
        // long enough that the whole is measured in more than one part of 2^20 frames.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> noise(-top - 1, top);
        std::vector<int> values;
        for (int i = 0; i < 2 * 1100000; ++i) {
            values.push_back(i % 1000 < 8 ? top : noise(random));
        }
        const Bytes samples = encodeSamples(wide, values);
        const WavHeader header = headerFor(2, bits, 48000);
        const SoundFigures whole = measure(samples, header);
        EXPECT_GT(whole.channels[0].clipped, 0);
        for (const std::size_t partFrames : {std::size_t{1}, std::size_t{2}, std::size_t{501}, std::size_t{4097}}) {
            SCOPED_TRACE(partFrames);
            SoundStatistics statistics(header);
            const std::size_t partBytes = partFrames * header.blockAlign;
            for (std::size_t at = 0; at < samples.size(); at += partBytes) {
                statistics.add(std::span(samples).subspan(at, std::min(partBytes, samples.size() - at)));
            }
            expectSameFigures(statistics.finish(), whole);
        }
    }
}

}  // namespace
}  // namespace tessarune
