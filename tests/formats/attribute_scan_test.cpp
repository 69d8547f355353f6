/*
 * Checks the peak level and top frequency that computeAttributes and AttributeScan find in 8-bit
 * and 16-bit samples, mono and stereo. Small signals have answers worked out by hand; larger ones
 * are compared with a plain loop over the samples, or a scan fed in parts is compared with one
 * over the whole. The three scanning helpers start from attributeTemplate, set the baseline for
 * the sample width and return a block, of which the tests compare just the two results. Random
 * signals come from fixed seeds, one generator per test, so an added draw changes the signals that
 * follow it.
 */
#include "formats/attribute_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <span>
#include <vector>

#include "formats/little_endian.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using Bytes = std::vector<std::uint8_t>;

using testing::headerFor;

AttributeBlock scan(const Bytes& samples, const WavHeader& header) {
    AttributeBlock attributes = attributeTemplate;
    baselineForBits(attributes, header.bitsPerSample);
    // Neither result can be -1, so a field the scan leaves unwritten shows up, even for silence or
    // no data, where the right answer is 0.
    attributes.topFrequency = attributes.peakLevel = -1;
    computeAttributes(samples, header, attributes);
    return attributes;
}

// The scan one sample at a time, each channel on its own, as it is described.
AttributeBlock referenceScan(const Bytes& samples, const WavHeader& header) {
    AttributeBlock attributes = attributeTemplate;
    baselineForBits(attributes, header.bitsPerSample);
    int peak = 0;
    int top = 0;
    // The sign state and frame count start afresh for each channel, while peak and top are shared,
    // so the result is the largest over the channels scanned.
    for (int channel = 0; channel < (header.channels == 2 ? 2 : 1); ++channel) {
        int previousSign = 0;
        bool half = false;
        std::uint32_t counter = 0;
        std::uint32_t lastPeriod = 0;
        for (std::size_t position = static_cast<std::size_t>(channel * header.bitsPerSample / 8);
             position < samples.size(); position += header.blockAlign) {
            // 8-bit samples are unsigned about 128, so a byte of 0 becomes -128; 16-bit ones are
            // signed already. Working in int lets the magnitude of -32768 come out as 32768, which
            // 16 signed bits cannot hold.
            const int v = attributes.baseline == 128 ? samples[position] - 128
                                                     : loadI16(&samples[position]);
            peak = std::max(peak, std::abs(v));
            const int s = (v > 0) - (v < 0);
            // A change needs a nonzero sign before it, so 9, 0, -9 holds one change, at the zero.
            // The first sample cannot count, as previousSign starts at 0.
            if (previousSign != 0 && s != previousSign) {
                if (half) {
                    // Every second change closes a period, measured from the last close or, for
                    // the first one, from frame 0. At 44100 Hz, changes at frames 3, 6, 7 and 11
                    // close periods of 6 and 5 frames, giving 7350 and 8820. Two changes must
                    // follow the last close on separate frames, so the divisor is at least 2. The
                    // division drops the fraction.
                    const auto f = static_cast<std::int32_t>(header.sampleRate / (counter - lastPeriod));
                    top = std::max(top, f);
                    half = false;
                    lastPeriod = counter;
                } else {
                    half = true;
                }
            }
            previousSign = s;
            ++counter;
        }
    }
    attributes.peakLevel = peak;
    attributes.topFrequency = top;
    return attributes;
}

Bytes samples16(const std::vector<int>& values) {
    Bytes bytes(values.size() * 2);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The cast wraps modulo 65536, which keeps the two's complement bits: -32768 is stored as
        // 0x8000.
        storeU16(&bytes[2 * i], static_cast<std::uint16_t>(values[i]));
    }
    return bytes;
}

// Runs of +9 and -9 in turn, the first positive.
Bytes squareWave(const std::vector<std::size_t>& runs) {
    std::vector<int> values;
    for (std::size_t run = 0; run < runs.size(); ++run) {
        // The parity of the index picks the sign, so {2, 3} gives 9, 9, -9, -9, -9.
        values.insert(values.end(), runs[run], run % 2 == 0 ? 9 : -9);
    }
    return samples16(values);
}

