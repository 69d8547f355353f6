/*
 * Runs SoundFileDecoder and writeSoundFile against real sound files, with libsndfile as the second
 * opinion. Files are made in a temporary directory or in memory, opened as a FILE, and decoded to
 * the 8- or 16-bit samples a document holds. A decoder must be opened with status ok before its
 * format is asked for or its samples are read. Sounds that declare their length go through
 * decode(), which reads once into a buffer sized from the format; cut sounds and those of unknown
 * length go through decodeToEnd(), which reads in pieces until nothing more comes.
 */
#include "formats/sound_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "support/sound_files.h"
#include "support/temporary_directory.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::encodeSamples;

// A unique_ptr does not call its deleter for a null pointer, so fclose never gets the null of a
// failed fopen.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Both statuses start as notRecognised. When opening fails, nothing is read and the read status
// keeps that value, which the table of refused files counts on.
struct Decoded {
    SoundFileStatus opened = SoundFileStatus::notRecognised;
    SoundFileStatus read = SoundFileStatus::notRecognised;
    SoundFileFormat format;
    Bytes bytes;
};

// One read must deliver the whole sound here. A stream of unknown length declares 0 bytes and
// would get a buffer of just 64, so it needs decodeToEnd() instead.
Decoded decode(const std::string& path) {
    Decoded decoded;
    const File file(std::fopen(path.c_str(), "rb"));
    if (file == nullptr) {
        ADD_FAILURE() << "cannot open " << path;
        return decoded;
    }
    SoundFileDecoder decoder;
    decoded.opened = decoder.open(file.get());
    if (decoded.opened != SoundFileStatus::ok) {
        return decoded;
    }
    decoded.format = decoder.format();
    // Room for more than the file declares, to see that no more is delivered.
    decoded.bytes.resize(static_cast<std::size_t>(decoded.format.dataBytes) + 64);
    std::int32_t written = 0;
    decoded.read = decoder.read(decoded.bytes, written);
    // Shrinking to the count that was written makes the size itself a result: a decoder that
    // delivered too much or too little fails the comparison of bytes.
    decoded.bytes.resize(static_cast<std::size_t>(written));
    return decoded;
}

using testing::headerFor;

