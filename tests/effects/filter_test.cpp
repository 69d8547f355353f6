/*
 * Checks the band filter from three sides: the gain it gives to sines, whether its output depends
 * on how the samples are cut into blocks, and how the bounds are validated and read from text. The
 * signal tests go through filtered, which builds one effect for a whole sound and feeds it
 * consecutive blocks in order, so filter state has to carry over from block to block. The gain
 * test makes a mono sine, filters it and compares the RMS of output and input. The tests share no
 * state, and random input comes from a fixed seed, so a failure repeats.
 */
#include "effects/filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "effects/block_effect.h"
#include "formats/sample_access.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::headerFor;

// With isolation each bound that is not zero takes effect: a min alone makes a high-pass, a max
// alone a low-pass, both a band. With lowPass only the max counts, whatever the min says.
constexpr std::int8_t isolation = 0;
constexpr std::int8_t lowPass = 1;

FilterParams band(std::int8_t method, float minHz, float maxHz) {
    FilterParams params;
    params.method = method;
    params.minFrequency = minHz;
    params.maxFrequency = maxHz;
    return params;
}

// The samples through the filter, fed in blocks of blockFrames frames (0: one block).
Bytes filtered(const WavHeader& header, const FilterParams& params, Bytes samples,
               std::size_t blockFrames = 0) {
    const std::int64_t frames = static_cast<std::int64_t>(samples.size() / header.blockAlign);
    const auto effect = filterBlocks(header, toParameters(params), {}, frames);
    // The span views the by-value copy, which process changes in place, so the caller's bytes stay
    // as they were and can be compared with the result.
    std::span<std::uint8_t> all(samples);
    const std::size_t step = blockFrames == 0 ? all.size() : blockFrames * header.blockAlign;
    for (std::size_t at = 0; at < all.size(); at += step) {
        // The last block may be short: 4000 frames in blocks of 256 end with one of 160.
        effect->process(all.subspan(at, std::min(step, all.size() - at)));
    }
    return samples;
}

// A mono sine of amplitude (a share of full scale) as the channel's rounded values.
Bytes sine(const WavHeader& header, double hz, double amplitude, std::int32_t frames) {
    const bool wide = header.bitsPerSample == 16;
    const double top = wide ? 32767.0 : 127.0;
    return testing::encodeSamples(
        wide, testing::sineValues(amplitude * top, hz, header.sampleRate, frames));
}

// RMS of the mono samples from frame `from` on.
double rmsFrom(const Bytes& samples, bool wide, std::size_t from) {
    // from must lie below the number of frames, or the mean would be taken over no values.
    const std::size_t width = wide ? 2 : 1;
    double sum = 0.0;
    std::size_t count = 0;
    for (std::size_t i = from; i * width < samples.size(); ++i, ++count) {
        const double v = loadSample(samples.data() + i * width, wide);
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(count));
}

struct Response {
    const char* name;
    std::uint16_t bits;
    std::uint32_t rate;
    FilterParams params;
    double hz;       // the sine
    double lowest;   // the gain in dB lies within [lowest, highest]
    double highest;
};

TEST(Filter, GainOnSinesIsButterworthsOfTheFourthOrder) {
    const FilterParams lowPass1k = band(lowPass, 0.0f, 1000.0f);
    const FilterParams highPass1k = band(isolation, 1000.0f, 0.0f);
    const FilterParams band300To3k = band(isolation, 300.0f, 3000.0f);
    // The limits follow from a fourth-order Butterworth's loss of 10 log10(1 + r^8) dB, r being
    // the frequency over the cutoff (the inverse for a high-pass): 0.24 dB at r = 0.7, 3.01 dB at
    // the cutoff and 24.1 dB at r = 2, hence -24. The floor of -200 dB still matters: an output of
    // pure zeros has a gain of minus infinity and fails.
    const Response cases[] = {
        {"low-pass, well below", 16, 44100, lowPass1k, 100.0, -0.5, 0.5},
        {"low-pass, 0.7 of the cutoff", 16, 44100, lowPass1k, 700.0, -0.5, 0.5},
        {"low-pass, at the cutoff", 16, 44100, lowPass1k, 1000.0, -3.5, -2.5},
        {"low-pass, twice the cutoff", 16, 44100, lowPass1k, 2000.0, -200.0, -24.0},
        {"low-pass ignores the min", 16, 44100, band(lowPass, 2000.0f, 1000.0f), 700.0, -0.5,
         0.5},
        {"max only is a low-pass", 16, 44100, band(isolation, 0.0f, 1000.0f), 1000.0, -3.5, -2.5},
        {"high-pass, well above", 16, 44100, highPass1k, 8000.0, -0.5, 0.5},
        {"high-pass, the cutoff over 0.7", 16, 44100, highPass1k, 1000.0 / 0.7, -0.5, 0.5},
        {"high-pass, at the cutoff", 16, 44100, highPass1k, 1000.0, -3.5, -2.5},
        {"high-pass, half the cutoff", 16, 44100, highPass1k, 500.0, -200.0, -24.0},
        {"band, inside", 16, 44100, band300To3k, 1000.0, -0.5, 0.5},
        {"band, at the min", 16, 44100, band300To3k, 300.0, -3.5, -2.5},
        {"band, at the max", 16, 44100, band300To3k, 3000.0, -3.5, -2.5},
        {"band, half the min", 16, 44100, band300To3k, 150.0, -200.0, -24.0},
        {"band, twice the max", 16, 44100, band300To3k, 6000.0, -200.0, -24.0},
        {"8-bit low-pass, at the cutoff", 8, 11025, lowPass1k, 1000.0, -3.5, -2.5},
        {"8-bit low-pass, twice the cutoff", 8, 11025, lowPass1k, 2000.0, -200.0, -24.0},
        {"cutoff near half the rate", 16, 22050, band(lowPass, 0.0f, 10000.0f), 7000.0, -0.5,
         0.5},
    };
    for (const Response& c : cases) {
        SCOPED_TRACE(c.name);
        const WavHeader header = headerFor(1, c.bits, c.rate);
        const auto frames = static_cast<std::int32_t>(c.rate);  // one second
        const Bytes in = sine(header, c.hz, 0.9, frames);
        const Bytes out = filtered(header, c.params, in);
        // The second half, long after the filter has settled.
        const std::size_t settled = static_cast<std::size_t>(frames / 2);
        const bool wide = c.bits == 16;
        // A ratio of RMS values, so the sine's amplitude of 0.9 cancels out.
        const double gain = 20.0 * std::log10(rmsFrom(out, wide, settled) /
                                              rmsFrom(in, wide, settled));
        EXPECT_GE(gain, c.lowest);
        EXPECT_LE(gain, c.highest);
    }
}