TEST(ComputeAttributes, KnownSignals) {
    struct Case {
        const char* name;
        WavHeader header;
        Bytes samples;
        int peak;
        int top;
    };
    // Worked by hand: the 8-bit bytes 0, 255, 128 stand for -128, 127, 0, with changes at frames 1
    // and 2, and 11025 / 2 is 5512. In the stereo case the right channel closes a period every 2
    // frames, giving 11025, against 4 frames and 5512 on the left. With zeros between, changes
    // fall at frames 1, 3 and 5, so the one closed period has 3 frames, giving 14700. A single
    // change, as in the full scale 16-bit case, closes nothing and leaves 0.
    const Case cases[] = {
        {"no data", headerFor(1, 16, 44100), {}, 0, 0},
        {"silence", headerFor(1, 16, 44100), samples16({0, 0, 0, 0}), 0, 0},
        {"alternating 100", headerFor(1, 16, 44100), samples16({100, -100, 100, -100, 100}), 100,
         22050},
        {"full scale 16-bit", headerFor(1, 16, 8000), samples16({-32768, 32767}), 32768, 0},
        // Reaching zero is a change of sign; leaving it is not.
        {"full scale 8-bit", headerFor(1, 8, 11025), {0, 255, 128}, 128, 5512},
        // Right channel changes sign every frame, the left one every second frame.
        {"faster right channel", headerFor(2, 16, 22050),
         samples16({5, 5, 5, -5, -5, 5, -5, -5, 5, 5, 5, -5}), 5, 11025},
        {"zeros between", headerFor(1, 16, 44100), samples16({9, 0, -9, 0, 9, 0, -9}), 9, 14700},
        // Periods of 20 frames close at frames 20, 40 and 60, within the first 64 samples
        // the scan takes at once; the short one, 60 to 64, runs past them.
        {"short period after several", headerFor(1, 16, 44100),
         squareWave({10, 10, 10, 10, 10, 10, 2, 2, 10}), 9, 11025},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AttributeBlock attributes = scan(c.samples, c.header);
        // The braces make a plain temporary, so the macro, which takes its arguments by reference,
        // does not bind to the block's own field.
        EXPECT_EQ(std::int32_t{attributes.peakLevel}, c.peak);
        EXPECT_EQ(std::int32_t{attributes.topFrequency}, c.top);
    }
}

// A lone loud sample, of either sign, at every place of every group the scan takes at once.
TEST(ComputeAttributes, FindsAPeakWhereverItLies) {
    for (const int channels : {1, 2}) {
        // Stepping by the channel count keeps each length a whole number of frames, while the loud
        // sample still visits both channels.
        for (std::size_t length = channels; length <= 48; length += channels) {
            for (std::size_t at = 0; at < length; ++at) {
                for (const int loud : {20000, -20000}) {
                    // The quiet samples are 3 rather than 0, and far below 20000, so the expected
                    // peak can come from the loud sample alone.
                    std::vector<int> values(length, 3);
                    values[at] = loud;
                    const AttributeBlock attributes =
                        scan(samples16(values), headerFor(channels, 16, 44100));
                    ASSERT_EQ(std::int32_t{attributes.peakLevel}, 20000)
                        << channels << " channels, " << length << " samples, at " << at;
                }
            }
        }
    }
}

// Signals from noise to slow waves with runs of zeros, of lengths around the scan's
// internal blocks.
Bytes randomSignal(std::mt19937& random, const WavHeader& header, int trial) {
    const std::size_t frames = std::uniform_int_distribution<std::size_t>(1, 9000)(random);
    const int period = std::uniform_int_distribution<int>(2, 200)(random);
    // Out of ten: successive trials force none, one, two or three tenths of the samples to zero,
    // on top of the zeros that the amplitude draw gives by itself.
    const int zeroChance = trial % 4;
    Bytes samples(frames * header.blockAlign);
    for (std::size_t i = 0; i < samples.size(); i += header.bitsPerSample / 8) {
        // The phase counts frames, not samples, so both channels of a frame get the same polarity
        // and differ in amplitude and zeros. With a period of 2 the sign can flip every frame, the
        // fastest change there is.
        const int phase = static_cast<int>(i / header.blockAlign) % period;
        int v = (phase < period / 2 ? 1 : -1) * std::uniform_int_distribution<int>(0, 120)(random);
        if (std::uniform_int_distribution<int>(0, 9)(random) < zeroChance) {
            v = 0;
        }
        if (header.bitsPerSample == 8) {
            samples[i] = static_cast<std::uint8_t>(v + 128);
        } else {
            // At most 120 * 250 = 30000, which fits a signed 16-bit sample; the 8-bit branch stays
            // within 8 to 248.
            storeU16(&samples[i], static_cast<std::uint16_t>(v * 250));
        }
    }
    return samples;
}

// Each pairing of one or two channels with 8 or 16 bits. The helpers below handle these widths
// only.
const WavHeader randomHeaders[] = {headerFor(1, 8, 11025), headerFor(2, 8, 22050),
                                   headerFor(1, 16, 44100), headerFor(2, 16, 48000)};

