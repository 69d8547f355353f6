// Each menu command that changes a document runs the operation it names: its bytes are those
// of the operation's own routine run directly, or of a small literal.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "document/command_ids.h"
#include "editing/undo_journal.h"
#include "effects/channel_run.h"
#include "effects/fix_distortion.h"
#include "effects/invert.h"
#include "effects/quick_effects.h"
#include "formats/resampling.h"
#include "formats/sample_access.h"
#include "formats/sample_conversion.h"
#include "support/app_test.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::samples16;

// Ten stereo frames at 22050 Hz; the left channel is cut off at 6000 in frames 3 to 5, so
// that Fix Distortion has a run to redraw.
const Bytes tenFrames = samples16({
    0, 500,     1000, -700,   3000, 900,    6000, -1100,  6000, 1300,
    6000, -1500, 3000, 1700,  1000, -1900,  -2000, 2100,  0, -100,
});
// The commands work on frames 1 to 8.
constexpr std::int32_t rangeStart = 1;
// Frames 0 and 9 stay outside the range, so a routine that runs past either end changes a value
// the comparison sees.
constexpr std::int32_t rangeFrames = 8;

// A document's format and samples: the fixture, until a routine changes them.
struct Wave {
    // These defaults have to match the file that the test opens, because the expected result is
    // worked out from them and not from the document.
    std::uint32_t rate = 22050;
    std::uint16_t channels = 2;
    std::uint16_t bits = 16;
    Bytes samples = tenFrames;

    // Built anew from the fields on each call, so the block size follows as soon as a conversion
    // step changes the bits or channels.
    WavHeader header() const { return testing::headerFor(channels, bits, rate); }
};

// Four bytes is the size of a 16-bit stereo frame, so this holds only while the wave still has the
// fixture's format.
std::uint8_t* rangeOf(Wave& wave) { return wave.samples.data() + rangeStart * 4; }

// Turns a routine into the plain function pointer that the table of cases needs, with extra
// arguments fixed at compile time: onRange<quickFade, true> calls quickFade(range, 8, stereo16,
// true).
template <auto routine, auto... settings>
void onRange(Wave& wave) {
    routine(rangeOf(wave), rangeFrames, stereo16, settings...);
}

void invertRange(Wave& wave) { invertSamples(rangeOf(wave), wave.header(), rangeFrames); }

void fixRange(Wave& wave) {
    for (int channel : {0, 1}) {
        // Each channel is a run of its own: the left starts at byte 0 of the four-byte frame, the
        // right at byte 2.
        fixDistortion({rangeOf(wave) + 2 * channel, 4, rangeFrames, true}, EditOperation{});
    }
}

// The Format menu's steps run directly: the rate first, then the bits, then the channels.
template <std::uint32_t rate, std::uint16_t bits, std::uint16_t channels = 2>
void convertTo(Wave& wave) {
    // Counts the frames of the whole wave, 40 / 4 = 10 for the fixture. Conversions cover all of
    // them, although the test has only frames 1 to 8 selected when it runs the command.
    std::int32_t frames = static_cast<std::int32_t>(wave.samples.size()) / wave.header().blockAlign;
    if (rate != wave.rate) {
        const std::int32_t resampled = scaleFloor(frames, wave.rate, rate);
        const std::size_t bytes = static_cast<std::size_t>(resampled) * wave.header().blockAlign;
        // The resampling works in place, so the buffer needs room for the longer of the two
        // lengths first and is cut afterwards. Going to 44100 Hz, ten frames become 20 and the
        // buffer grows from 40 to 80 bytes; going to 11025 Hz it stays at 40 and is then cut to
        // 20.
        wave.samples.resize(std::max(wave.samples.size(), bytes));
        resample(wave.samples.data(), wave.header(), rate, 0, frames);
        wave.samples.resize(bytes);
        // Set only after the call above, which needs a header with the old rate as its source.
        wave.rate = rate;
        frames = resampled;
    }
    if (bits < wave.bits) {
        narrowInPlace(wave.samples.data(), wave.header(), 0, frames);
    } else if (bits > wave.bits) {
        // Widening in place needs the doubled size before it starts.
        wave.samples.resize(wave.samples.size() * 2);
        widenInPlace(wave.samples.data(), wave.header(), 0, frames);
    }
    // The conversion needed the old width in its header. From here on header() gives the new block
    // size, by which the next line cuts the buffer: ten frames narrowed to 8 bits take 20 bytes
    // instead of 40.
    wave.bits = bits;
    wave.samples.resize(static_cast<std::size_t>(frames) * wave.header().blockAlign);
    if (channels != wave.channels) {
        // Copied for its header: the conversion takes the source and target formats side by side,
        // so wave.channels has to keep the old value until it is done.
        Wave target = wave;
        target.channels = channels;
        const std::size_t bytes = static_cast<std::size_t>(frames) * target.header().blockAlign;
        wave.samples.resize(std::max(wave.samples.size(), bytes));
        convertChannels(wave.samples.data(), wave.header(), target.header(), 0, frames);
        wave.samples.resize(bytes);
        wave.channels = channels;
    }
}

