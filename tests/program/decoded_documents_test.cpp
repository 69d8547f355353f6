// Sound files of other formats as a user opens, edits and saves them.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>

#include "document/chosen_path.h"
#include "document/command_ids.h"
#include "document/messages.h"
#include "document/sample_block.h"
#include "support/app_test.h"
#include "support/sound_files.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::encodeSamples;
using testing::question;
using testing::warning;

// Caption expected on a warning about the file itself, whether it is refused or opens shorter than
// promised. When memory holds only the start of the samples, the tests expect
// messages::memoryError as the caption instead.
constexpr std::string_view loadCaption = messages::errorLoadingFile;

// Seconds of decoding: not under the sanitizers.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool billionsOfFramesDecodeQuickly = false;
#else
// A constant rather than a conditional around the test that reads it, so that test is compiled in
// either build and reports itself as skipped instead of vanishing.
constexpr bool billionsOfFramesDecodeQuickly = true;
#endif

// Flattens the save filters into name, pattern, name, pattern, the order in which the recorded
// chooser call lists them, so the two vectors compare directly.
std::vector<std::string> saveFilterTexts() {
    std::vector<std::string> texts;
    for (const FileFilter& filter : saveSoundFileFilters) {
        texts.emplace_back(filter.name);
        texts.emplace_back(filter.pattern);
    }
    return texts;
}

class DecodedDocuments : public testing::AppTest {
protected:
    // A file libsndfile writes with the values in its own width.
    std::string make(const std::string& name, int format, int channels, int rate, int bits,
                     const std::vector<int>& values) {
        // The format joins a libsndfile container and a sample encoding, and the values are
        // interleaved by channel: six values with two channels make three frames.
        const std::string path = directory.file(name);
        testing::writeIntegerSound(path, format, channels, rate, bits, values);
        return path;
    }

    // Follows currentHeader anew at each call, so it describes whichever document is current then.
    // A document must be open, which is why tests assert documentCount before they call it.
    static const WavHeader& header() { return *documentTable.currentHeader; }
};