TEST(ComputeAttributes, AgreesWithTheSampleBySampleScanOnRandomSignals) {
    std::mt19937 random(20261222);
    for (const WavHeader& header : randomHeaders) {
        for (int trial = 0; trial < 20; ++trial) {
            const Bytes samples = randomSignal(random, header, trial);
            const std::size_t frames = samples.size() / header.blockAlign;
            const AttributeBlock fast = scan(samples, header);
            const AttributeBlock reference = referenceScan(samples, header);
            ASSERT_EQ(std::int32_t{fast.peakLevel}, std::int32_t{reference.peakLevel}) << frames;
            ASSERT_EQ(std::int32_t{fast.topFrequency}, std::int32_t{reference.topFrequency})
                << frames;
        }
    }
}

// Feeds the samples to one AttributeScan in parts of the given frame counts, then whatever is left
// as a last part, so each byte is added exactly once and in order. The baseline is set first
// because the block is handed to the scan's constructor.
AttributeBlock scanInParts(const Bytes& samples, const WavHeader& header,
                           const std::vector<std::size_t>& partFrames) {
    AttributeBlock attributes = attributeTemplate;
    baselineForBits(attributes, header.bitsPerSample);
    AttributeScan parts(header, attributes);
    std::size_t at = 0;
    for (std::size_t frames : partFrames) {
        // A part that asks for more than is left is cut to the rest, and later ones become empty.
        // This keeps the offset within the samples, as subspan requires.
        const std::size_t bytes = std::min(frames * header.blockAlign, samples.size() - at);
        parts.add(std::span(samples).subspan(at, bytes));
        at += bytes;
    }
    parts.add(std::span(samples).subspan(at));
    parts.finish(attributes);
    return attributes;
}

