// tessarune-cli on sound files of other formats: read as the window reads them, written in
// the format the output's extension names.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/cli_run.h"
#include "support/sound_files.h"
#include "support/temporary_directory.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::encodeSamples;

// Runs the command-line tool on FLAC, AIFF and WAV sources and checks what it prints, what it
// writes and when it refuses. A test builds its inputs in the temporary directory, mostly through
// make, passes their quoted paths to runCli, then compares stderr, the exit code and the output
// with exact expectations. Sources may hold 24-bit samples while the tool works in 16, so many
// expected values are the top 16 bits of what was written. Outputs are read back either as raw
// bytes or through readSound.
class CliSoundFormats : public ::testing::Test {
protected:
    // Values are interleaved and scaled to the given bit depth: six values in two channels make
    // three frames. The path comes back unquoted because expected messages and JSON contain it
    // bare; callers quote it for the command line.
    std::string make(const std::string& name, int format, int channels, int bits,
                     const std::vector<int>& values) {
        const std::string path = directory.file(name);
        testing::writeIntegerSound(path, format, channels, 48000, bits, values);
        return path;
    }
    // The quotes keep a path one argument within the single command string runCli takes.
    static std::string quoted(const std::string& path) { return "'" + path + "'"; }

    testing::TemporaryDirectory directory;
};

