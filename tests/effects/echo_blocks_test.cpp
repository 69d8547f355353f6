#include "effects/echo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "document/document_table.h"
#include "effects/effect_table.h"
#include "formats/sample_access.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::headerFor;
using BlockSizes = std::vector<std::int64_t>;

struct Layout {
    std::uint16_t channels;
    std::uint16_t bits;
};
constexpr Layout layouts[] = {{1, 8}, {2, 8}, {1, 16}, {2, 16}};

// Frames of the document before and after the range, which neither path may touch.
constexpr std::int32_t framesBefore = 37;
constexpr std::int32_t framesAfter = 11;

// A range of frames with framesBefore and framesAfter around it.
struct Document {
    WavHeader header;
    Bytes samples;
    std::int32_t frames;
};

// The document after the effect table's echo over the range, as the editor runs it on slot 0.
Bytes echoedWhole(const Document& source, const EchoParams& params) {
    documentTable.headers[0] = source.header;
    AudioDocument& document = documentTable.documents[0];
    const std::size_t bytes = source.samples.size();
    EXPECT_TRUE(document.samples.allocate(static_cast<std::int32_t>(bytes)));
    std::memcpy(document.samples.data(), source.samples.data(), bytes);
    EditOperation operation;
    operation.opcode = opEcho;
    operation.start = framesBefore;
    operation.count = source.frames;
    operation.params = toParameters(params);
    operation.params2 = operation.params;
    applyEffect(operation);
    return Bytes(document.samples.data(), document.samples.data() + bytes);
}

// The document after the range went through the stream in blocks of these sizes, taken in
// turn. The last block runs on to the document's end, past the range.
Bytes echoedInBlocks(EchoStream& stream, const Document& source, const EchoParams& params,
                     const BlockSizes& sizes) {
    const std::uint16_t blockAlign = source.header.blockAlign;
    EXPECT_TRUE(stream.begin(source.header, params, source.frames, std::size_t{1} << 20));
    Bytes samples = source.samples;
    std::uint8_t* frame = samples.data() + framesBefore * blockAlign;
    std::int64_t left = source.frames;
    for (std::size_t i = 0; left > 0; ++i) {
        const std::int64_t size = std::min(sizes[i % sizes.size()], left);
        stream.process(frame, size == left ? size + framesAfter : size);
        frame += size * blockAlign;
        left -= size;
    }
    return samples;
}

// Full-scale noise, or loud sounds that the repeats drive past the range: the first channel
// near its top, the second near its bottom.
Bytes randomSamples(std::mt19937& random, const Layout& layout, std::int32_t frames, bool loud) {
    const bool wide = layout.bits == 16;
    const int highest = wide ? highestSample<true> : highestSample<false>;
    const int lowest = wide ? lowestSample<true> : lowestSample<false>;
    std::uniform_int_distribution<int> anyValue(lowest, highest);
    std::uniform_int_distribution<int> loudValue(highest - highest / 8, highest);
    const std::size_t bytesPerSample = layout.bits / 8;
    Bytes samples(static_cast<std::size_t>(frames) * layout.channels * bytesPerSample);
    for (std::size_t i = 0; i < samples.size() / bytesPerSample; ++i) {
        const bool second = i % layout.channels == 1;
        const int value = !loud    ? anyValue(random)
                          : second ? -loudValue(random) - 1
                                   : loudValue(random);
        storeSample(samples.data() + i * bytesPerSample, wide, value);
    }
    return samples;
}

// The delay in milliseconds for a range of that many frames at that rate.
struct DelayCase {
    const char* name;
    std::int32_t (*milliseconds)(std::uint32_t rate, std::int32_t rangeFrames);
};

std::int32_t msForFrames(std::int64_t frames, std::uint32_t rate) {
    return static_cast<std::int32_t>(frames * 1000 / rate);
}

constexpr DelayCase delays[] = {
    {"no delay", [](std::uint32_t, std::int32_t) { return 0; }},
    {"1 ms, one frame at 1000 Hz", [](std::uint32_t, std::int32_t) { return 1; }},
    {"a few ms", [](std::uint32_t, std::int32_t) { return 7; }},
    // Delays around 4096 frames, a width at which loops like to cut their work.
    {"just under 4096 frames",
     [](std::uint32_t rate, std::int32_t) { return msForFrames(4096, rate); }},
    {"just over 4096 frames",
     [](std::uint32_t rate, std::int32_t) { return msForFrames(4096, rate) + 1; }},
    {"a little short of the range",
     [](std::uint32_t rate, std::int32_t range) { return msForFrames(range - 1, rate); }},
    {"the range's length",
     [](std::uint32_t rate, std::int32_t range) { return msForFrames(range, rate) + 1; }},
    {"beyond 32 bits of frames",
     [](std::uint32_t, std::int32_t) { return std::numeric_limits<std::int32_t>::max(); }},
};

