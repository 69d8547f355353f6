/*
 * Checks the burst effect on small documents whose samples can be worked out by hand. A test opens
 * a target and often a source, packs the settings with vibrateOperation, points channelOf at one
 * channel of the target and calls vibrate, which rewrites the document's samples in place;
 * samplesOf then reads the result back. Documents are numbered in the order they are opened, so
 * the target has to come before the source. Other tests cover the dialog's values, the choice of
 * source document and a cancelled run.
 */
#include "effects/vibrate.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "platform/progress.h"
#include "support/app_test.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::samples16;

struct Sound {
    std::uint16_t channels;
    std::uint16_t bits;
    Bytes samples;
};

Sound mono16(const std::vector<std::int16_t>& values) {
    return {1, 16, samples16(values)};
}
Sound mono8(const Bytes& bytes) {
    return {1, 8, bytes};
}

// The burst example's channel: a peak, a trough and a peak two frames apart.
const std::vector<std::int16_t> waveValues{5, 10, 20, 10, 0, -10, -20, -10, 0, 10, 20, 10};
// With a source at half scale, 16384 / 32768, the peak 20 at frame 2 adds 10 to frames 2, 3 and 4,
// giving 30, 20, 10. The trough -20 at frame 6 adds -10 in the same way. The last peak, at frame
// 10, has room for two of the three source frames.
const std::vector<std::int16_t> burstResult{5, 10, 30, 20, 10, -10, -30, -20, -10, 10, 30, 20};

class Vibrate : public testing::AppTest {
  protected:
    // The operation on frames [start, start + count) of document doc.
    static EditOperation vibrateOperation(int doc, std::int32_t start, std::int32_t count,
                                          const VibrateParams& params) {
        EditOperation operation;
        operation.opcode = opVibrate;
        operation.doc = doc;
        operation.doc2 = doc;
        operation.start = start;
        operation.count = count;
        operation.params = toParameters(params);
        operation.params2 = operation.params;
        return operation;
    }

    // The run points straight into the document's samples, so it must be made after the document
    // is opened and is stale once they are reallocated. The range is not checked here: start +
    // count must lie within the document.
    static ChannelRun channelOf(const EditOperation& operation, int channel) {
        const WavHeader& header = documentTable.headers[static_cast<std::size_t>(operation.doc)];
        ChannelRun run;
        run.wide = header.bitsPerSample == 16;
        run.stride = header.blockAlign;
        run.frames = operation.count;
        // Whole frames first, then the sample within the frame: channel 1 of a 16-bit stereo
        // document from frame 3 begins at byte 3 * 4 + 1 * 2 = 14.
        run.first = document(operation.doc).samples.data() + operation.start * header.blockAlign +
                    channel * (run.wide ? 2 : 1);
        return run;
    }
};