TEST_F(CliSoundFormats, InfoNamesTheSourceOfFilesTheOwnReaderDoesNotRead) {
    // The peak is reported on the 16-bit scale: 0x100000 loses its low 8 bits and becomes 0x1000,
    // or 4096.
    const std::string flac =
        make("take.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1, 24, {0x100000, -0x100000, 0x80});
    const testing::CliRun run = testing::runCli("info sox-stereo24.wav " + quoted(flac));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // Size fields describe the 16-bit form, not the file on disk: 240 frames of 2 channels and 2
    // bytes are 960, and 3 mono frames are 6. The source field alone keeps the 24-bit depth. The
    // second path is pasted in without JSON escaping, so it must hold no character that needs it.
    EXPECT_EQ(run.out,
              R"({"path":"sox-stereo24.wav","sampleRate":48000,"bitsPerSample":16,"channels":2,)"
              R"("frames":240,"dataBytes":960,"formatIndex":-1,"peakLevel":32768,)"
              R"("topFrequency":300,"attributesPresent":false,"markers":[],"source":"WAV 24-bit"})"
              "\n"
              R"({"path":")" + flac + R"(","sampleRate":48000,"bitsPerSample":16,"channels":1,)"
              R"("frames":3,"dataBytes":6,"formatIndex":-1,"peakLevel":4096,)"
              R"("topFrequency":24000,"attributesPresent":false,"markers":[],"source":"FLAC 24-bit"})"
              "\n");
}

TEST_F(CliSoundFormats, TheOutputsExtensionChoosesWhatIsWritten) {
    // Chosen for the edges of narrowing and inverting: -0x800000 becomes -0x8000, whose negation
    // does not fit in 16 bits and saturates to 0x7FFF, while 0x100 is the smallest positive value
    // to survive, as 1, and inverts to -1.
    const std::vector<int> values = {0x123456, -0x654321, 0x7FFFFF, -0x800000, 0, 0x100};
    const std::string in = make("in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 24, values);
    // The top 16 bits (-0x654321 to -0x6544), inverted as the editor inverts them.
    const std::vector<int> inverted = {-0x1234, 0x6544, -0x7FFF, 0x7FFF, 0, -1};
    // OUT.FLAC checks that the case of the extension does not matter. Formats are compared whole,
    // container and sample type together.
    const struct {
        const char* out;
        int format;
    } cases[] = {
        {"out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"OUT.FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"out.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"out.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"out.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"out.oga", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"out.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"out.snd", SF_FORMAT_WAV | SF_FORMAT_PCM_16},  // any other extension writes WAV
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        const std::string out = directory.file(c.out);
        const testing::CliRun run =
            testing::runCli("effect invert " + quoted(in) + " " + quoted(out));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const testing::SoundRead read = testing::readSound(out);
        EXPECT_EQ(read.format, c.format);
        EXPECT_EQ(read.rate, 48000);
        EXPECT_EQ(read.channels, 2);
        EXPECT_EQ(read.frames, 3);
        // WAV output must match to the byte, header included. FLAC and AIFF are lossless, so their
        // decoded samples must be equal, but their headers are left unchecked. Vorbis is lossy, so
        // for it the format, rate, channel and frame counts above have to do.
        if ((c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV) {
            EXPECT_EQ(testing::readFileBytes(out),
                      testing::canonicalWav(2, 16, 48000, encodeSamples(true, inverted)));
        } else if (c.format != (SF_FORMAT_OGG | SF_FORMAT_VORBIS)) {
            EXPECT_EQ(std::vector<int>(read.values.begin(), read.values.end()), inverted);
        }
    }
}

// The batch tool opens these as the window does: a cut file with a word on stderr, a stream
// of unknown length whole.
TEST_F(CliSoundFormats, ShortAndUnknownLengthSourcesAreEditedAsTheEditorOpensThem) {
    std::vector<int> ramp;
    // Runs from -15000 to 14970 without repeating a value, so a lost or misplaced frame shows up
    // in the comparison.
    for (int i = 0; i < 1000; ++i) {
        ramp.push_back(i * 30 - 15000);
    }
    // Sound data ends this file, so cutting its tail removes samples and leaves a header that
    // still promises 1000 frames.
    Bytes cut = testing::readFileBytes(
        make("whole.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 16, ramp));
    cut.resize(cut.size() - 1000);  // 500 of the 1000 frames
    const std::string cutPath = directory.file("cut.aiff");
    testing::writeFileBytes(cutPath, cut);
    const std::string unknownPath = directory.file("unknown.flac");
    testing::writeFileBytes(unknownPath, testing::unknownLengthFlac(48000, 70000, 1000));
    // The cut ramp keeps indices 0 to 499. Starting at rbegin() + 500 skips the lost half, so the
    // reversed sound goes from -30 down to -15000. The FLAC holds one constant value, so that case
    // proves its length and level, not the order of its frames.
    const struct {
        const char* name;
        std::string in;
        std::vector<int> reversed;
        std::string err;
    } cases[] = {
        {"cut AIFF", cutPath, std::vector<int>(ramp.rbegin() + 500, ramp.rend()),
         cutPath +
             ": Error Loading File: The file is shorter than its header says; only the part "
             "that exists was loaded.\n"},
        {"FLAC of unknown length", unknownPath, std::vector<int>(70000, 1000), ""},
    };
    const std::string out = directory.file("out.wav");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::CliRun run =
            testing::runCli("effect reverse " + quoted(c.in) + " " + quoted(out));
        // A shortened source is a warning: the message goes to stderr, yet the run succeeds and
        // the output is written.
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(testing::readFileBytes(out),
                  testing::canonicalWav(1, 16, 48000, encodeSamples(true, c.reversed)));
    }
}

// OUT over the 24-bit file an input was decoded from is refused unless --force is given; a
// 16-bit source may be written over, as a WAV file may.
TEST_F(CliSoundFormats, ReplacingAnInputOfFinerSamplesNeedsForce) {
    const std::string flac24 =
        make("take.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1, 24, {0x100000, -0x100000, 0x80});
    const std::string flac16 =
        make("take16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 16, {1000, -1000, 5});
    const std::string clip =
        make("clip.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1, 24, {0x10000, 0x20000});
    // Taken before any run, so the comparison after the loop shows that the refused commands left
    // both files untouched.
    const Bytes flac24Bytes = testing::readFileBytes(flac24);
    const Bytes clipBytes = testing::readFileBytes(clip);
    const std::string refusal = "tessarune-cli: " + flac24 +
                                " holds 24-bit samples; writing 16-bit samples over it needs "
                                "--force\n";
    struct Case {
        const char* name;
        std::string arguments;
        int exitCode;
        std::string err;
    };
    // In the paste, the output is the second input, clip.flac, and the refusal names that file,
    // not the 16-bit one being pasted. The last case really overwrites take16.flac, so it has to
    // come after the paste that reads it.
    const Case cases[] = {
        {"an effect over its input", "effect invert " + quoted(flac24) + " " + quoted(flac24), 1,
         refusal},
        {"a conversion over its input", "convert " + quoted(flac24) + " " + quoted(flac24) +
                                            " --format 10", 1, refusal},
        {"a paste over its source", "paste mix " + quoted(flac16) + " " + quoted(clip) + " " +
                                        quoted(clip) + " --src-count 1",
         1,
         "tessarune-cli: " + clip +
             " holds 24-bit samples; writing 16-bit samples over it needs --force\n"},
        {"a 16-bit source", "effect invert " + quoted(flac16) + " " + quoted(flac16), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::CliRun run = testing::runCli(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, c.err);
    }
    EXPECT_EQ(testing::readFileBytes(flac24), flac24Bytes);
    EXPECT_EQ(testing::readFileBytes(clip), clipBytes);

    // Must stay last: it replaces take.flac with 16-bit samples, after which the file would no
    // longer be refused.
    const testing::CliRun forced =
        testing::runCli("--force effect invert " + quoted(flac24) + " " + quoted(flac24));
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(testing::readSound(flac24).format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
}

TEST_F(CliSoundFormats, SourcesThatCannotBeDecodedFailTheRunAndWriteNothing) {
    std::vector<double> noise;
    for (int i = 0; i < 20000; ++i) {
        // Spreads 2001 levels from -1.0 to 1.0 in a scrambled order that compresses badly, which
        // keeps the FLAC large enough for its middle to lie well inside the audio frames.
        noise.push_back(((i * 7919) % 2001 - 1000) / 1000.0);
    }
    const std::string good = directory.file("good.flac");
    testing::writeFloatSound(good, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 44100, noise);
    Bytes damaged = testing::readFileBytes(good);
    // XOR with a nonzero value changes all 200 bytes. The header stays intact, so the file still
    // opens and the fault appears during decoding, where FLAC's frame checksums expose it.
    for (std::size_t i = damaged.size() / 2; i < damaged.size() / 2 + 200; ++i) {
        damaged[i] ^= 0x5A;
    }
    const std::string damagedPath = directory.file("damaged.flac");
    testing::writeFileBytes(damagedPath, damaged);
    // The four values form a single frame of four channels: a valid FLAC file, refused for its
    // channel count alone.
    const struct {
        const char* name;
        std::string in;
        std::string message;
    } cases[] = {
        {"four channels",
         make("four.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 4, 16, {1, 2, 3, 4}),
         "Only mono and stereo sounds can be opened."},
        {"damaged", damagedPath,
         "The sound in this file is damaged and could not be read to its end."},
    };
    const std::string out = directory.file("out.flac");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::CliRun run =
            testing::runCli("edit crop " + quoted(c.in) + " " + quoted(out));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.in + ": Error Loading File: " + c.message + "\n");
        // Both cases name the same output, so a file left by the first would also fail the second.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
}  // namespace tessarune