struct Split {
    const char* name;
    BlockSizes sizes;
};

// Blocks around the delay's length, where a block ends inside the history it needs, and
// sizes at random.
std::vector<Split> splitsFor(std::int64_t delay, std::int32_t rangeFrames, std::mt19937& random) {
    const auto atLeastOne = [](std::int64_t size) { return std::max<std::int64_t>(size, 1); };
    std::uniform_int_distribution<std::int64_t> size(
        1, std::min<std::int64_t>(2 * delay, rangeFrames) + 3);
    BlockSizes randomSizes(7);
    std::generate(randomSizes.begin(), randomSizes.end(), [&] { return size(random); });
    return {
        {"one frame", {1}},
        {"delay - 1", {atLeastOne(delay - 1)}},
        {"delay", {atLeastOne(delay)}},
        {"delay + 1", {delay + 1}},
        {"random sizes", randomSizes},
        {"the whole range", {rangeFrames}},
    };
}

// The first byte where the two differ, as a frame and byte of it; empty when they agree.
std::string firstDifference(const Bytes& actual, const Bytes& expected, std::uint16_t blockAlign) {
    const auto [at, _] = std::mismatch(actual.begin(), actual.end(), expected.begin());
    if (at == actual.end()) {
        return "";
    }
    const auto offset = static_cast<std::size_t>(at - actual.begin());
    return "frame " + std::to_string(offset / blockAlign - framesBefore) + ", byte " +
           std::to_string(offset % blockAlign) + ": " + std::to_string(actual[offset]) +
           " instead of " + std::to_string(expected[offset]);
}

// The stream in blocks against the editor's echo of the whole range, for every split of it;
// the first difference of each split is told.
void expectEverySplitMatches(const Document& document, const EchoParams& params,
                             std::mt19937& random) {
    const Bytes whole = echoedWhole(document, params);
    const std::int64_t delay = echoDelayFrames(document.header.sampleRate, params.delayMs);
    EchoStream stream;
    for (const Split& split : splitsFor(delay, document.frames, random)) {
        const Bytes streamed = echoedInBlocks(stream, document, params, split.sizes);
        EXPECT_EQ(firstDifference(streamed, whole, document.header.blockAlign), "")
            << "blocks of " << split.name << ", a delay of " << delay << " frames in "
            << document.frames;
    }
}

// Slot 0 of the document table holds the document that the editor's echo runs on.
class StreamedEcho : public ::testing::Test {
  protected:
    void SetUp() override { initDocumentTable(); }
    void TearDown() override { initDocumentTable(); }
};

TEST_F(StreamedEcho, GivesTheWholeRangeBytesForEverySplit) {
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // The slider's ends and middle, a gain that rounds, and gains only a record may hold.
    const float gains[] = {0.0f, 0.5f, 1.0f, 0.3f, 1.5f, -0.5f, notANumber, infinity};
    std::mt19937 random(41);
    for (const Layout& layout : layouts) {
        for (std::uint32_t rate : {1000u, 11025u, 22050u, 44100u}) {
            for (const DelayCase& delay : delays) {
                for (bool loud : {false, true}) {
                    const auto frames =
                        std::uniform_int_distribution<std::int32_t>(4500, 6000)(random);
                    const Document document{
                        headerFor(layout.channels, layout.bits, rate),
                        randomSamples(random, layout, framesBefore + frames + framesAfter, loud),
                        frames};
                    const std::int32_t delayMs = delay.milliseconds(rate, frames);
                    for (float gain : gains) {
                        for (std::int8_t linearDecay : {std::int8_t{0}, std::int8_t{1}}) {
                            SCOPED_TRACE(::testing::Message()
                                         << layout.channels << " x " << layout.bits << " bits, "
                                         << rate << " Hz, " << delay.name << ", "
                                         << (loud ? "loud, " : "") << "v = " << gain
                                         << (linearDecay != 0 ? ", linear" : ", geometric"));
                            expectEverySplitMatches(document, {gain, delayMs, linearDecay}, random);
                            if (HasFailure()) {
                                return;  // one case's differences are enough to read
                            }
                        }
                    }
                }
            }
        }
    }
}