// An integer sample keeps its top bits: an arithmetic shift, so -1 stays -1.
TEST(SoundFile, LosslessFilesDecodeToTheirTopBits) {
    // The values are those put in the file at its own width; the expected ones are what remains at
    // the document's width, which is 16 bits for wider files and 8 for 8-bit ones.
    struct Case {
        const char* name;
        int format;
        int channels;
        int rate;
        int fileBits;
        std::vector<int> values;
        std::uint16_t documentBits;
        std::vector<int> expected;
        const char* description;
    };
    const std::vector<int> edges24 = {0, 255, 256, -1, -256, -257, 0x7FFFFF, -0x800000};
    // Each value is shifted right by 8 bits, rounding down: 255 becomes 0, -1 stays -1 and -257
    // becomes -2. A division by 256 would round towards zero and give 0 and -1 for the last two.
    const std::vector<int> shifted24 = {0, 0, 1, -1, -1, -2, 0x7FFF, -0x8000};
    const std::vector<int> values16 = {0, 1, -1, 12345, -12345, 32767, -32768, 7};
    // The 32-bit case drops 16 bits, so 0x12345678 gives 0x1234, while its negative rounds down to
    // -0x1235. An extensible WAV is described like a plain one.
    const Case cases[] = {
        {"WAV 24-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 48000, 24, edges24, 16, shifted24,
         "WAV 24-bit"},
        {"extensible WAV 32-bit", SF_FORMAT_WAVEX | SF_FORMAT_PCM_32, 2, 96000, 32,
         {0x12345678, -0x12345678, INT_MIN, INT_MAX}, 16, {0x1234, -0x1235, -0x8000, 0x7FFF},
         "WAV 32-bit"},
        {"RF64 24-bit", SF_FORMAT_RF64 | SF_FORMAT_PCM_24, 2, 44100, 24, edges24, 16, shifted24,
         "RF64 24-bit"},
        {"RIFX 24-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_24 | SF_ENDIAN_BIG, 1, 44100, 24, edges24,
         16, shifted24, "WAV 24-bit"},
        {"W64 24-bit", SF_FORMAT_W64 | SF_FORMAT_PCM_24, 1, 44100, 24, edges24, 16, shifted24,
         "W64 24-bit"},
        {"CAF 24-bit", SF_FORMAT_CAF | SF_FORMAT_PCM_24, 1, 8000, 24, edges24, 16, shifted24,
         "CAF 24-bit"},
        {"FLAC 16-bit", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100, 16, values16, 16, values16,
         "FLAC 16-bit"},
        {"FLAC 24-bit", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1, 96000, 24, edges24, 16, shifted24,
         "FLAC 24-bit"},
        {"AIFF 16-bit", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 22050, 16, values16, 16, values16,
         "AIFF 16-bit"},
        {"AIFF 8-bit stays 8-bit", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 2, 11025, 8,
         {-128, -1, 0, 127}, 8, {-128, -1, 0, 127}, "AIFF 8-bit"},
        {"FLAC 8-bit stays 8-bit", SF_FORMAT_FLAC | SF_FORMAT_PCM_S8, 1, 8000, 8,
         {-128, -1, 0, 127, 5}, 8, {-128, -1, 0, 127, 5}, "FLAC 8-bit"},
    };
    const testing::TemporaryDirectory directory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same path is written again for each case, which works because decode() has closed
        // its file by then. The decoder gets an open FILE and no name, so it must tell the format
        // from the content.
        const std::string path = directory.file("sound");
        testing::writeIntegerSound(path, c.format, c.channels, c.rate, c.fileBits, c.values);
        const Decoded decoded = decode(path);
        // A failed assertion leaves the whole test, later cases included; without an opened file
        // the format below would hold nothing to compare.
        ASSERT_EQ(decoded.opened, SoundFileStatus::ok);
        EXPECT_EQ(decoded.read, SoundFileStatus::ok);
        EXPECT_EQ(decoded.format.channels, c.channels);
        EXPECT_EQ(decoded.format.sampleRate, static_cast<std::uint32_t>(c.rate));
        EXPECT_EQ(decoded.format.bitsPerSample, c.documentBits);
        EXPECT_EQ(decoded.format.blockAlign, c.channels * c.documentBits / 8);
        // The values count samples of all channels, not frames: eight values at 16 bits make 16
        // bytes, in mono and in stereo alike.
        EXPECT_EQ(decoded.format.dataBytes,
                  static_cast<std::int32_t>(c.values.size() * c.documentBits / 8));
        EXPECT_EQ(decoded.format.description, c.description);
        EXPECT_EQ(decoded.bytes, encodeSamples(c.documentBits == 16, c.expected));
    }
}

// round(x * 32767), clamped: full scale is 32767 either way, and only beyond it -32768.
TEST(SoundFile, FloatSamplesAreRoundedAndClamped) {
    // Fractions of a step that a 32-bit float holds closely enough to round one way.
    const std::vector<double> values = {1.0, -1.0, 0.5, -0.25, 1.5, -1.5,
                                        0.0, 0.75 / 32767, -0.75 / 32767, 2.25 / 32767};
    // 0.5 * 32767 is 16383.5 and becomes 16384, where cutting off the fraction would give 16383.
    // 1.5 and -1.5 lie outside the range and stop at 32767 and -32768, while -1.0 gives -32767.
    const std::vector<int> expected = {32767, -32767, 16384, -8192, 32767, -32768,
                                       0,     1,      -1,     2};
    const struct {
        const char* name;
        int format;
        const char* description;
    } cases[] = {
        {"WAV float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, "WAV 32-bit float"},
        {"WAV double", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, "WAV 64-bit float"},
        {"extensible WAV float", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, "WAV 32-bit float"},
        {"AIFC float", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, "AIFF 32-bit float"},
    };
    const testing::TemporaryDirectory directory;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = directory.file("float");
        // Ten values in two channels make five whole frames, so the list must keep an even length.
        testing::writeFloatSound(path, c.format, 2, 48000, values);
        const Decoded decoded = decode(path);
        ASSERT_EQ(decoded.opened, SoundFileStatus::ok);
        EXPECT_EQ(decoded.format.bitsPerSample, 16);
        EXPECT_EQ(decoded.format.description, c.description);
        EXPECT_EQ(decoded.bytes, encodeSamples(true, expected));
    }
}