TEST(AttributeScan, PartsGiveWhatTheWholeGives) {
    // Changes at frames 3, 6, 7, 11 and 17: the shortest period, 6 to 11, runs across the
    // cuts, and at frame 11 the change is against the last frame of the part before.
    const Bytes acrossTheCut = testing::samples16({10, 10, 10, -10, -10, -10, 10, -10, -10, -10,
                                                   -10, 10, 10, 10, 10, 10, 10, -10, -10, -10});
    const WavHeader mono = headerFor(1, 16, 44100);
    struct Case {
        const char* name;
        std::vector<std::size_t> partFrames;  // the rest is one last part
    };
    const Case cases[] = {
        {"one part", {}},
        {"cut inside the short period", {8}},
        {"cut at its last change", {11}},
        {"one frame a part", std::vector<std::size_t>(20, 1)},
        {"empty parts between", {0, 3, 0, 4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AttributeBlock whole = scan(acrossTheCut, mono);
        const AttributeBlock parts = scanInParts(acrossTheCut, mono, c.partFrames);
        // The fixed number, 44100 / 5 for the period from frame 6 to 11, catches an error that the
        // whole and the parts would share.
        EXPECT_EQ(std::int32_t{parts.topFrequency}, 8820);
        EXPECT_EQ(std::int32_t{parts.topFrequency}, std::int32_t{whole.topFrequency});
        EXPECT_EQ(std::int32_t{parts.peakLevel}, std::int32_t{whole.peakLevel});
    }
    std::mt19937 random(77);
    for (const WavHeader& header : randomHeaders) {
        for (int trial = 0; trial < 20; ++trial) {
            const Bytes samples = randomSignal(random, header, trial);
            std::vector<std::size_t> partFrames;
            for (int i = 0; i < 6; ++i) {
                // Six parts may ask for up to 18000 frames while a signal has at most 9000, so
                // cuts past the end, and with them empty parts, are exercised too.
                partFrames.push_back(std::uniform_int_distribution<std::size_t>(0, 3000)(random));
            }
            const AttributeBlock whole = scan(samples, header);
            const AttributeBlock parts = scanInParts(samples, header, partFrames);
            ASSERT_EQ(std::int32_t{parts.peakLevel}, std::int32_t{whole.peakLevel}) << trial;
            ASSERT_EQ(std::int32_t{parts.topFrequency}, std::int32_t{whole.topFrequency})
                << trial;
        }
    }
}


// The kinds of sound a file may hold, each in the full range of its width.
enum class Kind { whiteNoise, fastTone, slowTone, silence, positiveDc, negativeDc, clipped,
                  nearZero };

// Pairs a kind with the text that names it in failure messages; a new Kind is tested only once it
// has a row in the table below.
struct KindRow {
    const char* name;
    Kind kind;
};

const KindRow kinds[] = {
    {"white noise", Kind::whiteNoise}, {"fast tone", Kind::fastTone},
    {"slow tone", Kind::slowTone},     {"silence", Kind::silence},
    {"positive DC", Kind::positiveDc}, {"negative DC", Kind::negativeDc},
    {"clipped", Kind::clipped},        {"near zero", Kind::nearZero},
};

int valueOf(Kind kind, std::size_t frame, int channel, int lowest, int highest,
            std::mt19937& random) {
    // The offset sets the second channel slightly apart from the first, so that in the tones a
    // mix-up of the channels can alter the result.
    const double phase = static_cast<double>(frame) + 0.37 * channel;
    switch (kind) {
    case Kind::whiteNoise:
        return std::uniform_int_distribution<int>(lowest, highest)(random);
    case Kind::fastTone:
        // One cycle takes about 3 frames (2 pi / 2.1), so signs change nearly every frame or two.
        // The slow tone below takes about 69 frames on the first channel and 75 on the second,
        // longer than a group of 64.
        return static_cast<int>(highest * std::sin(phase * 2.1));
    case Kind::slowTone:
        return static_cast<int>(highest * std::sin(phase / (11.0 + channel)));
    case Kind::silence:
        return 0;
    case Kind::positiveDc:
        return highest / 3;
    case Kind::negativeDc:
        // The lowest value has a magnitude one above the highest, so this row expects a peak of
        // 32768 or 128, and no frequency.
        return lowest;
    case Kind::clipped:
        // Runs of the extremes, crossing through a few values between.
        return std::clamp(static_cast<int>(3 * highest * std::sin(phase / 7.0)), lowest, highest);
    case Kind::nearZero:
        // Draws -1, 0 or 1, so the samples often reach and leave zero, where the rule for counting
        // changes matters most.
        return std::uniform_int_distribution<int>(-1, 1)(random);
    }
    return 0;
}

Bytes signalOf(Kind kind, const WavHeader& header, std::size_t frames, std::mt19937& random) {
    const bool wide = header.bitsPerSample == 16;
    std::vector<int> values;
    // Values go in frame by frame, channels interleaved. The random kinds draw in this same order,
    // so swapping the loops would give different signals.
    for (std::size_t frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < header.channels; ++channel) {
            values.push_back(valueOf(kind, frame, channel, wide ? -32768 : -128,
                                     wide ? 32767 : 127, random));
        }
    }
    return testing::encodeSamples(wide, values);
}

void expectSameAttributes(const AttributeBlock& got, const AttributeBlock& expected) {
    // EXPECT rather than ASSERT: a fatal failure in a helper would only leave the helper, and this
    // way both fields are reported.
    EXPECT_EQ(std::int32_t{got.peakLevel}, std::int32_t{expected.peakLevel});
    EXPECT_EQ(std::int32_t{got.topFrequency}, std::int32_t{expected.topFrequency});
}

// Lengths about the groups of samples the scan takes at once.
TEST(ComputeAttributes, AgreesWithTheSampleBySampleScanOnEveryKindOfSound) {
    std::mt19937 random(32);
    for (const WavHeader& header : randomHeaders) {
        for (const KindRow& row : kinds) {
            // Lengths just below, at and just above 16, 32 and 64 frames leave every sort of
            // remainder after whole groups; the long ones run through many groups in a row.
            for (const std::size_t frames :
                 {1, 2, 3, 15, 16, 17, 31, 32, 33, 63, 64, 65, 129, 1000, 20000}) {
                // The leading colons pick gtest's namespace, since plain testing is used here for
                // helpers such as testing::encodeSamples.
                SCOPED_TRACE(::testing::Message() << row.name << ", " << header.channels << "x"
                                                  << header.bitsPerSample << ", " << frames);
                const Bytes samples = signalOf(row.kind, header, frames, random);
                expectSameAttributes(scan(samples, header), referenceScan(samples, header));
            }
        }
    }
}

TEST(AttributeScan, TwoPartsGiveWhatTheWholeGivesWhereverTheyAreCut) {
    std::mt19937 random(3232);
    for (const WavHeader& header : randomHeaders) {
        for (const KindRow& row : kinds) {
            const Bytes samples = signalOf(row.kind, header, 150, random);
            const AttributeBlock whole = referenceScan(samples, header);
            // Both ends are included: a cut at 0 makes the first part empty, and one at 150 the
            // last.
            for (std::size_t cut = 0; cut <= 150; ++cut) {
                SCOPED_TRACE(::testing::Message() << row.name << ", " << header.channels << "x"
                                                  << header.bitsPerSample << ", cut at " << cut);
                expectSameAttributes(scanInParts(samples, header, {cut}), whole);
            }
            expectSameAttributes(scanInParts(samples, header, std::vector<std::size_t>(150, 1)),
                                 whole);
        }
    }
}

}  // namespace
}  // namespace tessarune