// The second step starts from what the first left behind, so a stereo result made from mono is not
// compared with the original stereo samples.
template <void (*first)(Wave&), void (*second)(Wave&)>
void both(Wave& wave) {
    first(wave);
    second(wave);
}

// The fixture's frames in this order.
Bytes framesOf(std::initializer_list<std::size_t> frames) {
    Bytes bytes;
    for (std::size_t frame : frames) {
        bytes.insert(bytes.end(), tenFrames.begin() + 4 * frame, tenFrames.begin() + 4 * frame + 4);
    }
    return bytes;
}

// The first two frames replaced, the rest kept.
Bytes withFirstTwo(std::vector<std::int16_t> values) {
    // Takes four values, two stereo frames, to stand for the first eight bytes; any other number
    // would change the length of the result.
    Bytes bytes = samples16(values);
    bytes.insert(bytes.end(), tenFrames.begin() + 8, tenFrames.end());
    return bytes;
}

// Channel values read more plainly than bytes when a row fails.
std::vector<int> valuesOf(const Bytes& samples, std::uint16_t bits) {
    const bool wide = bits == 16;
    std::vector<int> values;
    // For 16-bit samples both bytes must lie inside the buffer, so an odd byte at the end is left
    // out instead of being read past.
    for (std::size_t at = 0; at + (wide ? 1 : 0) < samples.size(); at += wide ? 2 : 1) {
        values.push_back(loadSample(&samples[at], wide));
    }
    return values;
}

class MenuOperations : public testing::AppTest {};