// Lossy streams come back with their frames and close to their sound, not exactly.
TEST(SoundFile, LossyStreamsDecodeWithTheirFrameCount) {
    const struct {
        const char* name;
        int format;
        int rate;
        const char* description;
    } cases[] = {
        {"Ogg Vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, "Ogg Vorbis"},
        {"Opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, "Opus"},
        {"MP3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, "MP3"},
    };
    const testing::TemporaryDirectory directory;
    // Not a multiple of the 1152 samples in an MP3 frame, so the exact count below holds only if
    // the padding added by the encoder is taken off again.
    constexpr int frames = 9600;
    std::vector<double> tone;
    for (int i = 0; i < frames; ++i) {
        tone.push_back(0.5 * std::sin(i * 0.05));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = directory.file("lossy");
        testing::writeFloatSound(path, c.format, 1, c.rate, tone);
        const Decoded decoded = decode(path);
        ASSERT_EQ(decoded.opened, SoundFileStatus::ok);
        EXPECT_EQ(decoded.read, SoundFileStatus::ok);
        EXPECT_EQ(decoded.format.sampleRate, static_cast<std::uint32_t>(c.rate));
        EXPECT_EQ(decoded.format.description, c.description);
        // The size is asserted before the loop indexes into the bytes: 9600 mono frames at 16 bits
        // are 19200 bytes.
        ASSERT_EQ(decoded.bytes.size(), std::size_t{frames * 2});
        // Away from the edges, where the codecs fade in.
        for (int i = 2000; i < 8000; i += 500) {
            // Dividing by 32767 undoes the scaling of the decoder. The tone changes by at most
            // 0.025 from one frame to the next, so the tolerance of 0.05 allows for coding loss
            // but not for a sound shifted by many frames.
            const double value = loadI16(&decoded.bytes[static_cast<std::size_t>(i) * 2]) / 32767.0;
            EXPECT_NEAR(value, tone[static_cast<std::size_t>(i)], 0.05) << "frame " << i;
        }
    }
}

TEST(SoundFile, FilesTheDecoderCannotTakeSayWhy) {
    const testing::TemporaryDirectory directory;
    const std::string flac = directory.file("good.flac");
    std::vector<double> noise;
    for (int i = 0; i < 20000; ++i) {
        // The signal has to vary: a constant one could shrink to a few bytes per FLAC block and
        // leave no 200 bytes in the middle to damage.
        noise.push_back(std::sin(i * 0.37) * std::sin(i * 0.0011));
    }
    testing::writeFloatSound(flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 44100, noise);
    Bytes damaged = testing::readFileBytes(flac);
    for (std::size_t i = damaged.size() / 2; i < damaged.size() / 2 + 200; ++i) {
        // XOR with a value other than zero changes every byte it touches. The header at the start
        // stays whole, so the file opens and the damage is met only while reading.
        damaged[i] ^= 0x5A;
    }
    // The header still declares all 20000 samples. Unlike an uncompressed file that ends early,
    // which is delivered as cut short, a FLAC that stops before its total is reported as damaged.
    Bytes cut = testing::readFileBytes(flac);
    cut.resize(cut.size() / 2);
    // Cut within its headers, before the codec setup is whole.
    const std::string ogg = directory.file("good.ogg");
    testing::writeFloatSound(ogg, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 44100, noise);
    Bytes headOfOgg = testing::readFileBytes(ogg);
    headOfOgg.resize(1000);
    const std::string threeChannels = directory.file("three.wav");
    testing::writeIntegerSound(threeChannels, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 3, 48000, 24,
                               {1, 2, 3});
    // Where opening is refused, the read column says notRecognised because decode() returns before
    // reading, not because the decoder answered so.
    const struct {
        const char* name;
        std::string path;
        SoundFileStatus opened;
        SoundFileStatus read;
    } cases[] = {
        {"text", [&] {
             // The lambda is called on the spot while the table is built, so the file exists
             // before the loop opens it.
             const std::string path = directory.file("notes.txt");
             testing::writeFileBytes(path, Bytes(300, 'a'));
             return path;
         }(),
         SoundFileStatus::notRecognised, SoundFileStatus::notRecognised},
        {"three channels", threeChannels, SoundFileStatus::tooManyChannels,
         SoundFileStatus::notRecognised},
        {"damaged FLAC", [&] {
             const std::string path = directory.file("damaged.flac");
             testing::writeFileBytes(path, damaged);
             return path;
         }(),
         SoundFileStatus::ok, SoundFileStatus::damaged},
        {"FLAC cut in half", [&] {
             const std::string path = directory.file("cut.flac");
             testing::writeFileBytes(path, cut);
             return path;
         }(),
         SoundFileStatus::ok, SoundFileStatus::damaged},
        {"Ogg Vorbis without its setup", [&] {
             const std::string path = directory.file("head.ogg");
             testing::writeFileBytes(path, headOfOgg);
             return path;
         }(),
         SoundFileStatus::notRecognised, SoundFileStatus::notRecognised},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded decoded = decode(c.path);
        EXPECT_EQ(decoded.opened, c.opened);
        EXPECT_EQ(decoded.read, c.read);
    }
}

// Decodes what the file holds to its end in pieces, however long it says it is; the first
// status that is not ok ends it.
Decoded decodeToEnd(std::FILE* file) {
    Decoded decoded;
    SoundFileDecoder decoder;
    decoded.opened = decoder.open(file);
    if (decoded.opened != SoundFileStatus::ok) {
        return decoded;
    }
    decoded.format = decoder.format();
    // The buffer is reused for each read, so only its first written bytes belong to the sound; the
    // rest may be left from the piece before.
    Bytes piece(1 << 20);
    std::int32_t written = 0;
    // The end of a stream shows as status ok with 0 bytes written, so one last read that delivers
    // nothing is what ends a good stream. Testing the status alone would loop for ever there.
    do {
        decoded.read = decoder.read(piece, written);
        decoded.bytes.insert(decoded.bytes.end(), piece.begin(), piece.begin() + written);
    } while (decoded.read == SoundFileStatus::ok && written > 0);
    return decoded;
}

// fmemopen reads from the buffer it is given, so the bytes must outlive the stream. The parameter
// does: the local file is closed before it is destroyed.
Decoded decodeBytesToEnd(Bytes bytes) {
    const File file(::fmemopen(bytes.data(), bytes.size(), "rb"));
    if (file == nullptr) {
        ADD_FAILURE() << "cannot open the bytes";
        return {};
    }
    return decodeToEnd(file.get());
}

// libsndfile shortens a sample chunk that runs past the file's end to what is there, and
// says nothing; the decoder tells of it, and delivers every whole frame that is there.
TEST(SoundFile, AHeaderPromisingMoreThanTheFileHoldsIsCutShort) {
    // The number of bytes cut need not match a frame. Three bytes less break the last 4-byte
    // sample of the mono float WAV, which leaves 1999 whole frames of its 2000.
    const struct {
        const char* name;
        int format;
        int channels;
        std::size_t bytesCut;
    } cases[] = {
        {"AIFF 16-bit", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 1001},
        {"AIFC float", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 1, 999},
        {"W64 24-bit", SF_FORMAT_W64 | SF_FORMAT_PCM_24, 1, 1000},
        {"W64 16-bit, cut to one frame", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 1, 1998},
        {"WAV 24-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 1000},
        {"WAV float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 3},
        {"RF64 24-bit", SF_FORMAT_RF64 | SF_FORMAT_PCM_24, 1, 500},
        {"RIFX 24-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_24 | SF_ENDIAN_BIG, 1, 500},
    };
    std::vector<double> tone;
    for (int i = 0; i < 2000; ++i) {
        tone.push_back(0.5 * std::sin(i * 0.05));
    }
    const testing::TemporaryDirectory directory;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = directory.file("whole");
        testing::writeFloatSound(path, c.format, c.channels, 8000, tone);
        const Decoded whole = decode(path);
        ASSERT_EQ(whole.opened, SoundFileStatus::ok);
        // The whole file is the control: the flag must come from the missing bytes, not from the
        // format.
        EXPECT_FALSE(whole.format.cutShort);
        EXPECT_EQ(whole.bytes.size(), tone.size() * 2);

        Bytes cut = testing::readFileBytes(path);
        // Only the end goes; the sizes in the header stay as written and now promise more than is
        // there.
        cut.resize(cut.size() - c.bytesCut);
        const Decoded decoded = decodeBytesToEnd(cut);
        ASSERT_EQ(decoded.opened, SoundFileStatus::ok);
        // A sound cut short is not an error to the reader. The shortened length counts as known,
        // and cutShort is the only sign that something is missing.
        EXPECT_EQ(decoded.read, SoundFileStatus::ok);
        EXPECT_TRUE(decoded.format.cutShort);
        EXPECT_TRUE(decoded.format.lengthKnown);
        // What libsndfile itself reads of the cut file, which is where the whole one starts.
        const std::string cutPath = directory.file("cut");
        testing::writeFileBytes(cutPath, cut);
        const testing::SoundRead read = testing::readSound(cutPath);
        ASSERT_GT(read.frames, 0);
        // The tone holds samples, so it is divided by the channels to compare frames: 2000 samples
        // are 1000 stereo frames.
        EXPECT_LT(read.frames, static_cast<std::int64_t>(tone.size()) / c.channels);
        EXPECT_EQ(decoded.format.dataBytes, read.frames * c.channels * 2);
        ASSERT_EQ(decoded.bytes.size(), static_cast<std::size_t>(decoded.format.dataBytes));
        // This form of std::equal checks no end for its second range. It stays in bounds because
        // the cut sound was found above to have fewer frames than the whole one.
        EXPECT_TRUE(std::equal(decoded.bytes.begin(), decoded.bytes.end(), whole.bytes.begin()));
    }
}

// FLAC's total of 0 is its word for a length it does not tell: such a stream is read to its
// end, and one without frames holds nothing.
TEST(SoundFile, AStreamThatDoesNotTellItsLengthIsReadToItsEnd) {
    const testing::TemporaryDirectory directory;
    std::vector<int> values;
    for (int i = 0; i < 10000; ++i) {
        // The values run from -10000 to 9999, and i * 37 stays below 370000, far from overflowing
        // an int.
        values.push_back((i * 37) % 20000 - 10000);
    }
    const std::string path = directory.file("take.flac");
    testing::writeIntegerSound(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100, 16, values);
    const Bytes written = testing::readFileBytes(path);
    const struct {
        const char* name;
        Bytes file;
        Bytes expected;
    } cases[] = {
        {"written, then its total cleared", testing::withFlacTotalSamples(written, 0),
         encodeSamples(true, values)},
        {"streamed in blocks", testing::unknownLengthFlac(8000, 150000, -3),
         encodeSamples(true, std::vector<int>(150000, -3))},
        {"no frames", testing::unknownLengthFlac(8000, 0, 0), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded decoded = decodeBytesToEnd(c.file);
        ASSERT_EQ(decoded.opened, SoundFileStatus::ok);
        EXPECT_EQ(decoded.read, SoundFileStatus::ok);
        EXPECT_FALSE(decoded.format.lengthKnown);
        EXPECT_FALSE(decoded.format.cutShort);
        // A length of 0 means unknown here, not empty: the stream of 150000 frames declares it
        // just like the one without frames. Code that uses dataBytes has to look at lengthKnown
        // first.
        EXPECT_EQ(decoded.format.dataBytes, 0);
        EXPECT_EQ(decoded.bytes, c.expected);
    }
}

// However little a stream declares, what it delivers stays within 2^31 - 1 bytes: the
// largest whole 16-bit stream is read, one frame more is refused.
TEST(SoundFile, WhatIsDecodedStaysWithinTwoGigabytes) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "seconds of decoding, not under the sanitizers";
#endif
    // A 16-bit mono frame takes 2 bytes, so 2^30 - 1 frames make 2147483646 bytes, which fits. One
    // frame more makes 2147483648, one byte past the limit of 2^31 - 1.
    constexpr std::int64_t largestFrames = (std::int64_t{1} << 30) - 1;
    for (const std::int64_t frames : {largestFrames, largestFrames + 1}) {
        SCOPED_TRACE(frames);
        Bytes flac = testing::unknownLengthFlac(8000, frames, 5);
        const File file(::fmemopen(flac.data(), flac.size(), "rb"));
        ASSERT_NE(file, nullptr);
        SoundFileDecoder decoder;
        ASSERT_EQ(decoder.open(file.get()), SoundFileStatus::ok);
        // Each read overwrites the same megabyte and only the byte count is summed, so the test
        // never holds two gigabytes of samples.
        Bytes piece(1 << 20);
        std::int64_t total = 0;
        std::int32_t written = 0;
        SoundFileStatus status = SoundFileStatus::ok;
        do {
            status = decoder.read(piece, written);
            total += written;
        } while (status == SoundFileStatus::ok && written > 0);
        if (frames == largestFrames) {
            EXPECT_EQ(status, SoundFileStatus::ok);
            EXPECT_EQ(total, frames * 2);
        } else {
            // The total is not compared here, since the status settles the case: a stream that is
            // too long must end in dataTooLarge rather than in a quiet ok.
            EXPECT_EQ(status, SoundFileStatus::dataTooLarge);
        }
    }
}

// libsndfile walks a list whose inner chunk's size wraps around its count for good, without
// reading another byte. The decoder shows it only the format and the samples.
TEST(SoundFile, ChunksBesideTheSamplesAreNotShownToTheLibrary) {
    // The last four bytes are the size 0xFFFFFFF7, low byte first. Adding 8 for the chunk's own
    // header and 1 to pad the odd size gives exactly 2^32, which is 0 in 32 bits, so a walk that
    // adds them up stays where it is.
    const Bytes wrappingList = {'I', 'N', 'F', 'O', 'a', 'b', 'c', 'd', 0xF7, 0xFF, 0xFF, 0xFF};
    Bytes samples(16);
    const float values[] = {0.5F, -0.5F, 0.25F, 1.0F};
    for (std::size_t i = 0; i < 4; ++i) {
        storeF32(&samples[i * 4], values[i]);
    }
    const testing::TemporaryDirectory directory;
    const std::string path = directory.file("listed.wav");
    // The list stands both before and after the samples, so neither the way to them nor what
    // follows may reach the library. A failure would show as a test that does not end.
    testing::writeFileBytes(path, testing::WavBytes()
                                      .chunk("fmt ", testing::formatBody({3, 1, 8000, 32, {}, 2}))
                                      .chunk("LIST", wrappingList)
                                      .chunk("data", samples)
                                      .chunk("LIST", wrappingList)
                                      .finish());
    const Decoded decoded = decode(path);
    ASSERT_EQ(decoded.opened, SoundFileStatus::ok);
    EXPECT_EQ(decoded.format.description, "WAV 32-bit float");
    EXPECT_EQ(decoded.bytes, encodeSamples(true, {16384, -16384, 8192, 32767}));
}

// The fuzz target reads from memory; libsndfile reads through the FILE, not its descriptor.
TEST(SoundFile, AFileInMemoryDecodesAsOneOnDisk) {
    const testing::TemporaryDirectory directory;
    const std::string path = directory.file("take.flac");
    testing::writeIntegerSound(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1, 8000, 24,
                               {0x10000, -0x10000});
    Bytes bytes = testing::readFileBytes(path);
    // A stream from fmemopen has no file descriptor behind it, so a decoder that asked for one
    // would fail here though it works with files on disk.
    const File file(::fmemopen(bytes.data(), bytes.size(), "rb"));
    ASSERT_NE(file, nullptr);
    SoundFileDecoder decoder;
    ASSERT_EQ(decoder.open(file.get()), SoundFileStatus::ok);
    // Room for exactly the two 16-bit samples the file holds; 0x10000 loses its low 8 bits and
    // becomes 0x100.
    Bytes decoded(4);
    std::int32_t written = 0;
    EXPECT_EQ(decoder.read(decoded, written), SoundFileStatus::ok);
    EXPECT_EQ(written, 4);
    EXPECT_EQ(decoded, encodeSamples(true, {0x100, -0x100}));
}

TEST(SoundFile, TheExtensionNamesWhatIsWritten) {
    // Letter case does not matter and only the last extension counts, so take.flac.wav is a WAV. A
    // dot in a folder's name or at the very start of the file name begins no extension, and
    // whatever is not known falls back to WAV, .mp3 included.
    const struct {
        const char* path;
        SoundFileKind kind;
    } cases[] = {
        {"take.wav", SoundFileKind::wav},       {"take.flac", SoundFileKind::flac},
        {"TAKE.FLAC", SoundFileKind::flac},     {"take.ogg", SoundFileKind::oggVorbis},
        {"take.oga", SoundFileKind::oggVorbis}, {"take.aif", SoundFileKind::aiff},
        {"dir/take.AIFF", SoundFileKind::aiff}, {"take", SoundFileKind::wav},
        {"take.mp3", SoundFileKind::wav},       {"music.flac/take", SoundFileKind::wav},
        {".flac", SoundFileKind::wav},          {"take.flac.wav", SoundFileKind::wav},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(soundFileKindOfPath(c.path), c.kind) << c.path;
    }
}

// What the editor writes opens again, in libsndfile and in the editor, with every sample.
TEST(SoundFile, WrittenFilesReadBackEqual) {
    const struct {
        const char* name;
        SoundFileKind kind;
        std::uint16_t channels;
        std::uint16_t bits;
        int libraryFormat;
        const char* description;
    } cases[] = {
        {"FLAC 16-bit stereo", SoundFileKind::flac, 2, 16, SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
         "FLAC 16-bit"},
        {"FLAC 8-bit mono", SoundFileKind::flac, 1, 8, SF_FORMAT_FLAC | SF_FORMAT_PCM_S8,
         "FLAC 8-bit"},
        {"AIFF 16-bit mono", SoundFileKind::aiff, 1, 16, SF_FORMAT_AIFF | SF_FORMAT_PCM_16,
         "AIFF 16-bit"},
        {"AIFF 8-bit stereo", SoundFileKind::aiff, 2, 8, SF_FORMAT_AIFF | SF_FORMAT_PCM_S8,
         "AIFF 8-bit"},
    };
    const testing::TemporaryDirectory directory;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> values;
        const int top = c.bits == 16 ? 32767 : 127;
        // More frames than one piece of the writer, and both extremes.
        for (int i = 0; i < 5000 * c.channels; ++i) {
            // Multiples of 7 get the highest value and other multiples of 11 the lowest, -32768 or
            // -128; at 77 the first rule wins. The rest lie between 0 and top - 1.
            values.push_back(i % 7 == 0 ? top : i % 11 == 0 ? -top - 1 : (i * 37) % top);
        }
        // Eight-bit samples are unsigned in the document, with 0 as 0x80, but signed in these
        // files. Writer and decoder must convert in opposite directions for the bytes to come back
        // equal.
        const Bytes samples = encodeSamples(c.bits == 16, values);
        const std::string path = directory.file("written");
        ASSERT_TRUE(writeSoundFile(path.c_str(), c.kind, headerFor(c.channels, c.bits, 32000),
                                   samples));
        // The text given for a written file must be the same that the decoder gives when it is
        // opened again, so the description does not change between saving and reopening.
        EXPECT_EQ(describeSoundFile(c.kind, c.bits), c.description);

        const testing::SoundRead read = testing::readSound(path);
        // The masks keep the container and the sample encoding and drop the byte order bits, which
        // are not compared.
        EXPECT_EQ(read.format & (SF_FORMAT_TYPEMASK | SF_FORMAT_SUBMASK), c.libraryFormat);
        EXPECT_EQ(read.rate, 32000);
        EXPECT_EQ(read.channels, c.channels);
        EXPECT_EQ(read.frames, 5000);
        const Decoded decoded = decode(path);
        EXPECT_EQ(decoded.format.description, c.description);
        EXPECT_EQ(decoded.bytes, samples);
    }
    EXPECT_EQ(describeSoundFile(SoundFileKind::oggVorbis, 16), "Ogg Vorbis");
    EXPECT_EQ(describeSoundFile(SoundFileKind::wav, 16), "");
}

TEST(SoundFile, OggVorbisIsWrittenAtItsQuality) {
    const testing::TemporaryDirectory directory;
    std::vector<int> values;
    for (int i = 0; i < 22050; ++i) {
        values.push_back(static_cast<int>(16000 * std::sin(i * 0.06)));
    }
    const std::string path = directory.file("written.ogg");
    ASSERT_TRUE(writeSoundFile(path.c_str(), SoundFileKind::oggVorbis, headerFor(1, 16, 22050),
                               encodeSamples(true, values)));
    const testing::SoundRead read = testing::readSound(path);
    EXPECT_EQ(read.format, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    EXPECT_EQ(read.frames, 22050);
    ASSERT_EQ(read.values.size(), values.size());
    for (std::size_t i = 2000; i < values.size(); i += 1000) {
        // The tolerance is a twentieth of the amplitude of 16000, as lossy coding does not return
        // the exact samples.
        EXPECT_NEAR(read.values[i], values[i], 800) << "frame " << i;
    }
    // Its size lies between those of files libsndfile writes a little below and above that
    // quality from the same samples; the default quality would be far from both.
    const auto sizeAtQuality = [&](double quality) {
        const std::string reference = directory.file("reference.ogg");
        SF_INFO info{};
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        info.channels = 1;
        info.samplerate = 22050;
        SNDFILE* file = sf_open(reference.c_str(), SFM_WRITE, &info);
        EXPECT_NE(file, nullptr);
        // The quality must be set before the first samples are written, because the encoder is set
        // up with it and cannot change it afterwards.
        sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
        const std::vector<short> shorts(values.begin(), values.end());
        sf_write_short(file, shorts.data(), static_cast<sf_count_t>(shorts.size()));
        // Closing writes out what the encoder still holds, so the size may be taken only after it.
        sf_close(file);
        return std::filesystem::file_size(reference);
    };
    const auto size = std::filesystem::file_size(path);
    // Vorbis files grow with their quality, so for the same samples the two sizes bracket the
    // quality that was used, without reading it from the file.
    EXPECT_GT(size, sizeAtQuality(oggVorbisQuality - 0.1));
    EXPECT_LT(size, sizeAtQuality(oggVorbisQuality + 0.1));
}

// The file is replaced as a WAV file is: never a protected one, never half of one.
TEST(SoundFile, AFailedWriteLeavesTheOldFile) {
    const testing::TemporaryDirectory directory;
    const Bytes old = {'o', 'l', 'd'};
    // Renaming a temporary file over this one would need rights to the folder only, so mode 0444
    // alone does not stop a replacement; the writer has to refuse by looking at the file itself.
    const std::string protectedPath = directory.file("protected.flac");
    testing::writeFileBytes(protectedPath, old);
    ::chmod(protectedPath.c_str(), 0444);
    const std::string plainPath = directory.file("plain.flac");
    testing::writeFileBytes(plainPath, old);
    std::filesystem::create_directory(directory.file("folder.flac"));
    const Bytes samples = encodeSamples(true, {1, 2, 3, 4});
    const struct {
        const char* name;
        std::string path;
        WavHeader header;
    } cases[] = {
        {"write-protected", protectedPath, headerFor(1, 16, 44100)},
        {"a folder", directory.file("folder.flac"), headerFor(1, 16, 44100)},
        // No FLAC holds 2 MHz; libsndfile refuses it once the temporary file exists.
        {"a rate FLAC cannot hold", plainPath, headerFor(1, 16, 2000000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(writeSoundFile(c.path.c_str(), SoundFileKind::flac, c.header, samples));
    }
    EXPECT_EQ(testing::readFileBytes(protectedPath), old);
    // This is the case that fails latest, with the temporary file already made, so the old bytes
    // show that nothing is moved into place before the writing has succeeded.
    EXPECT_EQ(testing::readFileBytes(plainPath), old);
    EXPECT_TRUE(std::filesystem::is_directory(directory.file("folder.flac")));
    const std::filesystem::directory_iterator files(directory.path());
    EXPECT_EQ(std::distance(begin(files), end(files)), 3);  // no temporary file left beside them
}

}  // namespace
}  // namespace tessarune