TEST(Filter, BytesDoNotDependOnHowTheRangeIsCut) {
    std::mt19937 random(7);
    for (const auto& [channels, bits] : {std::pair{1, 8}, {2, 8}, {1, 16}, {2, 16}}) {
        SCOPED_TRACE(::testing::Message() << channels << " channels, " << bits << " bits");
        const WavHeader header = headerFor(static_cast<std::uint16_t>(channels),
                                           static_cast<std::uint16_t>(bits), 22050);
        // Full-scale noise, so that the filtered values also clamp.
        Bytes noise(static_cast<std::size_t>(4000 * header.blockAlign));
        for (std::uint8_t& byte : noise) {
            byte = static_cast<std::uint8_t>(random());
        }
        const FilterParams params = band(isolation, 200.0f, 4000.0f);
        const Bytes whole = filtered(header, params, noise);
        // Without this a filter that did nothing would pass the comparisons below.
        EXPECT_NE(whole, noise);
        // Single frames force the state to carry over at every step; 3999 leaves a last block of
        // one frame.
        for (const std::size_t blockFrames : {1u, 7u, 256u, 3999u}) {
            SCOPED_TRACE(blockFrames);
            EXPECT_EQ(filtered(header, params, noise, blockFrames), whole);
        }
    }
}

TEST(Filter, FaultsOfTheBand) {
    struct Case {
        const char* name;
        FilterParams params;
        std::uint32_t rate;
        FilterFault fault;
    };
    // Half the rate itself is already too high, and the half is not cut to an integer: at 11025 Hz
    // a max of 5512 still passes. Zero means no bound, and equal bounds count as crossed.
    const Case cases[] = {
        {"a band", band(isolation, 100.0f, 7000.0f), 44100, FilterFault::none},
        {"max just below half the rate", band(lowPass, 0.0f, 22049.0f), 44100, FilterFault::none},
        {"max at half the rate", band(lowPass, 0.0f, 22050.0f), 44100,
         FilterFault::boundTooHigh},
        {"min above half the rate", band(isolation, 6000.0f, 0.0f), 11025,
         FilterFault::boundTooHigh},
        {"half of 11025 Hz is 5512.5", band(isolation, 0.0f, 5512.0f), 11025, FilterFault::none},
        {"min equal to max", band(isolation, 500.0f, 500.0f), 44100, FilterFault::boundsCrossed},
        {"min above max", band(isolation, 900.0f, 500.0f), 44100, FilterFault::boundsCrossed},
        {"low-pass does not compare the min", band(lowPass, 900.0f, 500.0f), 44100,
         FilterFault::none},
        {"no bound", band(isolation, 0.0f, 0.0f), 44100, FilterFault::noBound},
        {"low-pass without a max", band(lowPass, 100.0f, 0.0f), 44100, FilterFault::noBound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(filterFaultOf(c.params, c.rate), c.fault);
    }
    EXPECT_EQ(filterFaultText(FilterFault::boundTooHigh, {}, 11025),
              "The frequencies must be below 5512.5 Hz, half the sample rate.");
}

TEST(Filter, OkReadsAnEmptyBoxAsNoBoundAndRaisesOthersTo1Hz) {
    struct Case {
        const char* typed;
        float bound;
    };
    const Case cases[] = {{"", 0.0f}, {"  ", 0.0f}, {"0.5", 1.0f}, {"-3", 1.0f},
                          {"30000", 30000.0f}, {"7000.25", 7000.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        FilterParams params;
        // Both boxes get the same text, so both bounds must follow one rule. Zero is kept for the
        // empty box; a typed 0.5 or -3 becomes 1 and so cannot turn a bound off.
        confirmFilter(params, c.typed, c.typed);
        EXPECT_EQ(params.maxFrequency, c.bound);
        EXPECT_EQ(params.minFrequency, c.bound);
    }
}

}  // namespace
}  // namespace tessarune