TEST_F(MenuOperations, EachCommandGivesTheBytesOfItsOperation) {
    // A command on the frames [first, first + count).
    struct Step {
        CommandWord command;
        std::int32_t first = rangeStart;
        std::int32_t count = rangeFrames;
    };
    // Each row pairs the commands run on the document with a function that makes the same change
    // to a fresh Wave. Steps that give no range use frames 1 to 8.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        void (*expected)(Wave&);
    };
    // A count of 0 is an insertion point: the paste after Cut puts its eight frames before frame
    // 0, while a paste over two frames replaces them. Paste Mix copies frames 1 and 2, (1000,
    // -700) and (3000, 900), and adds them to frames 0 and 1, (0, 500) and (1000, -700), which
    // gives (1000, -200) and (4000, 200). Paste Subtract takes the copied values away instead: 0 -
    // 1000 = -1000, 500 + 700 = 1200, 1000 - 3000 = -2000 and -700 - 900 = -1600.
    const Case cases[] = {
        {"Mute", {{command::mute}}, onRange<muteFrames>},
        {"Quick Fade In", {{command::quickFadeIn}}, onRange<quickFade, true>},
        {"Quick Fade Out", {{command::quickFadeOut}}, onRange<quickFade, false>},
        {"Fix Distortion", {{command::fixDistortion}}, fixRange},
        {"Invert", {{command::invert}}, invertRange},
        {"Pan Left to Right", {{command::panLeftToRight}}, onRange<panFrames, true>},
        {"Pan Right to Left", {{command::panRightToLeft}}, onRange<panFrames, false>},
        {"Reverse", {{command::reverse}}, onRange<reverseFrames>},
        {"Swap Channels", {{command::swapChannels}}, onRange<swapChannels>},
        {"11025 Hz 8-bit", {{command::convertTo11025Hz8Bit}}, convertTo<11025, 8>},
        {"11025 Hz 16-bit", {{command::convertTo11025Hz16Bit}}, convertTo<11025, 16>},
        {"22050 Hz 8-bit", {{command::convertTo22050Hz8Bit}}, convertTo<22050, 8>},
        {"22050 Hz 16-bit", {{command::convertTo22050Hz16Bit}}, convertTo<22050, 16>},
        {"44100 Hz 8-bit", {{command::convertTo44100Hz8Bit}}, convertTo<44100, 8>},
        {"44100 Hz 16-bit", {{command::convertTo44100Hz16Bit}}, convertTo<44100, 16>},
        {"Convert to Mono", {{command::convertToMono}}, convertTo<22050, 16, 1>},
        {"Convert to Stereo, from mono",
         {{command::convertToMono}, {command::convertToStereo}},
         both<convertTo<22050, 16, 1>, convertTo<22050, 16, 2>>},
        {"Delete", {{command::deleteSelection}},
         [](Wave& wave) { wave.samples = framesOf({0, 9}); }},
        {"Crop", {{command::cropToSelection}},
         [](Wave& wave) { wave.samples = framesOf({1, 2, 3, 4, 5, 6, 7, 8}); }},
        {"Cut, then Paste at the start", {{command::cut}, {command::paste, 0, 0}},
         [](Wave& wave) { wave.samples = framesOf({1, 2, 3, 4, 5, 6, 7, 8, 0, 9}); }},
        {"Copy, then Paste over two frames", {{command::copy, 8, 2}, {command::paste, 0, 2}},
         [](Wave& wave) { wave.samples = framesOf({8, 9, 2, 3, 4, 5, 6, 7, 8, 9}); }},
        {"Paste Mix", {{command::copy, 1, 2}, {command::pasteMix, 0, 0}},
         [](Wave& wave) { wave.samples = withFirstTwo({1000, -200, 4000, 200}); }},
        {"Paste Subtract", {{command::copy, 1, 2}, {command::pasteSubtract, 0, 0}},
         [](Wave& wave) { wave.samples = withFirstTwo({-1000, 1200, -2000, -1600}); }},
    };
    // Made anyway beyond the journal's budget, each edit gives the same bytes.
    for (const bool beyondUndo : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (beyondUndo ? ", beyond undo" : ""));
            resetProgramState();
            openWav("menu.wav", 2, 16, 22050, tenFrames);
            if (beyondUndo) {
                // With no budget, an edit asks whether to go on without undo. Eight queued answers
                // are more than the two steps of the longest case need.
                undoJournal.byteBudget = 0;
                platform.answers.assign(8, Answer::yes);
            }
            for (const Step& step : c.steps) {
                // Set again before every step, because the steps of one case may work on different
                // ranges and the edit before may have changed the length.
                selectFrames(step.first, step.count);
                run(step.command);
            }
            Wave expected;
            c.expected(expected);
            // Each side is read with its own sample width; the checks below then compare the
            // formats themselves.
            EXPECT_EQ(valuesOf(samplesOf(current()), documentTable.currentHeader->bitsPerSample),
                      valuesOf(expected.samples, expected.bits));
            EXPECT_EQ(documentTable.currentHeader->sampleRate, expected.rate);
            EXPECT_EQ(documentTable.currentHeader->bitsPerSample, expected.bits);
            EXPECT_EQ(documentTable.currentHeader->channels, expected.channels);
        }
    }
}

}  // namespace
}  // namespace tessarune
