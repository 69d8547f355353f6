/*
 * Renders waveforms through the block effects that mix, subtract and modulate them, and compares
 * the result with values worked out independently. runWaveformEffect builds the effect for an
 * opcode and runs it over a whole sound as one block. The tests of shape, sweep and noise call
 * generated, which mixes into silence to expose the waveform itself, and measure the samples by
 * zero crossings, a single Fourier bin or octave levels. The later tests run the effects on sounds
 * of their own and compare bytes or samples.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "effects/block_effect.h"
#include "effects/effect_table.h"
#include "effects/waveform_generator.h"
#include "formats/mixing.h"
#include "formats/sample_access.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::headerFor;

constexpr double pi = std::numbers::pi;

void runWaveformEffect(std::int8_t opcode, const WaveformParams& params, const WavHeader& header,
                       Bytes& bytes) {
    const auto [first, second] = toParameters(params);
    const auto effect = makeBlockEffect(opcode, header, first, second,
                                        static_cast<std::int64_t>(bytes.size() / header.blockAlign));
    // A fatal assertion leaves only this helper: the calling test goes on with bytes unchanged.
    ASSERT_NE(effect, nullptr);
    // The scan has to come before process, which overwrites the very samples the scan reads.
    if (effect->needsFirstPass()) {
        effect->scan(bytes);
    }
    effect->process(bytes);
}

// The waveform as a mono 16-bit sound at rate: silence with the waveform mixed in raw.
std::vector<int> generated(const WaveformParams& params, std::int32_t frames,
                           std::uint32_t rate = 44100) {
    const WavHeader header = headerFor(1, 16, rate);
    Bytes bytes(static_cast<std::size_t>(frames) * 2, 0);
    runWaveformEffect(opMixWaveform, params, header, bytes);
    std::vector<int> values;
    for (std::int32_t i = 0; i < frames; ++i) {
        values.push_back(loadSample<true>(&bytes[static_cast<std::size_t>(i) * 2]));
    }
    return values;
}

WaveformParams sine(float frequency, float amplitude = 1.0f, float phaseDegrees = 0.0f) {
    WaveformParams params;
    params.frequency = frequency;
    params.amplitude = amplitude;
    params.phaseDegrees = phaseDegrees;
    return params;
}

// Times, in frames, where the sound rises through zero, found between samples by a straight
// line.
std::vector<double> risingZeros(const std::vector<int>& values) {
    std::vector<double> zeros;
    for (std::size_t i = 1; i < values.size(); ++i) {
        // A value of exactly zero counts as having arrived, so a crossing that lands on a sample
        // is found once; a sound that starts at zero has no crossing there.
        if (values[i - 1] < 0 && values[i] >= 0) {
            const double a = values[i - 1];
            const double b = values[i];
            // From -30 to 10 the crossing lies 30/40 = 0.75 of a frame after the first sample. The
            // divisor cannot be zero, as a is negative and b is not.
            zeros.push_back(static_cast<double>(i - 1) + a / (a - b));
        }
    }
    return zeros;
}

// One bin of the discrete Fourier transform of values: its complex amplitude at hz.
std::complex<double> binAt(const std::vector<int>& values, double hz, double rate) {
    std::complex<double> sum;
    for (std::size_t n = 0; n < values.size(); ++n) {
        sum += static_cast<double>(values[n]) *
               std::polar(1.0, -2.0 * pi * hz * static_cast<double>(n) / rate);
    }
    // A real sine splits its amplitude between hz and -hz, so twice the mean gives the full peak.
    // This is exact only over whole periods.
    return sum * (2.0 / static_cast<double>(values.size()));
}

TEST(Waveform, ASineHasItsFrequencyAmplitudeAndPhase) {
    // −6 dBFS, 1000 Hz, starting at 30°: one second holds exactly 1000 periods.
    const double amplitude = std::pow(10.0, -6.0 / 20.0);
    const std::vector<int> values =
        generated(sine(1000.0f, amplitudeOfDecibels(-6.0), 30.0f), 44100);
    // The start at 30° matters to the count: from 0° the first rise would have no sample before it
    // and only 999 would be found.
    EXPECT_EQ(risingZeros(values).size(), 1000u);
    const std::complex<double> bin = binAt(values, 1000.0, 44100.0);
    // A sine of phase φ0 is a cosine of phase φ0 − 90°.
    EXPECT_NEAR(std::abs(bin), amplitude * 32767.0, 0.5);
    EXPECT_NEAR(std::arg(bin) * 180.0 / pi, 30.0 - 90.0, 0.01);
    EXPECT_EQ(values[0], std::lround(amplitude * 32767.0 * 0.5));
    // The samples hit 441 phases, 360/441 degrees apart, so one falls within 0.41° of the peak and
    // loses less than the rounding allows.
    EXPECT_EQ(*std::max_element(values.begin(), values.end()),
              std::lround(amplitude * 32767.0));
}

TEST(Waveform, AStartPhaseOfAnyTurnsIsKeptAsThePartOfOneTurn) {
    struct Case {
        double typed;
        float kept;
    };
    const Case cases[] = {{0.0, 0.0f},     {90.0, 90.0f},   {-90.0, 270.0f},
                          {720.0, 0.0f},   {370.5, 10.5f},  {-1080.0, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(phaseWithinTurn(c.typed), c.kept);
    }
}

TEST(Waveform, ASquaresDutyIsItsPartAtTheTop) {
    for (const double duty : {0.1, 0.25, 0.5, 0.9}) {
        WaveformParams params = sine(100.0f, 0.5f);
        params.shape = WaveShape::square;
        params.dutyHundredths = static_cast<std::int16_t>(duty * 10000);
        const std::vector<int> values = generated(params, 44100);
        // Half of 32767 is 16383.5, rounded away from zero to 16384 on both sides.
        const auto high = std::count(values.begin(), values.end(), 16384);
        const auto low = std::count(values.begin(), values.end(), -16384);
        EXPECT_EQ(high + low, 44100) << duty;
        // A period is 441 frames, so an edge that falls one frame off shifts the share by 1/441.
        EXPECT_NEAR(static_cast<double>(high) / 44100.0, duty, 1.0 / 441.0) << duty;
    }
}

TEST(Waveform, TriangleAndSawtoothRiseFromZeroLikeTheSine) {
    // 441 frames a period: a quarter period is 110.25 frames.
    WaveformParams params = sine(100.0f);
    params.shape = WaveShape::triangle;
    std::vector<int> values = generated(params, 441);
    EXPECT_EQ(values[0], 0);
    // The triangle climbs 4/441 of full scale a frame to its top at 110.25, then falls: frame 1
    // gives 297 and frame 220, just before the zero at 220.5, gives 149.
    EXPECT_EQ(values[1], std::lround(32767.0 * 4.0 / 441.0));
    EXPECT_EQ(values[220], std::lround(32767.0 * (2.0 - 4.0 * 220.0 / 441.0)));
    params.shape = WaveShape::sawtooth;
    values = generated(params, 441);
    // The sawtooth climbs 2/441 of full scale a frame and drops from top to bottom at frame 220.5,
    // so frame 100 gives 14860 and frame 300 gives -20953.
    EXPECT_EQ(values[100], std::lround(32767.0 * 200.0 / 441.0));
    EXPECT_EQ(values[300], std::lround(32767.0 * (600.0 / 441.0 - 2.0)));
}

// The rising zeros about frame at: the time between them and the frame midway.
struct Period {
    double frames;
    double middle;
};

Period periodAround(const std::vector<int>& values, double at) {
    const std::vector<double> zeros = risingZeros(values);
    const auto after = std::lower_bound(zeros.begin(), zeros.end(), at);
    EXPECT_TRUE(after != zeros.begin() && after != zeros.end());
    return {*after - *(after - 1), (*after + *(after - 1)) / 2.0};
}

TEST(Waveform, ASweepsFrequencyRunsFromItsStartToItsEnd) {
    // 200 Hz to 3200 Hz over two seconds: the frequency a part u of the way.
    const auto linear = [](double u) { return 200.0 + 3000.0 * u; };
    // 16 is 3200/200: halfway the exponential sweep is at 800 Hz, the linear one at 1700.
    const auto exponential = [](double u) { return 200.0 * std::pow(16.0, u); };
    for (const WaveSweep sweep : {WaveSweep::linear, WaveSweep::exponential}) {
        WaveformParams params = sine(200.0f);
        params.sweep = sweep;
        params.endFrequency = 3200.0f;
        const std::vector<int> values = generated(params, 88200);
        for (const double at : {0.01, 0.5, 0.995}) {
            const Period period = periodAround(values, at * 88200.0);
            // The frequency averaged over a period is compared with the one at its middle: for a
            // linear sweep the two are equal, for an exponential one nearly so.
            const double u = period.middle / 88200.0;
            const double expected = sweep == WaveSweep::linear ? linear(u) : exponential(u);
            EXPECT_NEAR(44100.0 / period.frames / expected, 1.0, 0.002)
                << static_cast<int>(sweep) << " at " << at;
        }
    }
}

// In place, for a power of two.
void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // Reorders the values by the reversed bits of their index, as the loop below needs: j counts
    // with the carry running down from the top bit, so for eight values it goes 0, 4, 2, 6, 1, 5,
    // 3, 7. Swapping only when i < j keeps a pair from being swapped back.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(a[i], a[j]);
        }
    }
    // Each pass joins neighbouring transforms of half the length into one, so the lengths must
    // double from 2 up to n; w steps through the roots of unity for that length.
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * pi / static_cast<double>(length));
        for (std::size_t i = 0; i < n; i += length) {
            std::complex<double> w = 1.0;
            for (std::size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + length / 2] * w;
                a[i + k] = u + v;
                a[i + k + length / 2] = u - v;
                w *= step;
            }
        }
    }
}

// The mean power of the bins in the octave about each of the frequencies, in dB, from an
// average of Hann-windowed transforms of 4096 frames.
std::vector<double> octaveLevels(const std::vector<int>& values, const std::vector<double>& hz,
                                 double rate) {
    constexpr std::size_t size = 4096;
    std::vector<double> power(size / 2, 0.0);
    // Frames after the last full segment are left out. Powers are added up without dividing by the
    // number of segments, which shifts all levels alike; the caller compares only differences.
    for (std::size_t start = 0; start + size <= values.size(); start += size) {
        std::vector<std::complex<double>> segment(size);
        for (std::size_t n = 0; n < size; ++n) {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * pi * static_cast<double>(n) / size);
            segment[n] = hann * values[start + n];
        }
        fft(segment);
        for (std::size_t k = 0; k < size / 2; ++k) {
            power[k] += std::norm(segment[k]);
        }
    }
    std::vector<double> levels;
    for (const double centre : hz) {
        double sum = 0.0;
        int bins = 0;
        for (std::size_t k = 1; k < size / 2; ++k) {
            const double f = static_cast<double>(k) * rate / size;
            // About 1000 Hz this takes 707.1 up to 1414.2 Hz. With bins 10.8 Hz apart at 44100 Hz,
            // the octave about 125 Hz holds only 8 of them, so a steady level there needs many
            // segments.
            if (f >= centre / std::sqrt(2.0) && f < centre * std::sqrt(2.0)) {
                sum += power[k];
                ++bins;
            }
        }
        // The mean per bin, not the sum: an octave up holds twice as many bins, so a sum would
        // make white noise rise by 3 dB an octave.
        levels.push_back(10.0 * std::log10(sum / bins));
    }
    return levels;
}

TEST(Waveform, WhiteNoiseIsFlatAndPinkNoiseFallsThreeDecibelsAnOctave) {
    const std::vector<double> hz{125, 250, 500, 1000, 2000, 4000, 8000};
    for (const WaveShape shape : {WaveShape::whiteNoise, WaveShape::pinkNoise}) {
        WaveformParams params = sine(440.0f, 0.5f);
        params.shape = shape;
        params.seed = 1234;
        const std::vector<double> levels = octaveLevels(generated(params, 4096 * 160), hz, 44100.0);
        // Pink noise has power in proportion to 1/f, so it halves each octave: -3.01 dB. Measured
        // against the level at 1000 Hz, 125 Hz is expected 9.03 dB higher.
        const double slope = shape == WaveShape::whiteNoise ? 0.0 : -10.0 * std::log10(2.0);
        for (std::size_t i = 0; i < hz.size(); ++i) {
            const double expected = levels[3] + slope * std::log2(hz[i] / 1000.0);
            EXPECT_NEAR(levels[i], expected, 1.0)
                << (shape == WaveShape::whiteNoise ? "white" : "pink") << " at " << hz[i];
        }
    }
}

TEST(Waveform, TheSameSeedGivesTheSameBytesAndAnotherSeedOthers) {
    for (const WaveShape shape : {WaveShape::whiteNoise, WaveShape::pinkNoise}) {
        WaveformParams params;
        params.shape = shape;
        params.seed = 77;
        const std::vector<int> first = generated(params, 5000);
        EXPECT_EQ(generated(params, 5000), first);
        params.seed = 78;
        EXPECT_NE(generated(params, 5000), first);
    }
}

// Moderate sounds that no mix of a waveform at half scale takes beyond the range.
Bytes moderateSound(const WavHeader& header, std::int32_t frames, std::mt19937& random) {
    Bytes bytes(static_cast<std::size_t>(frames) * header.blockAlign);
    const bool wide = header.bitsPerSample == 16;
    // A wave at half scale reaches 16384 or 64, so sums stay within 32384 or 124. A clamped sum
    // would lose the original value, and subtraction could not bring it back.
    const int reach = wide ? 16000 : 60;
    std::uniform_int_distribution<int> value(-reach, reach);
    for (std::size_t k = 0; k < bytes.size() / (wide ? 2 : 1); ++k) {
        if (wide) {
            storeSample<true>(&bytes[k * 2], value(random));
        } else {
            storeSample<false>(&bytes[k], value(random));
        }
    }
    return bytes;
}

std::vector<WaveformParams> everyShape() {
    std::vector<WaveformParams> all;
    for (const WaveShape shape : {WaveShape::sine, WaveShape::square, WaveShape::triangle,
                                  WaveShape::sawtooth, WaveShape::whiteNoise, WaveShape::pinkNoise}) {
        WaveformParams params = sine(1234.5f, 0.5f, 77.0f);
        params.shape = shape;
        params.sweep = WaveSweep::exponential;
        params.endFrequency = 50.0f;
        params.dutyHundredths = 3300;
        all.push_back(params);
    }
    return all;
}

TEST(Waveform, MixThenSubtractOfTheSameWaveformGivesTheOriginalBytes) {
    std::mt19937 random(31);
    for (const auto& [channels, bits] : {std::pair{1, 8}, {2, 8}, {1, 16}, {2, 16}}) {
        const WavHeader header = headerFor(static_cast<std::uint16_t>(channels),
                                           static_cast<std::uint16_t>(bits), 22050);
        const Bytes original = moderateSound(header, 3000, random);
        for (const WaveformParams& params : everyShape()) {
            Bytes bytes = original;
            runWaveformEffect(opMixWaveform, params, header, bytes);
            EXPECT_NE(bytes, original);
            // The second effect is built anew and has to draw the same values from the parameters
            // alone, the noise included, which rests on the seed.
            runWaveformEffect(opSubtractWaveform, params, header, bytes);
            EXPECT_EQ(bytes, original) << channels << "x" << bits << " shape "
                                       << static_cast<int>(params.shape);
        }
    }
}

TEST(Waveform, TremoloAtDepthZeroChangesNothing) {
    std::mt19937 random(5);
    for (const auto& [channels, bits] : {std::pair{1, 8}, {2, 16}}) {
        const WavHeader header = headerFor(static_cast<std::uint16_t>(channels),
                                           static_cast<std::uint16_t>(bits), 11025);
        Bytes original(4000);
        for (std::uint8_t& byte : original) {
            byte = static_cast<std::uint8_t>(random());
        }
        for (WaveformParams params : everyShape()) {
            params.modulation = ModulationKind::tremolo;
            // At depth 0 the gain must be exactly 1 whatever the wave does; random bytes cover
            // values near full scale too.
            params.depthHundredths = 0;
            Bytes bytes = original;
            runWaveformEffect(opModulate, params, header, bytes);
            EXPECT_EQ(bytes, original) << static_cast<int>(params.shape);
        }
    }
}

TEST(Waveform, RingModulationByASquareTurnsEveryOtherHalfPeriodUpsideDown) {
    // 16-bit mono at 1000 Hz, 50 Hz: ten frames up, ten down.
    const WavHeader header = headerFor(1, 16, 1000);
    const std::vector<int> input{1000, -32768, 32767, -5, 0, 7, 8, 9, 10, 11,
                                 1000, -32768, 32767, -5, 0, 7, 8, 9, 10, 11};
    Bytes bytes(input.size() * 2);
    for (std::size_t i = 0; i < input.size(); ++i) {
        storeSample<true>(&bytes[i * 2], input[i]);
    }
    WaveformParams params = sine(50.0f);
    params.shape = WaveShape::square;
    params.modulation = ModulationKind::ring;
    runWaveformEffect(opModulate, params, header, bytes);
    for (std::size_t i = 0; i < input.size(); ++i) {
        // -32768 turned over would be 32768, one past the top, so 32767 is expected.
        const int expected = i < 10 ? input[i] : std::min(32767, -input[i]);
        EXPECT_EQ(loadSample<true>(&bytes[i * 2]), expected) << i;
    }
}

TEST(Waveform, FullTremoloFollowsTheWaveformsGain) {
    // A sine at 90°: w = 1 at the first frame, 0 a quarter period on, −1 half a period on.
    const WavHeader header = headerFor(1, 16, 400);
    Bytes bytes(8);
    for (std::size_t i = 0; i < 4; ++i) {
        // An odd value makes the half gain land on 10000.5 and shows the rounding. With full depth
        // the gain is (1 + w) / 2: 1, 0.5 and 0 at the frames checked.
        storeSample<true>(&bytes[i * 2], 20001);
    }
    WaveformParams params = sine(100.0f, 1.0f, 90.0f);
    params.depthHundredths = 10000;
    runWaveformEffect(opModulate, params, header, bytes);
    EXPECT_EQ(loadSample<true>(&bytes[0]), 20001);
    EXPECT_EQ(loadSample<true>(&bytes[2]), 10001);  // 10000.5 away from zero
    EXPECT_EQ(loadSample<true>(&bytes[4]), 0);
}

}  // namespace
}  // namespace tessarune