// What the own reader refuses for its format goes on to libsndfile, which knows it.
TEST_F(DecodedDocuments, WavFormatsBeyondTheOwnReaderOpenAsSixteenBits) {
    // Four samples of four bytes. 1.0 has no 16-bit equal and becomes 32767, -0.5 becomes -16384,
    // 0.25 becomes 8192, and -2.0 lies beyond full scale and is clipped to -32768 instead of
    // wrapping.
    Bytes floats(16);
    const float values[] = {1.0f, -0.5f, 0.25f, -2.0f};
    for (std::size_t i = 0; i < 4; ++i) {
        storeF32(&floats[i * 4], values[i]);
    }
    // 24-bit little-endian: 0x020100, -1, -0x800000, 0x7FFFFF.
    const Bytes threeBytes = {0x00, 0x01, 0x02, 0xFF, 0xFF, 0xFF,
                              0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F};
    const auto wav = [](const Bytes& format, const Bytes& data) {
        return testing::WavBytes().chunk("fmt ", format).chunk("data", data).finish();
    };
    // The 24-bit case expects the low byte to be dropped without rounding: 0x020100 gives 0x0201,
    // and 0x7FFFFF gives 0x7FFF, where rounding up would leave the 16-bit range. The extensible
    // case carries the same floats as the first, so only the way the format is declared differs.
    const struct {
        const char* name;
        Bytes file;
        std::uint16_t channels;
        std::vector<int> samples;
        const char* source;
    } cases[] = {
        {"float samples", wav(testing::formatBody({3, 1, 44100, 32, {}, 0}), floats), 1,
         {32767, -16384, 8192, -32768}, "WAV 32-bit float"},
        {"24-bit", wav(testing::formatBody({1, 2, 44100, 24, {}, 0}), threeBytes), 2,
         {0x0201, -1, -0x8000, 0x7FFF}, "WAV 24-bit"},
        {"extensible float", wav(testing::extensibleFormatBody(2, 44100, 32, 3), floats), 2,
         {32767, -16384, 8192, -32768}, "WAV 32-bit float"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset the document of the previous case would still be open, and the count
        // of 1 below would fail.
        resetProgramState();
        openPath(put("other.wav", c.file));
        ASSERT_EQ(documentTable.documentCount, 1);
        EXPECT_TRUE(platform.messages.empty());
        EXPECT_EQ(header().channels, c.channels);
        EXPECT_EQ(header().bitsPerSample, 16);
        EXPECT_EQ(header().sampleRate, 44100u);
        // Each case holds four samples, so this is 4 frames in mono and 2 in stereo.
        EXPECT_EQ(current().frameCount, 4 / c.channels);
        EXPECT_EQ(samplesOf(current()), encodeSamples(true, c.samples));
        EXPECT_STREQ(current().sourceFormat.data(), c.source);
    }
}

// Follows one document through a chain of saves: cancelled, to FLAC, over that FLAC, failed, to
// AIFF and to WAV. Each stage relies on the path and format the one before left behind, so the
// order matters. The bytes of the first file are kept to prove at the end that no stage touched
// it.
TEST_F(DecodedDocuments, ADecodedFileNamesItsSourceAndSaveNeverReplacesIt) {
    // Chosen to show that the low eight bits go by rounding down, not toward zero: -0x123456
    // becomes -0x1235 and -257 becomes -2, while 0x123456 becomes 0x1234 and 256 becomes 1.
    const std::vector<int> values = {0x123456, -0x123456, 0x7FFFFF, -0x800000, 256, -257};
    const std::string original =
        make("take.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 48000, 24, values);
    const Bytes originalBytes = testing::readFileBytes(original);
    openPath(original);
    ASSERT_EQ(documentTable.documentCount, 1);
    EXPECT_EQ(header().channels, 2);
    EXPECT_EQ(header().sampleRate, 48000u);
    EXPECT_EQ(header().bitsPerSample, 16);
    EXPECT_EQ(current().frameCount, 3);
    EXPECT_EQ(current().formatIndex, -1);
    EXPECT_EQ(samplesOf(current()),
              encodeSamples(true, {0x1234, -0x1235, 0x7FFF, -0x8000, 1, -2}));
    // The title names the 24 bits of the source although the samples in memory have 16, as the
    // header check above shows.
    EXPECT_EQ(platform.title, "take.flac (FLAC 24-bit) - Tessarune");
    EXPECT_EQ(platform.statusText(StatusField::format), "48000 Hz, 16-bit, Stereo (from FLAC 24-bit)");
    EXPECT_EQ(platform.windowEntries().back().label, "1 - take.flac");

    run(command::invert);
    // Kept for comparison with the values read back from the saved FLAC file. FLAC is lossless, so
    // they must agree exactly.
    const Bytes inverted = samplesOf(current());
    EXPECT_EQ(platform.title, "take.flac* (FLAC 24-bit) - Tessarune");

    // Save asks where, proposing a WAV file beside it whose name no type picked in the chooser
    // turns back into the original's; a cancel writes nothing.
    platform.chooserCalls.clear();
    // No path is queued in saveResults, so the chooser ends as cancelled and the document must
    // stay modified.
    run(command::save);
    ASSERT_EQ(platform.chooserCalls.size(), std::size_t{1});
    EXPECT_EQ(platform.chooserCalls[0].title, "Save Sound File");
    EXPECT_EQ(platform.chooserCalls[0].initialPath, directory.file("take (16-bit).wav"));
    EXPECT_EQ(platform.chooserCalls[0].filters, saveFilterTexts());
    EXPECT_TRUE(current().modified);
    EXPECT_EQ(testing::readFileBytes(original), originalBytes);

    // Saved as FLAC, the document is that file; Save then writes it without asking.
    const std::string edited = directory.file("take-edit.flac");
    platform.saveResults.push_back(edited);
    run(command::save);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_FALSE(current().modified);
    EXPECT_EQ(platform.title, "take-edit.flac (FLAC 16-bit) - Tessarune");
    testing::SoundRead read = testing::readSound(edited);
    EXPECT_EQ(read.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    EXPECT_EQ(read.rate, 48000);
    EXPECT_EQ(read.channels, 2);
    EXPECT_EQ(encodeSamples(true, std::vector<int>(read.values.begin(), read.values.end())),
              inverted);

    // Inverting again makes the samples differ from those already in the file, so the comparison
    // below holds only if Save really writes a second time.
    run(command::invert);
    platform.chooserCalls.clear();
    run(command::save);
    EXPECT_TRUE(platform.chooserCalls.empty());
    EXPECT_FALSE(current().modified);
    read = testing::readSound(edited);
    EXPECT_EQ(read.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    EXPECT_EQ(encodeSamples(true, std::vector<int>(read.values.begin(), read.values.end())),
              samplesOf(current()));

    // A Save As that fails leaves the document a FLAC file, which Save goes on writing.
    std::filesystem::create_directory(directory.file("folder.wav"));
    // A directory already has this name, so no file can be written there and the save fails after
    // the path was chosen.
    platform.saveResults.push_back(directory.file("folder.wav"));
    run(command::invert);
    run(command::saveAs);
    EXPECT_EQ(platform.messages,
              std::vector{warning(messages::cannotWrite, messages::errorSavingFile)});
    platform.messages.clear();
    // Again nothing is queued for the chooser. Had the failed Save As changed where Save writes, a
    // question would be cancelled here and the document would stay modified.
    run(command::save);
    EXPECT_FALSE(current().modified);
    EXPECT_EQ(testing::readSound(edited).format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);

    // Save As proposes the document's own name now, and the extension picks the format.
    platform.saveResults.push_back(directory.file("take.aiff"));
    run(command::saveAs);
    EXPECT_EQ(platform.chooserCalls.back().initialPath, edited);
    EXPECT_EQ(testing::readSound(directory.file("take.aiff")).format,
              SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
    EXPECT_EQ(platform.title, "take.aiff (AIFF 16-bit) - Tessarune");

    platform.saveResults.push_back(directory.file("final.wav"));
    run(command::saveAs);
    // The WAV file is compared byte for byte, header included, not just by its samples. The title
    // then has no format in parentheses, as 16-bit WAV needs no decoding.
    EXPECT_EQ(testing::readFileBytes(directory.file("final.wav")),
              testing::canonicalWav(2, 16, 48000, samplesOf(current())));
    EXPECT_EQ(platform.title, "final.wav - Tessarune");
    EXPECT_EQ(testing::readFileBytes(original), originalBytes);
    EXPECT_TRUE(platform.messages.empty());
}

// A save chosen by hand over the very file of finer samples the document came from asks
// first, and No goes back to the chooser; a source of no finer samples is not asked about.
TEST_F(DecodedDocuments, SavingOverAnOriginalOfFinerSamplesAsksFirst) {
    // The question is the full text expected, and proposed is the file name the chooser must start
    // with. A 16-bit source keeps its plain name there, while finer ones get the "(16-bit)" mark.
    struct Case {
        const char* name;
        int format;
        int bits;
        std::string question;  // empty: none
        std::string proposed;
    };
    const Case cases[] = {
        {"24-bit FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 24,
         "take.flac holds 24-bit samples; saving writes 16-bit samples over it. Replace it?",
         "take (16-bit).wav"},
        {"32-bit float WAV", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 32,
         "take.wav holds 32-bit float samples; saving writes 16-bit samples over it. Replace "
         "it?",
         "take (16-bit).wav"},
        {"16-bit FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 16, "", "take.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        platform.messages.clear();
        // The mask strips the sample encoding from the format and leaves the container, which
        // decides the extension.
        const bool flac = (c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC;
        const std::string name = flac ? "take.flac" : "take.wav";
        // Scales two nonzero values to the width of the case, so that inverting them changes the
        // file. With 24 bits they are 4194304 and -2097152, which become 16384 and -8192 at 16
        // bits; with 16 bits they are those numbers from the start.
        const std::string original =
            make(name, c.format, 1, 44100, c.bits, {1 << (c.bits - 2), -(1 << (c.bits - 3))});
        openPath(original);
        ASSERT_EQ(documentTable.documentCount, 1);
        run(command::invert);
        platform.chooserCalls.clear();
        const Bytes before = testing::readFileBytes(original);
        if (c.question.empty()) {
            platform.saveResults.push_back(original);
            run(command::save);
            EXPECT_TRUE(platform.messages.empty());
            EXPECT_EQ(platform.chooserCalls.size(), 1u);
        } else {
            // The path is queued twice because the No sends the user back to the chooser, which
            // takes a second result. The same path then raises the same question again, and the
            // Yes lets the save through.
            platform.saveResults.push_back(original);
            platform.saveResults.push_back(original);
            platform.answers = {Answer::no, Answer::yes};
            run(command::save);
            EXPECT_EQ(platform.messages,
                      (std::vector{question(c.question, messages::saveSoundFileCaption),
                                   question(c.question, messages::saveSoundFileCaption)}));
            ASSERT_EQ(platform.chooserCalls.size(), 2u);
            // The second chooser starts from the proposed name again, not from the path that was
            // just declined.
            EXPECT_EQ(platform.chooserCalls[1].initialPath, directory.file(c.proposed));
        }
        EXPECT_EQ(platform.chooserCalls[0].initialPath, directory.file(c.proposed));
        EXPECT_FALSE(current().modified);
        // The bytes must differ from those before the save, and the file must still read as two
        // samples, so it was replaced by a complete sound.
        EXPECT_NE(testing::readFileBytes(original), before);
        EXPECT_EQ(testing::readSound(original).values.size(), 2u);
    }
}

// Each refused file is opened while another document is current. That document must remain current
// with its title, and nothing of the refused one may stay behind.
TEST_F(DecodedDocuments, RefusedSourcesSayWhyAndLeaveTheTableAsItWas) {
    // A varying signal of 20000 samples gives the encoded file enough bytes in its middle for the
    // damage below.
    std::vector<double> noise;
    for (int i = 0; i < 20000; ++i) {
        noise.push_back(std::sin(i * 0.37) * std::sin(i * 0.0011));
    }
    testing::writeFloatSound(directory.file("good.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1,
                             44100, noise);
    Bytes damaged = testing::readFileBytes(directory.file("good.flac"));
    // The damage starts halfway, so the header still reads well and the fault shows only while
    // decoding. XOR with a nonzero value is sure to change every byte it touches.
    for (std::size_t i = damaged.size() / 2; i < damaged.size() / 2 + 200; ++i) {
        damaged[i] ^= 0x5A;
    }
    // Eight-bit mono samples take one byte per frame, so a promised frame count is also a byte
    // count: 2^31 frames make 2^31 bytes, one more than a signed 32-bit size can hold.
    const Bytes small8 =
        testing::readFileBytes(make("small8.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_S8, 1, 8000, 8,
                                    {1, 2, 3}));
    const struct {
        const char* name;
        std::string path;
        std::string_view message;
    } cases[] = {
        {"three-channel FLAC",
         make("three.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 3, 44100, 16, {1, 2, 3}),
         messages::onlyMonoAndStereo},
        {"three-channel 16-bit WAV",
         make("three.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, 44100, 16, {1, 2, 3}),
         messages::onlyMonoAndStereo},
        {"damaged FLAC", put("damaged.flac", damaged), messages::damagedSound},
        {"text named FLAC", put("text.flac", Bytes(400, 'x')), messages::notValidWav},
        {"2^31 bytes promised", put("huge.flac", testing::withFlacTotalSamples(small8, 1u << 31)),
         messages::fileTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        openNew("keeper.wav");
        platform.messages.clear();
        openPath(c.path);
        EXPECT_EQ(platform.messages, std::vector{warning(c.message, loadCaption)});
        EXPECT_EQ(documentTable.documentCount, 1);
        EXPECT_STREQ(fileNameOfPath(current().path.data()), "keeper.wav");
        // The slot after the keeper's must hold no samples, so a load that fails partway has to
        // release what it allocated.
        EXPECT_FALSE(documentTable.documents[1].samples.hasBuffer());
        EXPECT_EQ(platform.title, "keeper.wav - Tessarune");
    }
}

// As a cut WAV file of 8 or 16 bits does: what is there opens, and the user is told.
TEST_F(DecodedDocuments, AFileShorterThanItsHeaderSaysOpensWhatItHoldsAndSaysSo) {
    const struct {
        const char* name;
        int format;
        int channels;
        std::size_t bytesCut;
        // Counts interleaved values, not frames per channel: 8000 values in a stereo case make
        // 4000 frames. The default keeps it last, so that only the Ogg case needs to give it.
        int frames = 8000;
    } cases[] = {
        {"AIFF 16-bit", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 1000},
        {"W64 24-bit", SF_FORMAT_W64 | SF_FORMAT_PCM_24, 1, 1000},
        {"WAV 24-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 1000},
        {"WAV float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 1000},
        {"MP3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 1500},
        // Its last page tells the length; what is left ends on a whole page.
        {"Ogg Vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 500, 80000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        platform.messages.clear();
        std::vector<double> tone;
        for (int i = 0; i < c.frames; ++i) {
            tone.push_back(0.5 * std::sin(i * 0.05) * std::sin(i * 0.0007));
        }
        // Neither this name nor "cut" has an extension, so the format has to be recognised from
        // the content.
        const std::string whole = directory.file("whole");
        testing::writeFloatSound(whole, c.format, c.channels, 8000, tone);
        openPath(whole);
        ASSERT_EQ(documentTable.documentCount, 1);
        ASSERT_TRUE(platform.messages.empty());
        // Taken before the cut file is opened, because current() then refers to the second
        // document. That the whole file opened without a message shows that the later warning
        // comes from the cut.
        const Bytes wholeSamples = samplesOf(current());

        Bytes cut = testing::readFileBytes(whole);
        cut.resize(cut.size() - c.bytesCut);
        const std::string cutPath = put("cut", cut);
        // The expected length is read back through the test helper instead of being computed from
        // bytesCut, since compressed formats have no fixed size per frame, and 1000 bytes are no
        // whole number of 24-bit samples.
        const std::int64_t framesThere = testing::readSound(cutPath).values.size() / c.channels;
        ASSERT_GT(framesThere, 0);
        // Together with the check above, this makes sure that the cut took some sound and left
        // some; otherwise the comparisons below would prove little.
        ASSERT_LT(framesThere, static_cast<std::int64_t>(tone.size()) / c.channels);
        openPath(cutPath);
        ASSERT_EQ(documentTable.documentCount, 2);
        EXPECT_EQ(platform.messages, std::vector{warning(messages::truncatedWav, loadCaption)});
        EXPECT_EQ(current().frameCount, framesThere);
        EXPECT_EQ(current().windowLength, current().dataBytes);
        const Bytes held = samplesOf(current());
        // What was held must be the start of the whole sound. This form of std::equal reads as
        // many bytes from wholeSamples as held has, so held must not be the longer one.
        EXPECT_TRUE(std::equal(held.begin(), held.end(), wholeSamples.begin()));
    }
}

// FLAC's total of 0 says that the stream does not tell its length; sox leaves it so in a
// file without frames.
TEST_F(DecodedDocuments, AFlacStreamOfUnknownLengthOpensWithAllItHolds) {
    std::vector<int> values;
    for (int i = 0; i < 6000; ++i) {
        // Stays between -30000 and 29999, within 16 bits. The 6000 values make 3000 stereo frames.
        values.push_back((i * 53) % 60000 - 30000);
    }
    const Bytes written = testing::readFileBytes(
        make("take.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 22050, 16, values));
    const struct {
        const char* name;
        Bytes file;
        std::uint16_t channels;
        Bytes samples;
    } cases[] = {
        {"written, then its total cleared", testing::withFlacTotalSamples(written, 0), 2,
         encodeSamples(true, values)},
        // Several times the first block the decoding starts with.
        {"streamed", testing::unknownLengthFlac(22050, 300000, 77), 1,
         encodeSamples(true, std::vector<int>(300000, 77))},
        {"no frames", testing::unknownLengthFlac(22050, 0, 0), 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        openPath(put("unknown.flac", c.file));
        ASSERT_EQ(documentTable.documentCount, 1);
        EXPECT_TRUE(platform.messages.empty());
        EXPECT_EQ(header().channels, c.channels);
        EXPECT_EQ(header().sampleRate, 22050u);
        EXPECT_EQ(current().frameCount,
                  static_cast<std::int32_t>(c.samples.size()) / 2 / c.channels);
        EXPECT_EQ(current().windowLength, current().dataBytes);
        EXPECT_EQ(samplesOf(current()), c.samples);
        // The header in memory must carry the size found by decoding, as the file itself gave
        // none. With no frames that size is 0.
        EXPECT_EQ(header().dataSize, c.samples.size());
        EXPECT_EQ(platform.title, "unknown.flac (FLAC 16-bit) - Tessarune");
    }
}

// A stream of unknown length is held as far as memory allows, like one of known length.
TEST_F(DecodedDocuments, AStreamOfUnknownLengthIsHeldAsFarAsMemoryAllows) {
    constexpr int frames = 3'000'000;  // 6 MB of 16-bit samples, beyond the 4 MiB window
    // The limit of 5242880 bytes lies between the 4194304 of the window and the 6000000 of the
    // whole sound, so the full buffer fails and the window still fits.
    setSampleAllocationLimit(5 << 20);
    openPath(put("long.flac", testing::unknownLengthFlac(44100, frames, -9)));
    ASSERT_EQ(documentTable.documentCount, 1);
    EXPECT_EQ(platform.messages,
              std::vector{warning(messages::onlyStartLoaded, messages::memoryError)});
    // The full length is known although only the window is held. As the stream does not state it,
    // decoding has to run on to the end and count what it cannot keep.
    EXPECT_EQ(current().dataBytes, frames * 2);
    EXPECT_EQ(current().frameCount, frames);
    EXPECT_EQ(current().windowLength, 4 << 20);
    // The last sample inside the window, two bytes before its end, shows that the window is filled
    // completely.
    EXPECT_EQ(loadI16(current().samples.data() + (4 << 20) - 2), -9);
    setSampleAllocationLimit(-1);
}

// ... and refused once what it delivers passes 2 GB.
TEST_F(DecodedDocuments, AStreamOfUnknownLengthPastTwoGigabytesIsRefused) {
    // Skips before the allocation limit is set, so there is nothing to put back on this path.
    if (!billionsOfFramesDecodeQuickly) {
        GTEST_SKIP() << "2 GB of samples decoded";
    }
    // A billion frames in a few hundred KB: 2^31 bytes of samples, one frame too many.
    setSampleAllocationLimit(8 << 20);
    openNew("keeper.wav");
    platform.messages.clear();
    // 2^30 mono frames of two bytes are 2147483648 bytes, one above the largest signed 32-bit
    // number. The shift is done in 64 bits, and the low allocation limit keeps the decoded samples
    // from filling memory.
    openPath(put("huge.flac", testing::unknownLengthFlac(44100, std::int64_t{1} << 30, 1)));
    EXPECT_EQ(platform.messages, std::vector{warning(messages::fileTooLarge, loadCaption)});
    EXPECT_EQ(documentTable.documentCount, 1);
    EXPECT_STREQ(fileNameOfPath(current().path.data()), "keeper.wav");
    EXPECT_FALSE(documentTable.documents[1].samples.hasBuffer());
    setSampleAllocationLimit(-1);
}

// As for WAV: whole when memory allows, otherwise the first 4 MiB, which cannot be saved.
TEST_F(DecodedDocuments, MemoryAndTheSizeLimitAreAsForWav) {
    const Bytes small8 =
        testing::readFileBytes(make("small8.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_S8, 1, 8000, 8,
                                    {1, 2, 3}));
    // One frame under the limit opens with what the file holds, whatever it promised, and
    // says that it holds less.
    setSampleAllocationLimit(8 << 20);
    // 2147483647 frames of one byte just fit a signed 32-bit size, so the file is accepted. The
    // promised size is far above the 8 MiB limit, yet the three bytes really there fit, so the
    // warning is about the short file and not about memory.
    openPath(put("promising.flac", testing::withFlacTotalSamples(small8, (1u << 31) - 1)));
    ASSERT_EQ(documentTable.documentCount, 1);
    EXPECT_EQ(platform.messages, std::vector{warning(messages::truncatedWav, loadCaption)});
    platform.messages.clear();
    EXPECT_EQ(current().dataBytes, 3);
    EXPECT_EQ(samplesOf(current()), encodeSamples(false, {1, 2, 3}));

    constexpr int frames = 3'000'000;  // 6 MB of 16-bit samples, beyond the 4 MiB window
    std::vector<int> ramp(frames);
    for (int i = 0; i < frames; ++i) {
        ramp[static_cast<std::size_t>(i)] = i % 1000;
    }
    const std::string large = make("large.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 44100,
                                   16, ramp);
    setSampleAllocationLimit(5 << 20);
    openPath(large);
    // There is no reset in between, so promising.flac is still open and this is the second
    // document.
    ASSERT_EQ(documentTable.documentCount, 2);
    EXPECT_EQ(platform.messages,
              std::vector{warning(messages::onlyStartLoaded, messages::memoryError)});
    EXPECT_EQ(current().dataBytes, frames * 2);
    EXPECT_EQ(current().windowLength, 4 << 20);
    // Sample 1999 sits at byte 3998, well inside the window, and the ramp gives it 1999 % 1000 =
    // 999.
    EXPECT_EQ(loadI16(current().samples.data() + 2 * 1999), 999);

    platform.messages.clear();
    platform.saveResults.push_back(directory.file("start.flac"));
    run(command::saveAs);
    EXPECT_EQ(platform.messages, std::vector{warning(messages::partlyLoadedNotSaved,
                                                     messages::errorSavingFile)});
    // The refusal must come before the target is created, or a file without the rest of the sound
    // could be left under the chosen name.
    EXPECT_FALSE(std::filesystem::exists(directory.file("start.flac")));
    setSampleAllocationLimit(-1);
}

}  // namespace
}  // namespace tessarune
