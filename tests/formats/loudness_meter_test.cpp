#include "formats/loudness_meter.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace tessarune {
namespace {

// A sound as levels over time: each piece a sine (or, at frequency zero, white noise) of an
// amplitude as a fraction of full scale, in every channel, the right one half as loud.
struct Piece {
    double seconds;
    double frequency;
    double amplitude;
};

struct LoudnessCase {
    const char* name;
    unsigned long rate;
    std::size_t channels;
    std::vector<Piece> pieces;
};

void PrintTo(const LoudnessCase& c, std::ostream* out) { *out << c.name; }

std::vector<short> framesOf(const LoudnessCase& c) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    std::vector<short> frames;
    for (const Piece& piece : c.pieces) {
        const auto count = static_cast<std::size_t>(piece.seconds * static_cast<double>(c.rate));
        for (std::size_t i = 0; i < count; ++i) {
            const double x = piece.frequency > 0
                                 ? std::sin(2 * std::numbers::pi * piece.frequency *
                                            static_cast<double>(i) / static_cast<double>(c.rate))
                                 : noise(random);
            for (std::size_t channel = 0; channel < c.channels; ++channel) {
                const double value = piece.amplitude * x * 32768 / (channel == 0 ? 1 : 2);
                frames.push_back(static_cast<short>(std::clamp(std::lround(value), -32768L, 32767L)));
            }
        }
    }
    return frames;
}

// A 1 kHz tone rising by a decibel every second: every window reads a level of its own, so
// that the range's percentiles are each a different one.
std::vector<Piece> risingLevel() {
    std::vector<Piece> pieces;
    for (int second = 0; second < 40; ++second) {
        pieces.push_back({1, 1000, std::pow(10.0, (second - 45) / 20.0)});
    }
    return pieces;
}

class LoudnessAgreement : public ::testing::TestWithParam<LoudnessCase> {};

TEST_P(LoudnessAgreement, ReadsAsTheLoudnessLibrary) {
    const LoudnessCase& c = GetParam();
    const std::vector<short> frames = framesOf(c);
    const std::size_t frameCount = frames.size() / c.channels;
    // In parts that fall neither on the 100 ms stretches nor on each other.
    std::vector<ChannelLoudness> channels(c.channels, ChannelLoudness(c.rate));
    for (std::size_t at = 0; at < frameCount; at += 10007) {
        const std::size_t count = std::min<std::size_t>(10007, frameCount - at);
        for (std::size_t channel = 0; channel < c.channels; ++channel) {
            channels[channel].add(frames.data() + at * c.channels + channel, count, c.channels);
        }
    }
    const LoudnessFigures ours = loudnessOf(channels);

    ebur128_state* state = ebur128_init(static_cast<unsigned>(c.channels), c.rate,
                                        EBUR128_MODE_I | EBUR128_MODE_LRA);
    ASSERT_EQ(ebur128_add_frames_short(state, frames.data(), frameCount), EBUR128_SUCCESS);
    double integrated = 0;
    double range = 0;
    ebur128_loudness_global(state, &integrated);
    ebur128_loudness_range(state, &range);
    ebur128_destroy(&state);

    ASSERT_EQ(ours.integratedLufs.has_value(), std::isfinite(integrated));
    if (ours.integratedLufs) {
        EXPECT_NEAR(*ours.integratedLufs, integrated, 0.01);
        ASSERT_TRUE(ours.rangeLu);
        EXPECT_NEAR(*ours.rangeLu, range, 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoudnessAgreement,
    ::testing::Values(
        LoudnessCase{"Stereo1kHzAtMinus23", 48000, 2, {{5, 1000, 0.0708}}},
        LoudnessCase{"Mono100HzAt44100", 44100, 1, {{4, 100, 0.25}}},
        LoudnessCase{"Stereo10kHzAt22050", 22050, 2, {{3, 10000, 0.5}}},
        LoudnessCase{"NoiseAt8000", 8000, 1, {{3, 0, 0.3}}},
        LoudnessCase{"NoiseAt96000", 96000, 2, {{2, 0, 0.3}}},
        // Loud and quiet in turn: both gates take blocks away, and the range is wide.
        LoudnessCase{"LevelsInTurn",
                     44100,
                     2,
                     {{6, 1000, 0.5}, {4, 1000, 0.01}, {5, 0, 0.2}, {3, 440, 0.0005}, {6, 2000, 0.1}}},
        LoudnessCase{"RisingLevel", 44100, 2, risingLevel()},
        // Shorter than a window: loudness but no range; shorter than a block: neither.
        LoudnessCase{"ShorterThanAWindow", 48000, 2, {{2.5, 1000, 0.5}}},
        LoudnessCase{"ShorterThanABlock", 48000, 2, {{0.39, 1000, 0.5}}},
        LoudnessCase{"BelowTheAbsoluteGate", 48000, 1, {{2, 1000, 0.0001}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChannelLoudness, StretchesDoNotDependOnWhereTheSoundIsCut) {
    // Seven seconds of noise: segments measured apart, on threads, and a partial one at the end.
    const std::vector<short> samples = framesOf({"Noise", 44100, 1, {{7, 0, 0.5}}});
    ChannelLoudness whole(44100);
    whole.add(samples.data(), samples.size(), 1);
    ASSERT_EQ(whole.stretches().size(), 70u);
    for (const std::size_t partFrames : {std::size_t{1}, std::size_t{4410}, std::size_t{10007},
                                         std::size_t{100000}}) {
        SCOPED_TRACE(partFrames);
        ChannelLoudness parts(44100);
        for (std::size_t at = 0; at < samples.size(); at += partFrames) {
            parts.add(samples.data() + at, std::min(partFrames, samples.size() - at), 1);
        }
        EXPECT_EQ(parts.stretches(), whole.stretches());
    }
}

}  // namespace
}  // namespace tessarune