// The loops take eight samples at a time within a stretch of the delay's history: delays of
// a few frames make stretches shorter than, as long as and a little longer than that, and
// values at both ends of the range drive every sample of a group into saturation either way.
TEST_F(StreamedEcho, GivesTheWholeRangeBytesForShortDelaysAndExtremeValues) {
    const float gains[] = {0.5f, 1.0f, 1.5f, -1.5f, std::numeric_limits<float>::infinity()};
    std::mt19937 random(43);
    for (const Layout& layout : layouts) {
        const bool wide = layout.bits == 16;
        const int extremes[] = {wide ? lowestSample<true> : lowestSample<false>,
                                wide ? highestSample<true> : highestSample<false>, -1, 0, 1};
        std::uniform_int_distribution<std::size_t> pick(0, std::size(extremes) - 1);
        // One frame short of a multiple of eight samples, so that every stretch has a tail.
        constexpr std::int32_t frames = 203;
        std::vector<int> values(static_cast<std::size_t>(framesBefore + frames + framesAfter) *
                                layout.channels);
        std::generate(values.begin(), values.end(), [&] { return extremes[pick(random)]; });
        const Document document{headerFor(layout.channels, layout.bits, 1000),
                                testing::encodeSamples(wide, values), frames};
        for (std::int32_t delayMs = 0; delayMs <= 17; ++delayMs) {
            for (float gain : gains) {
                for (std::int8_t linearDecay : {std::int8_t{0}, std::int8_t{1}}) {
                    SCOPED_TRACE(::testing::Message()
                                 << layout.channels << " x " << layout.bits << " bits, " << delayMs
                                 << " frames, v = " << gain
                                 << (linearDecay != 0 ? ", linear" : ", geometric"));
                    expectEverySplitMatches(document, {gain, delayMs, linearDecay}, random);
                    if (HasFailure()) {
                        return;
                    }
                }
            }
        }
    }
}

TEST(EchoStreamHistory, IsRefusedBeyondTheBound) {
    struct Case {
        const char* name;
        Layout layout;
        std::uint32_t rate;
        EchoParams params;
        std::int64_t rangeFrames;
        std::size_t maxHistoryBytes;
        bool accepted;
    };
    const std::int32_t longest = std::numeric_limits<std::int32_t>::max();
    const std::int64_t endless = std::numeric_limits<std::int64_t>::max();
    const Case cases[] = {
        // 2205 frames of two sums of 8 bytes each.
        {"geometric at the bound", {2, 16}, 44100, {0.5f, 50, 0}, 10000, 35280, true},
        {"geometric one byte short", {2, 16}, 44100, {0.5f, 50, 0}, 10000, 35279, false},
        // 100 frames of one original value of 4 bytes.
        {"linear at the bound", {1, 8}, 1000, {0.5f, 100, 1}, 10000, 400, true},
        {"linear one byte short", {1, 8}, 1000, {0.5f, 100, 1}, 10000, 399, false},
        {"a delay of years of frames", {2, 16}, 44100, {0.5f, longest, 0}, endless, 1 << 20, false},
        // Nothing to carry: no repeat reaches into the range, or the repeat adds nothing.
        {"a delay as long as the range", {2, 16}, 1000, {0.5f, 50, 0}, 50, 0, true},
        {"no delay", {2, 16}, 44100, {0.5f, 0, 0}, 10000, 0, true},
        {"linear without gain", {2, 16}, 44100, {0.0f, 50, 1}, 10000, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EchoStream stream;
        const WavHeader header = headerFor(c.layout.channels, c.layout.bits, c.rate);
        EXPECT_EQ(stream.begin(header, c.params, c.rangeFrames, c.maxHistoryBytes), c.accepted);
    }
}

// A stream that was refused and is fed all the same changes nothing.
TEST(EchoStreamHistory, ARefusedStreamLeavesTheFramesAlone) {
    EchoStream stream;
    const WavHeader header = headerFor(1, 16, 1000);
    ASSERT_TRUE(stream.begin(header, {0.5f, 2, 0}, 8, 1024));
    ASSERT_FALSE(stream.begin(header, {0.5f, 2, 0}, 8, 15));
    const Bytes input = testing::encodeSamples(true, {1000, 0, 0, 0, 0, 0, 0, 0});
    Bytes frames = input;
    stream.process(frames.data(), 8);
    EXPECT_EQ(frames, input);
}

}  // namespace
}  // namespace tessarune
