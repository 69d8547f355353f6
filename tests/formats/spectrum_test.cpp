/*
 * Feeds synthesised sines, encoded as 16-bit samples, to a SpectrumMeter and compares the
 * resulting levels with figures worked out by hand. The usual path runs from tones through
 * measure, which adds the whole sound in one call and then finishes, to a Spectrum with one vector
 * of size / 2 + 1 levels per channel. The test of cut sounds drives the meter itself, because it
 * has to add twice before finishing. The last tests cover the accepted window sizes and the CSV
 * text.
 */
#include "formats/spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::encodeSamples;
using testing::headerFor;

struct Tone {
    double frequency;
    double amplitude;  // a fraction of full scale
};

// Interleaved 16-bit values of the tones' sum, on the first channel; the others silent.
std::vector<int> tones(std::initializer_list<Tone> parts, std::uint32_t rate, std::size_t frames,
                       int channels = 1) {
    std::vector<int> values;
    for (std::size_t i = 0; i < frames; ++i) {
        double x = 0.0;
        for (const Tone& tone : parts) {
            x += tone.amplitude * std::sin(2 * std::numbers::pi * tone.frequency * i / rate);
        }
        // Scaling by 32767 keeps a sum of 1.0 at the top 16-bit value. Nothing is clamped here, so
        // amplitudes of the parts should add up to 1 at most.
        values.push_back(static_cast<int>(std::lround(x * 32767)));
        for (int c = 1; c < channels; ++c) {
            values.push_back(0);
        }
    }
    return values;
}

Spectrum measure(const std::vector<int>& values, int channels, std::uint32_t rate, int size) {
    SpectrumMeter meter(headerFor(static_cast<std::uint16_t>(channels), 16, rate), size);
    meter.add(encodeSamples(true, values));
    return meter.finish();
}

// Equal levels give the lowest index, so a spectrum lying wholly on the floor would read as bin 0.
std::size_t loudestBin(const std::vector<double>& levels) {
    return static_cast<std::size_t>(std::max_element(levels.begin(), levels.end()) -
                                    levels.begin());
}

