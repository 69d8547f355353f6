// Sound files of other formats as a user opens, edits and saves them.
#include <gtest/gtest.h>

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
using testing::warning;

constexpr std::string_view loadCaption = messages::errorLoadingFile;

// Flattens the filters to name, pattern, name, pattern, the form in which the fake chooser records
// them. Reading the program's own table keeps the expectation in step with it.
std::vector<std::string> saveFilterTexts() {
    std::vector<std::string> texts;
    for (const FileFilter& filter : saveSoundFileFilters) {
        texts.emplace_back(filter.name);
        texts.emplace_back(filter.pattern);
    }
    return texts;
}

// A FLAC file whose header promises another number of frames than it holds.
Bytes withFlacTotalSamples(Bytes flac, std::uint64_t total) {
    // STREAMINFO follows "fLaC" and its block header; its total is the low 36 bits of the
    // big-endian word at byte 18.
    std::uint64_t word = 0;
    // The first byte read ends up highest, as big-endian order asks. The array must reach at least
    // byte 25.
    for (int i = 0; i < 8; ++i) {
        word = word << 8 | flac[18 + static_cast<std::size_t>(i)];
    }
    // The upper 28 bits hold sample rate, channels and sample width and are kept. The total must
    // be below 2^36, or it would spill into them.
    word = (word & ~((std::uint64_t{1} << 36) - 1)) | total;
    // Writes from the last byte back to the first, taking the lowest 8 bits each time.
    for (int i = 7; i >= 0; --i, word >>= 8) {
        flac[18 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(word);
    }
    return flac;
}

class DecodedDocuments : public testing::AppTest {
protected:
    // A file libsndfile writes with the values in its own width.
    std::string make(const std::string& name, int format, int channels, int rate, int bits,
                     const std::vector<int>& values) {
        // Joins the name to the test's own directory and hands the full path back, ready for
        // openPath(). The values are interleaved by channel, so six values in stereo are three
        // frames.
        const std::string path = directory.file(name);
        testing::writeIntegerSound(path, format, channels, rate, bits, values);
        return path;
    }

    // Looks the pointer up at each call, so it follows the current document. A document must be
    // open.
    static const WavHeader& header() { return *documentTable.currentHeader; }
};

// What the own reader refuses for its format goes on to libsndfile, which knows it.
TEST_F(DecodedDocuments, WavFormatsBeyondTheOwnReaderOpenAsSixteenBits) {
    Bytes floats(16);
    // Scaled by 32768 these give 32768, -16384, 8192 and -65536. The first and last do not fit 16
    // bits and are held at 32767 and -32768.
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
    // The 24-bit values lose their low 8 bits: 0x020100 becomes 0x0201 and 0x7FFFFF becomes
    // 0x7FFF, while -1 stays -1 because the shift rounds down.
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
        resetProgramState();
        openPath(put("other.wav", c.file));
        ASSERT_EQ(documentTable.documentCount, 1);
        EXPECT_TRUE(platform.messages.empty());
        EXPECT_EQ(header().channels, c.channels);
        EXPECT_EQ(header().bitsPerSample, 16);
        EXPECT_EQ(header().sampleRate, 44100u);
        // Four samples are four frames in mono and two in stereo.
        EXPECT_EQ(current().frameCount, 4 / c.channels);
        EXPECT_EQ(samplesOf(current()), encodeSamples(true, c.samples));
        EXPECT_STREQ(current().sourceFormat.data(), c.source);
    }
}

