/*
 * Checks Copy, Cut, Paste and the copy of a single channel through the program's one clipboard,
 * and the inversion of samples. A test opens a document, sets the selection in frames, runs the
 * command and compares bytes. The clipboard keeps its own samples together with the header that
 * describes them, so its content stays when another document is opened, and the two have to change
 * together or not at all.
 */
#include "editing/clipboard.h"

#include <gtest/gtest.h>

#include <cstring>

#include "document/command_ids.h"
#include "editing/edit_messages.h"
#include "effects/invert.h"
#include "support/app_test.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::warning;

// Counts up from first and wraps after 255: with first = 1, byte 255 is 0. Neighbouring bytes
// differ, so samples moved by a byte or a frame show up in a comparison.
Bytes ramp(std::size_t count, std::uint8_t first = 1) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(first + i);
    }
    return bytes;
}

// A copy of the bytes in use, clipLength of them, which a test can keep and compare after later
// commands.
Bytes clipboardBytes() {
    return Bytes(clipboard.clipData.data(), clipboard.clipData.data() + clipboard.clipLength);
}

class Clipboard : public testing::AppTest {};

// 1000 frames of two 16-bit channels are 4000 bytes. The header is taken over whole, as a later
// paste needs the rate and layout of these samples.
TEST_F(Clipboard, CopyTakesTheSelectionAndTheDocumentsHeader) {
    const Bytes samples = ramp(4000);
    openWav("stereo16.wav", 2, 16, 44100, samples);
    selectFrames(0, 1000);
    run(command::copy);
    EXPECT_EQ(clipboard.clipLength, 4000);
    EXPECT_EQ(std::memcmp(&clipboard.clipHeader, documentTable.currentHeader, sizeof(WavHeader)),
              0);
    EXPECT_EQ(clipboardBytes(), samples);
    EXPECT_TRUE(platform.posted.empty());  // Copy changes nothing to show

    selectFrames(5, 0);  // nothing selected: the clipboard keeps what it has
    run(command::copy);
    EXPECT_EQ(clipboard.clipLength, 4000);
}

// Ten seconds of CD audio, far more than the old 1 MiB clipboard held.
TEST_F(Clipboard, TenSecondsOfCdAudioAreCutAndPastedBack) {
    constexpr std::int32_t tenSeconds = 10 * 44100 * 4;
    const Bytes samples = ramp(tenSeconds + 400);
    openWav("long.wav", 2, 16, 44100, samples);
    // The selection runs from frame 100 to the end, so the cut leaves 100 frames, 400 bytes. The
    // cursor at frame 100 is then the end of the document, and the paste puts the sound back where
    // it was.
    selectFrames(100, 441'000);
    run(command::cut);
    EXPECT_EQ(clipboard.clipLength, tenSeconds);
    EXPECT_EQ(current().dataBytes, 400);
    selectFrames(100, 0);
    run(command::paste);
    EXPECT_EQ(current().dataBytes, tenSeconds + 400);
    EXPECT_EQ(samplesOf(current()), samples);
    EXPECT_TRUE(platform.messages.empty());
}

// Cut deletes after its copy has succeeded; otherwise the selection would be lost from both
// places. The 10,000 frames need 40,000 bytes, and the old content, samples and 8-bit header
// alike, must survive the failed attempt.
TEST_F(Clipboard, ACopyWithoutMemoryIsNeitherCopiedNorCut) {
    openWav("short.wav", 1, 8, 11025, ramp(8));
    selectFrames(2, 3);
    run(command::copy);
    const Bytes held = clipboardBytes();

    openWav("long.wav", 2, 16, 44100, Bytes(40'000, 0x10));
    setSampleAllocationLimit(39'996);  // one frame less than the selection
    selectFrames(0, 10'000);
    run(command::cut);
    setSampleAllocationLimit(-1);
    EXPECT_EQ(platform.messages, std::vector{warning(messages::outOfMemoryForSamples,
                                                     messages::clipboardCaption)});
    EXPECT_EQ(clipboardBytes(), held);
    EXPECT_EQ(clipboard.clipHeader.bitsPerSample, 8);
    EXPECT_EQ(current().dataBytes, 40'000);
    EXPECT_FALSE(current().modified);
}

// The choice is 0 for both channels, 1 for left and 2 for right. Silence is 0x80 in unsigned 8-bit
// samples and 0 in 16-bit ones. It is written into the clipboard's copy, so the document keeps
// both channels, and a mono sound ignores the choice.
TEST_F(Clipboard, CopySpecialSilencesTheChannelNotChosen) {
    struct Case {
        const char* name;
        std::uint16_t channels;
        std::uint16_t bits;
        std::int8_t choice;
        Bytes samples;
        Bytes expected;
    };
    const Case cases[] = {
        {"8-bit right only", 2, 8, 2, {10, 20, 30, 40}, {0x80, 20, 0x80, 40}},
        {"8-bit left only", 2, 8, 1, {10, 20, 30, 40}, {10, 0x80, 30, 0x80}},
        {"16-bit left only", 2, 16, 1, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 0, 0, 5, 6, 0, 0}},
        {"16-bit right only", 2, 16, 2, {1, 2, 3, 4, 5, 6, 7, 8}, {0, 0, 3, 4, 0, 0, 7, 8}},
        {"both channels", 2, 8, 0, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {"mono is copied whole", 1, 8, 2, {10, 20, 30, 40}, {10, 20, 30, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        openWav(std::string(c.name) + ".wav", c.channels, c.bits, 22050, c.samples);
        run(command::selectAll);
        copyChannels = c.choice;
        copySpecial(documentTable.currentIndex);
        EXPECT_EQ(clipboardBytes(), c.expected);
        EXPECT_EQ(samplesOf(current()), c.samples);
    }
}

// 8-bit samples lie around 128, so a value v becomes 256 - v: 1 gives 255 and 127 gives 129, while
// 0 would give 256 and stops at 255. The last argument counts frames, not samples: 2 stereo frames
// cover the four 16-bit values.
TEST_F(Clipboard, InvertingNegatesEverySampleAndSaturatesTheMostNegative) {
    Bytes eightBit{0, 1, 127, 128, 255};
    WavHeader header = headerTemplate;
    header.channels = 1;
    header.bitsPerSample = 8;
    invertSamples(eightBit.data(), header, 5);
    EXPECT_EQ(eightBit, (Bytes{255, 255, 129, 128, 1}));

    Bytes sixteenBit = testing::samples16({-32768, -1, 0, 32767});
    header.channels = 2;
    header.bitsPerSample = 16;
    invertSamples(sixteenBit.data(), header, 2);
    EXPECT_EQ(sixteenBit, testing::samples16({32767, 1, 0, -32767}));
}

}  // namespace
}  // namespace tessarune