TEST_F(Vibrate, MixesTheSourceInAtAlternatePeaksAndTroughs) {
    struct Case {
        const char* name;
        Sound target;
        std::optional<Sound> source;  // none: the target is its own source
        float volume;
        float frequency;  // at 11025 Hz
        std::int32_t start;
        std::int32_t count;
        int channel;
        // Bytes into a source frame: 2 skips the left sample of a 16-bit stereo frame.
        std::int32_t sourceOffset;
        Bytes expected;
    };
    const Sound loudSource = mono16({16384, 16384, 16384});
    const Case cases[] = {
        {"bursts two frames apart", mono16(waveValues), loudSource, 1.0f, 5512.5f, 0, 12, 0, 0,
         samples16(burstResult)},
        {"an 8-bit source is scaled by 1/128", mono16(waveValues), mono8({192, 192, 192}), 1.0f,
         5512.5f, 0, 12, 0, 0, samples16(burstResult)},
        {"the right channel of a 16-bit stereo source", mono16(waveValues),
         Sound{2, 16, samples16({0, 16384, 0, 16384, 0, 16384})}, 1.0f, 5512.5f, 0, 12, 0, 2,
         samples16(burstResult)},
        // 11025 / 3000 = 3.675: frames 3 and 4 are passed over, so the trough is found at
        // frame 5, not at frame 4.
        {"the search pauses for the truncated period", mono16({5, 20, 10, -10, -20, -10, 0}),
         mono16({16384}), 1.0f, 3000.0f, 0, 7, 0, 0, samples16({5, 30, 10, -10, -20, -15, 0})},
        {"a first value of 0 finds nothing", mono16({0, 10, 20, 10, -10, -20, -10}), loudSource,
         1.0f, 5512.5f, 0, 7, 0, 0, samples16({0, 10, 20, 10, -10, -20, -10})},
        {"volume 0 adds nothing", mono16(waveValues), loudSource, 0.0f, 5512.5f, 0, 12, 0, 0,
         samples16(waveValues)},
        // The range starts at frame 1, so the source is read from its frame 1 on: three frames.
        {"the source from the range's start to its last frame",
         mono16({7, 5, 10, 20, 10, 0, -10, -20, -10}), mono16({1000, 16384, 16384, 8192}), 1.0f,
         5512.5f, 1, 8, 0, 0, samples16({7, 5, 10, 30, 20, 5, -10, -30, -20})},
        {"clamped to the channel's range", mono8({138, 248, 228}), mono8({255}), 1.0f, 11025.0f, 0,
         3, 0, 0, Bytes{138, 255, 228}},
        // -20 + 127 * (-20 / 128) = -39.84.
        {"truncated toward zero", mono8({118, 108, 113}), mono8({255}), 1.0f, 11025.0f, 0, 3, 0, 0,
         Bytes{118, 89, 113}},
        // The peak 64 at frame 1 adds half of each frame to the next, frames already raised
        // included: 64 + 32 / 2 = 80, 32 + 80 / 2 = 72, 16 + 72 / 2 = 52.
        {"its own source reads what the burst rewrote", mono8({160, 192, 160, 144}), std::nullopt,
         1.0f, 11025.0f, 0, 4, 0, 0, Bytes{160, 208, 200, 180}},
        {"only the channel's own samples change", Sound{2, 8, Bytes{133, 138, 133, 248, 133, 228}},
         mono8({255}), 1.0f, 11025.0f, 0, 3, 1, 0, Bytes{133, 138, 133, 255, 133, 228}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Documents left from the case before would shift the numbers, and the target must be
        // document 0, the source document 1.
        resetProgramState();
        openWav("target.wav", c.target.channels, c.target.bits, 11025, c.target.samples);
        int source = 0;
        if (c.source) {
            openWav("source.wav", c.source->channels, c.source->bits, 11025, c.source->samples);
            source = 1;
        }
        const EditOperation operation =
            vibrateOperation(0, c.start, c.count, {c.volume, source, c.frequency});
        vibrate(channelOf(operation, c.channel), operation, c.sourceOffset);
        // The whole document is compared, so a write outside the range or into another channel
        // shows too.
        EXPECT_EQ(samplesOf(document(0)), c.expected);
    }
}

TEST_F(Vibrate, CollectsNoExtremumBeyondTheLimit) {
    // +100, -100, ...: at a period of one frame every frame but the last is an extremum.
    const std::int32_t frames = static_cast<std::int32_t>(vibrateExtremumLimit) + 5;
    Bytes wave(static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < wave.size(); ++i) {
        wave[i] = i % 2 == 0 ? 228 : 28;
    }
    openWav("long.wav", 1, 8, 11025, wave);
    openWav("click.wav", 1, 8, 11025, {255});
    const EditOperation operation = vibrateOperation(0, 0, frames, {1.0f, 1, 11025.0f});
    vibrate(channelOf(operation, 0), operation, 0);

    const Bytes result = samplesOf(document(0));
    for (std::size_t i = 0; i < result.size(); ++i) {
        const bool burst = i < vibrateExtremumLimit;
        // The click is worth 127 / 128, so 100 grows to 199 and is clamped to 127, byte 255, while
        // -100 ends at -128, byte 0. Past the limit the wave keeps its bytes.
        const std::uint8_t expected = burst ? (i % 2 == 0 ? 255 : 0) : wave[i];
        ASSERT_EQ(result[i], expected) << "frame " << i;
    }
}

// The last argument of confirmVibrate is the current document, 3 here, which is taken when no
// entry is chosen. The volume is not passed in, so it must keep its default.
TEST_F(Vibrate, OkStoresAUsableFrequencyAndTheChosenDocument) {
    struct Case {
        const char* name;
        const char* typed;
        int chosenEntry;
        float frequency;
        std::int32_t sourceDocument;
    };
    const Case cases[] = {
        {"a typed frequency", "12.5Hz", 1, 12.5f, 1},
        {"0 becomes 1 Hz", "0", 0, 1.0f, 0},
        {"a negative frequency becomes 1 Hz", "-30", 1, 1.0f, 1},
        {"an empty box becomes 1 Hz", "", 1, 1.0f, 1},
        {"beyond the float range", "1e999", 1, std::numeric_limits<float>::max(), 1},
        {"no entry chosen takes the current document", "40", -1, 40.0f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VibrateParams params;
        confirmVibrate(params, c.typed, c.chosenEntry, 3);
        EXPECT_EQ(params.frequency, c.frequency);
        EXPECT_EQ(params.sourceDocument, c.sourceDocument);
        EXPECT_EQ(params.volume, VibrateParams{}.volume);
    }
}

// Documents 0 and 1 are open. 1 is accepted as a source, whereas 2 and -1 name no open document,
// so the operation's own document comes back: 1 in the second check, 0 in the third.
TEST_F(Vibrate, TheSourceIsAnOpenDocumentOrTheTargetItself) {
    openNew("a.wav");
    openNew("b.wav");
    EXPECT_EQ(vibrateSourceDocument(vibrateOperation(0, 0, 1, {0.5f, 1, 20.0f})), 1);
    EXPECT_EQ(vibrateSourceDocument(vibrateOperation(1, 0, 1, {0.5f, 2, 20.0f})), 1);
    EXPECT_EQ(vibrateSourceDocument(vibrateOperation(0, 0, 1, {0.5f, -1, 20.0f})), 0);
}

TEST_F(Vibrate, ParametersTravelIntact) {
    const VibrateParams params{0.25f, 7, 5512.5f};
    EXPECT_EQ(vibrateParamsFrom(toParameters(params)), params);
}

// Bursts of a short source, one after another along the range: cancelled at the first step,
// after 65536 frames of bursts, the run adds no more of them.
TEST_F(Vibrate, ACancelledRunStopsAtItsNextStep) {
    std::vector<std::int16_t> tone;
    for (int i = 0; i < 400000; ++i) {
        // A peak of 1099 and a trough of -1099 in every 200 frames offer extrema along the whole
        // range, so a run left to finish would change its end as well.
        tone.push_back(static_cast<std::int16_t>(i % 200 < 100 ? 1000 + i % 100 : -1000 - i % 100));
    }
    openWav("target.wav", 1, 16, 11025, samples16(tone));
    openWav("source.wav", 1, 16, 11025, samples16(std::vector<std::int16_t>(1000, 1000)));
    const Bytes before = samplesOf(document(0));
    platform.clockStepMs = 1000;
    platform.cancelAtUpdate = 1;
    // A named object, so that it lives through the call and can be asked afterwards whether it was
    // cancelled.
    const LongWork work("Vibrate");
    const EditOperation operation = vibrateOperation(0, 0, 400000, {1.0f, 1, 20.0f});
    vibrate(channelOf(operation, 0), operation, 0);
    EXPECT_TRUE(work.cancelled());
    const Bytes after = samplesOf(document(0));
    EXPECT_NE(after, before);
    // A frame is two bytes. Bursts last 1000 frames and start about 700 apart, so 65536 frames of
    // them end before frame 50000, well short of 300000.
    EXPECT_TRUE(std::equal(after.begin() + 2 * 300000, after.end(), before.begin() + 2 * 300000));
}

}  // namespace
}  // namespace tessarune