TEST(Spectrum, ASinePeaksAtTheBinOfItsFrequency) {
    struct Case {
        const char* name;
        double frequency;
        std::uint32_t rate;
        int size;
    };
    const Case cases[] = {
        {"1 kHz at 44.1 kHz, 4096", 1000.0, 44100, 4096},
        {"440 Hz at 48 kHz, 65536", 440.0, 48000, 65536},
        {"3 kHz at 8 kHz, 256", 3000.0, 8000, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Three window lengths of sound give five half-overlapping windows, so the result is an
        // average rather than a single window.
        const Spectrum spectrum = measure(tones({{c.frequency, 0.5}}, c.rate, 3 * c.size), 1,
                                          c.rate, c.size);
        ASSERT_EQ(spectrum.levelsDb.size(), 1u);
        ASSERT_EQ(spectrum.levelsDb[0].size(), static_cast<std::size_t>(c.size / 2 + 1));
        // The nearest bin, as a tone seldom falls exactly on one: 1000 * 4096 / 44100 = 92.9 gives
        // bin 93, whose frequency is 1001.3 Hz. That lies within half a bin, 5.4 Hz, of the tone.
        const auto expected = static_cast<std::size_t>(std::lround(c.frequency * c.size / c.rate));
        EXPECT_EQ(loudestBin(spectrum.levelsDb[0]), expected);
        EXPECT_NEAR(spectrum.binFrequency(expected), c.frequency, 0.5 * c.rate / c.size);
    }
}

TEST(Spectrum, ASineAtABinReadsItsAmplitudeAndTwoTonesTheirDifference) {
    // At 8 Hz a bin both tones sit exactly on bins, 1000 / 8 = 125 and 4000 / 8 = 500, so no level
    // is lost between two bins. Their amplitudes differ by a factor of four, about 12 dB.
    constexpr std::uint32_t rate = 32768;
    constexpr int size = 4096;  // 8 Hz a bin
    const Spectrum spectrum =
        measure(tones({{1000.0, 0.5}, {4000.0, 0.125}}, rate, rate), 1, rate, size);
    const std::vector<double>& levels = spectrum.levelsDb[0];
    EXPECT_NEAR(levels[125], 20 * std::log10(0.5), 0.1);
    EXPECT_NEAR(levels[125] - levels[500], 20 * std::log10(0.5 / 0.125), 0.5);
    // Half overlap: windows start every 2048 frames.
    EXPECT_EQ(spectrum.windows, (rate - size) / (size / 2) + 1);
    // Far from both tones the level is the quantisation's, far below.
    EXPECT_LT(levels[300], -90.0);
}

TEST(Spectrum, TheSpectrumDoesNotDependOnWhereThePartsAreCut) {
    constexpr std::uint32_t rate = 8000;
    const Bytes bytes = encodeSamples(true, tones({{700.0, 0.3}}, rate, 3001, 2));
    const WavHeader header = headerFor(2, 16, rate);
    SpectrumMeter whole(header, 512);
    whole.add(bytes);
    SpectrumMeter parts(header, 512);
    // Frames are 4 bytes, so the cut falls between frames but not on the 256-frame step of the
    // windows: the one starting at frame 512 takes samples from both parts.
    const std::size_t cut = 4 * 777;
    parts.add(std::span(bytes).first(cut));
    parts.add(std::span(bytes).subspan(cut));
    const Spectrum a = whole.finish();
    const Spectrum b = parts.finish();
    // The levels are compared exactly, so the meter has to do the same sums in the same order
    // however the sound arrives.
    EXPECT_EQ(a.windows, b.windows);
    EXPECT_EQ(a.levelsDb, b.levelsDb);
    // The silent right channel reads the floor.
    EXPECT_EQ(a.levelsDb[1], std::vector<double>(257, spectrumFloorDb));
}

TEST(Spectrum, ASoundShorterThanAWindowIsOneWindowPaddedWithSilence) {
    // The 100 frames are padded to 1024, which keeps the tone at bin 1000 * 1024 / 8000 = 128. No
    // frames at all give no window, and the levels stay at the floor.
    const Spectrum spectrum = measure(tones({{1000.0, 0.5}}, 8000, 100), 1, 8000, 1024);
    EXPECT_EQ(spectrum.windows, 1);
    EXPECT_EQ(loudestBin(spectrum.levelsDb[0]), 128u);
    const Spectrum empty = measure({}, 1, 8000, 1024);
    EXPECT_EQ(empty.windows, 0);
    EXPECT_EQ(empty.levelsDb[0].front(), spectrumFloorDb);
}

// 128 and 131072 are powers of two just outside the range, while 3000 lies inside it without being
// one.
TEST(Spectrum, SizesArePowersOfTwoFrom256To65536) {
    EXPECT_TRUE(isFftSize(256));
    EXPECT_TRUE(isFftSize(4096));
    EXPECT_TRUE(isFftSize(65536));
    EXPECT_FALSE(isFftSize(128));
    EXPECT_FALSE(isFftSize(3000));
    EXPECT_FALSE(isFftSize(131072));
    EXPECT_FALSE(isFftSize(-4096));
}

TEST(Spectrum, CsvHasAFrequencyAndALevelPerChannelOnEachLine) {
    const Spectrum stereo = measure({}, 2, 8000, 256);
    const std::string csv = spectrumCsv(stereo);
    EXPECT_TRUE(csv.starts_with("Frequency (Hz),Left (dB),Right (dB)\n"
                                "0.000,-200.00,-200.00\n"
                                "31.250,-200.00,-200.00\n"));
    EXPECT_TRUE(csv.ends_with("\n4000.000,-200.00,-200.00\n"));
    // A heading and 256 / 2 + 1 = 129 bins, from 0 Hz to half the rate, with a line end after the
    // last one too.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 129);
    Spectrum mono = measure({}, 1, 8000, 256);
    // A third decimal shows that levels are rounded to two.
    mono.levelsDb[0][1] = -6.021;
    EXPECT_TRUE(spectrumCsv(mono).starts_with("Frequency (Hz),Level (dB)\n0.000,-200.00\n"
                                              "31.250,-6.02\n"));
}

}  // namespace
}  // namespace tessarune