TEST_F(DecodedDocuments, ADecodedFileNamesItsSourceAndSaveNeverReplacesIt) {
    // The negative values show how the low 8 bits are dropped: rounding down turns -0x123456 into
    // -0x1235 and -257 into -2, where cutting towards zero would give -0x1234 and -1.
    const std::vector<int> values = {0x123456, -0x123456, 0x7FFFFF, -0x800000, 256, -257};
    const std::string original =
        make("take.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 48000, 24, values);
    // Kept to compare with the file after the cancelled Save and again at the very end, once all
    // other saves are done.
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
    EXPECT_EQ(platform.title, "take.flac (FLAC 24-bit) - Tessarune");
    EXPECT_EQ(platform.windowEntries().back().label, "1 - take.flac");

    run(command::invert);
    // Taken before saving, as the reference for what the new file must contain when it is read
    // back.
    const Bytes inverted = samplesOf(current());
    EXPECT_EQ(platform.title, "take.flac* (FLAC 24-bit) - Tessarune");

    // Save asks where, proposing a WAV file of the same name; a cancel writes nothing.
    platform.chooserCalls.clear();
    run(command::save);
    ASSERT_EQ(platform.chooserCalls.size(), std::size_t{1});
    EXPECT_EQ(platform.chooserCalls[0].title, "Save Sound File");
    EXPECT_EQ(platform.chooserCalls[0].initialPath, directory.file("take.wav"));
    EXPECT_EQ(platform.chooserCalls[0].filters, saveFilterTexts());
    // A cancelled Save must leave the change marked as unsaved.
    EXPECT_TRUE(current().modified);
    EXPECT_EQ(testing::readFileBytes(original), originalBytes);

    // Saved as FLAC, the document is that file; Save then writes it without asking.
    const std::string edited = directory.file("take-edit.flac");
    // The chooser's next answer. The .flac ending selects the format, and the result is 16-bit
    // although the source was 24-bit, because the document holds 16-bit samples.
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

    // Changes the samples once more. Otherwise the file from the previous save would pass the
    // comparison even if this Save wrote nothing.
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
    platform.saveResults.push_back(directory.file("folder.wav"));
    run(command::invert);
    run(command::saveAs);
    EXPECT_EQ(platform.messages,
              std::vector{warning(messages::cannotWrite, messages::errorSavingFile)});
    platform.messages.clear();
    run(command::save);
    EXPECT_FALSE(current().modified);
    EXPECT_EQ(testing::readSound(edited).format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);

    // Save As proposes the document's own name now, and the extension picks the format.
    platform.saveResults.push_back(directory.file("take.aiff"));
    run(command::saveAs);
    // The last call is the one to look at, since the failed Save As also went through the chooser.
    // The proposal is the last file saved successfully, not the folder.
    EXPECT_EQ(platform.chooserCalls.back().initialPath, edited);
    EXPECT_EQ(testing::readSound(directory.file("take.aiff")).format,
              SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
    EXPECT_EQ(platform.title, "take.aiff (AIFF 16-bit) - Tessarune");

    platform.saveResults.push_back(directory.file("final.wav"));
    run(command::saveAs);
    // A WAV file is compared byte for byte, header included, and its title carries no format in
    // brackets.
    EXPECT_EQ(testing::readFileBytes(directory.file("final.wav")),
              testing::canonicalWav(2, 16, 48000, samplesOf(current())));
    EXPECT_EQ(platform.title, "final.wav - Tessarune");
    EXPECT_EQ(testing::readFileBytes(original), originalBytes);
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(DecodedDocuments, RefusedSourcesSayWhyAndLeaveTheTableAsItWas) {
    std::vector<double> noise;
    for (int i = 0; i < 20000; ++i) {
        // A product of two sines stays within -1 to 1, the range of float samples.
        noise.push_back(std::sin(i * 0.37) * std::sin(i * 0.0011));
    }
    testing::writeFloatSound(directory.file("good.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1,
                             44100, noise);
    Bytes damaged = testing::readFileBytes(directory.file("good.flac"));
    // Starts in the middle, far behind the header, so the file is still recognised as FLAC and
    // fails only while it is decoded. XOR with a nonzero value changes every byte it touches.
    for (std::size_t i = damaged.size() / 2; i < damaged.size() / 2 + 200; ++i) {
        damaged[i] ^= 0x5A;
    }
    const Bytes small8 =
        testing::readFileBytes(make("small8.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_S8, 1, 8000, 8,
                                    {1, 2, 3}));
    // The files are all written while this table is built. The size case has one byte per frame,
    // so 2^31 frames are 2^31 bytes, one more than a signed 32-bit int can hold. Text with a .flac
    // name gets the message for an invalid WAV, as the content decides and not the name.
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
        {"2^31 bytes promised", put("huge.flac", withFlacTotalSamples(small8, 1u << 31)),
         messages::fileTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        // An open document gives the refusal something to disturb: it has to stay current, keep
        // its title and remain the only one.
        openNew("keeper.wav");
        platform.messages.clear();
        openPath(c.path);
        EXPECT_EQ(platform.messages, std::vector{warning(c.message, loadCaption)});
        EXPECT_EQ(documentTable.documentCount, 1);
        EXPECT_STREQ(fileNameOfPath(current().path.data()), "keeper.wav");
        // Slot 1 is where a second document would go. It must not keep a sample buffer from the
        // refused file.
        EXPECT_FALSE(documentTable.documents[1].samples.hasBuffer());
        EXPECT_EQ(platform.title, "keeper.wav - Tessarune");
    }
}

// As for WAV: whole when memory allows, otherwise the first 4 MiB, which cannot be saved.
TEST_F(DecodedDocuments, MemoryAndTheSizeLimitAreAsForWav) {
    const Bytes small8 =
        testing::readFileBytes(make("small8.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_S8, 1, 8000, 8,
                                    {1, 2, 3}));
    // One frame under the limit opens with what the file holds, whatever it promised.
    setSampleAllocationLimit(8 << 20);
    openPath(put("promising.flac", withFlacTotalSamples(small8, (1u << 31) - 1)));
    ASSERT_EQ(documentTable.documentCount, 1);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(current().dataBytes, 3);
    // 8-bit sources stay 8-bit, one byte per frame, unlike the 24-bit and float ones above.
    EXPECT_EQ(samplesOf(current()), encodeSamples(false, {1, 2, 3}));

    constexpr int frames = 3'000'000;  // 6 MB of 16-bit samples, beyond the 4 MiB window
    std::vector<int> ramp(frames);
    for (int i = 0; i < frames; ++i) {
        // The remainder keeps the values within 16 bits and makes the value at any position easy
        // to work out.
        ramp[static_cast<std::size_t>(i)] = i % 1000;
    }
    const std::string large = make("large.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 44100,
                                   16, ramp);
    // 5 MiB is 5,242,880 bytes: too little for the whole 6,000,000, enough for the window of
    // 4,194,304.
    setSampleAllocationLimit(5 << 20);
    openPath(large);
    // The first document is still open, so this one is the second.
    ASSERT_EQ(documentTable.documentCount, 2);
    EXPECT_EQ(platform.messages,
              std::vector{warning(messages::onlyStartLoaded, messages::memoryError)});
    // The size describes the whole sound, while the window length below tells how much of it is in
    // memory.
    EXPECT_EQ(current().dataBytes, frames * 2);
    EXPECT_EQ(current().windowLength, 4 << 20);
    // Frame 1999 starts at byte 2 * 1999 = 3998 and holds 1999 % 1000 = 999.
    EXPECT_EQ(loadI16(current().samples.data() + 2 * 1999), 999);

    platform.messages.clear();
    platform.saveResults.push_back(directory.file("start.flac"));
    run(command::saveAs);
    EXPECT_EQ(platform.messages, std::vector{warning(messages::partlyLoadedNotSaved,
                                                     messages::errorSavingFile)});
    // The refusal has to come before the target is created, so not even an empty file may remain.
    EXPECT_FALSE(std::filesystem::exists(directory.file("start.flac")));
    // The limit belongs to the program and not to a document, so closing documents would not undo
    // the 5 MiB set above.
    setSampleAllocationLimit(-1);
}

}  // namespace
}  // namespace tessarune
