// tessarune-cli edit, paste and effect, run on small files and checked byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "support/cli_run.h"
#include "support/temporary_directory.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::canonicalWav;
using testing::samples16;

// Drives the command-line tool as a user would, on small files, and compares what it leaves
// behind: the bytes of the output file, the exit code and the text on the error stream. A test
// puts its inputs into the fixture's directory, joins their quoted paths into an argument string,
// runs it and reads out.wav back. Most tests walk a table of cases, and SCOPED_TRACE names the
// case in a failure. Successful cases of one test write over the same out.wav in turn, while the
// tests that expect nothing written rely on no earlier run in them having succeeded.
class CliEdits : public ::testing::Test {
protected:
    // The returned path is already in single quotes, ready to be joined into an argument string.
    // Code that opens the file itself needs the bare path from directory.file instead.
    std::string put(const std::string& name, std::uint16_t channels, std::uint16_t bits,
                    std::uint32_t rate, const Bytes& samples) {
        const std::string path = directory.file(name);
        testing::writeFileBytes(path, canonicalWav(channels, bits, rate, samples));
        return "'" + path + "'";
    }
    std::string out() const { return "'" + directory.file("out.wav") + "'"; }
    // Reads by the bare path, since the quotes of out() belong to the command line only.
    Bytes written() const { return testing::readFileBytes(directory.file("out.wav")); }
    // Tells only whether out.wav exists, so it means something only while no run of the same test
    // has written it.
    bool wroteNothing() const { return !std::filesystem::exists(directory.file("out.wav")); }

    // GoogleTest builds a new fixture object for each test, so this member is constructed anew for
    // each of them.
    testing::TemporaryDirectory directory;
};

TEST_F(CliEdits, DeleteAndCropAFrameRange) {
    // 8-bit mono has one byte to a frame, so frame numbers are also indexes into this list:
    // --start 1 --count 3 takes out 2, 3 and 4.
    const std::string in = put("in.wav", 1, 8, 11025, {1, 2, 3, 4, 5, 6});
    struct Case {
        const char* name;
        std::string arguments;
        Bytes expected;
    };
    // Without --count the selection has no length. Delete then removes nothing, yet the run still
    // succeeds and writes a full copy.
    const Case cases[] = {
        {"delete three frames", "edit delete " + in + " " + out() + " --start 1 --count 3",
         {1, 5, 6}},
        {"delete one frame", "edit delete " + in + " " + out() + " --start 5 --count 1",
         {1, 2, 3, 4, 5}},
        {"delete at a cursor does nothing", "edit delete " + in + " " + out() + " --start 2",
         {1, 2, 3, 4, 5, 6}},
        {"crop", "edit crop " + in + " " + out() + " --start 2 --count 2", {3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::CliRun run = testing::runCli(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // The comparison covers the header too, so sizes left over from the longer input would
        // fail here even with the right samples.
        EXPECT_EQ(written(), canonicalWav(1, 8, 11025, c.expected));
    }
}

TEST_F(CliEdits, PasteInsertMixAndSubtract) {
    const std::string dest = put("dest.wav", 1, 16, 22050, samples16({1000, 1000, 1000}));
    // The 7 at either end lies outside the copied range of frames 1 and 2. A 7 in a result, or one
    // mixed into it, shows that the wrong source frames were taken.
    const std::string src = put("src.wav", 1, 16, 22050, samples16({7, 100, -50, 7}));
    const std::string paste = dest + " " + src + " " + out() + " --src-start 1 --src-count 2";
    struct Case {
        const char* name;
        std::string arguments;
        Bytes expected;
    };
    // Without --start the paste begins at frame 0. Mixing adds (1000 + 100 = 1100, 1000 - 50 =
    // 950), half and half takes the mean (550 and 475), and subtracting -50 raises 1000 to 1050.
    // Where the two copied frames end, the destination's remaining frames stay at 1000. The --mix
    // option stands before the command, unlike the ranges.
    const Case cases[] = {
        {"insert at a cursor", "paste insert " + paste + " --start 1",
         samples16({1000, 100, -50, 1000, 1000})},
        {"insert over a selection", "paste insert " + paste + " --start 0 --count 3",
         samples16({100, -50})},
        {"mix", "paste mix " + paste + " --start 1", samples16({1000, 1100, 950})},
        {"mix half and half", "--mix half paste mix " + paste, samples16({550, 475, 1000})},
        {"subtract", "paste subtract " + paste, samples16({900, 1050, 1000})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::CliRun run = testing::runCli(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(written(), canonicalWav(1, 16, 22050, c.expected));
    }
}

// Written as FLAC, the paste runs on the whole document, where the tool makes every edit
// beyond undo; read back, the frames are the same.
TEST_F(CliEdits, APasteSubtractOnTheWholeDocumentSubtractsToo) {
    const std::string dest = put("dest.wav", 1, 16, 22050, samples16({1000, 1000, 1000}));
    const std::string src = put("src.wav", 1, 16, 22050, samples16({7, 100, -50, 7}));
    const std::string flac = "'" + directory.file("out.flac") + "'";
    const testing::CliRun run =
        testing::runCli("paste subtract " + dest + " " + src + " " + flac + " --src-start 1 --src-count 2");
    // An assertion that ends the test, because the second run has nothing to read if this one
    // failed.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The crop takes all three frames from frame 0, so it changes no sample and serves only to
    // turn the FLAC file back into a WAV that can be compared.
    const testing::CliRun back = testing::runCli("edit crop " + flac + " " + out() + " --count 3");
    ASSERT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(written(), canonicalWav(1, 16, 22050, samples16({900, 1050, 1000})));
}

TEST_F(CliEdits, TenSecondsArePasted) {
    // Ten seconds at 44100 frames of 4 bytes: 1,764,000 bytes, or 441,000 frames, the count given
    // to --src-count below.
    Bytes tone(10 * 44100 * 4);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        // As 7 is odd, the low byte of i * 7 runs through all 256 values before it repeats. Data
        // shifted by anything but a multiple of 256 bytes therefore differs.
        tone[i] = static_cast<std::uint8_t>(i * 7);
    }
    // The destination has a header and no frames, so the result must be exactly the source.
    const std::string dest = put("dest.wav", 2, 16, 44100, {});
    const std::string src = put("tone.wav", 2, 16, 44100, tone);
    const testing::CliRun run =
        testing::runCli("paste insert " + dest + " " + src + " " + out() + " --src-count 441000");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(written(), canonicalWav(2, 16, 44100, tone));
}

TEST_F(CliEdits, StereoPastedIntoMonoFollowsTheStereoToMonoChoice) {
    const std::string dest = put("mono.wav", 1, 16, 22050, {});
    // One frame, left 100 and right 300. The default choice gives their mean, 200; raw gives their
    // sum, 400.
    const std::string src = put("stereo.wav", 2, 16, 22050, samples16({100, 300}));
    const std::string paste = dest + " " + src + " " + out() + " --src-count 1";
    EXPECT_EQ(testing::runCli("paste insert " + paste).exitCode, 0);
    EXPECT_EQ(written(), canonicalWav(1, 16, 22050, samples16({200})));
    // The destination file is still empty here, as the first run wrote to out.wav and not to it.
    // This run replaces that output.
    EXPECT_EQ(testing::runCli("--stereo-to-mono raw paste insert " + paste).exitCode, 0);
    EXPECT_EQ(written(), canonicalWav(1, 16, 22050, samples16({400})));
}

TEST_F(CliEdits, InsertSilenceByFramesOrTypedMilliseconds) {
    const std::string in = put("in.wav", 1, 8, 11025, {1, 2});
    ASSERT_EQ(testing::runCli("effect insert-silence " + in + " " + out() + " --start 1 --frames 3")
                  .exitCode,
              0);
    // 8-bit samples are unsigned with their middle at 0x80, so silence is 0x80 and not 0. It goes
    // in before frame 1, between the two samples.
    EXPECT_EQ(written(), canonicalWav(1, 8, 11025, {1, 0x80, 0x80, 0x80, 2}));

    // 500 ms at 11025 Hz is 5512.5 bytes, rounded away from zero.
    ASSERT_EQ(testing::runCli("effect insert-silence " + in + " " + out() + " --ms 500").exitCode,
              0);
    // No --start is given, so the silence comes before frame 0 and both original samples follow
    // it.
    Bytes expected(5513, 0x80);
    expected.push_back(1);
    expected.push_back(2);
    EXPECT_EQ(written(), canonicalWav(1, 8, 11025, expected));
}

TEST_F(CliEdits, QuickEffectsOnTheSelectionOrTheWholeFile) {
    // Three stereo frames of two bytes: (1, 2), (3, 4), (5, 6).
    const std::string in = put("in.wav", 2, 8, 11025, {1, 2, 3, 4, 5, 6});
    struct Case {
        const char* name;
        std::string arguments;
        Bytes expected;
    };
    // Reverse turns the order of the frames and keeps left and right in place within each, hence
    // 5, 6, 3, 4, 1, 2 and not 6, 5, 4, 3, 2, 1. A selection of no length stands for the whole
    // file here, where for delete it means nothing to do. Muting frame 1 covers its two bytes.
    const Case cases[] = {
        {"reverse the whole file", "effect reverse " + in + " " + out(), {5, 6, 3, 4, 1, 2}},
        {"a cursor means the whole file", "effect swap-channels " + in + " " + out() + " --start 1",
         {2, 1, 4, 3, 6, 5}},
        {"mute a range", "effect mute " + in + " " + out() + " --start 1 --count 1",
         {1, 2, 128, 128, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::CliRun run = testing::runCli(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(written(), canonicalWav(2, 8, 11025, c.expected));
    }
}

// Six frames of 8-bit mono with tags before the data, points 1, 2 and 3 at frames 1, 3 and 5
// with their labels after it, and a chunk of another program last. Without points or labels
// their chunks are left out, as a save leaves them out.
Bytes taggedFile(const Bytes& samples, const std::vector<testing::CuePoint>& points,
                 const std::vector<testing::LabelEntry>& labels) {
    // The order of the chunks is part of what is tested: the same function builds both input and
    // expected output, and the two are compared as whole files.
    testing::WavBytes wav;
    wav.chunk("fmt ", testing::formatBody({1, 1, 11025, 8, {}, 0}))
        .chunk("LIST", testing::infoListBody({{"INAM", "Field take"}, {"IART", "Someone"}}));
    // A crop that leaves no point must leave no cue chunk either, so an empty list gives no chunk
    // rather than one with a count of zero.
    if (!points.empty()) {
        wav.chunk("cue ", testing::cueChunkBody(points));
    }
    wav.chunk("data", samples);
    if (!labels.empty()) {
        wav.chunk("LIST", testing::labelListBody(labels));
    }
    // A chunk id that the editing has no use for, placed last, so that a save which drops or moves
    // unknown chunks is noticed.
    return wav.chunk("zzzz", {9, 9, 9}).finish();
}

// Point 2 has two entries, a label and a note, so a test sees whether both stay or go with their
// point.
const std::vector<testing::LabelEntry> threeLabels{
    {"labl", 1, "a"}, {"labl", 2, "b"}, {"note", 2, "about b"}, {"labl", 3, "c"}};

TEST_F(CliEdits, AnEffectKeepsTheFilesOtherChunksByteForByte) {
    // The bare path, because writeFileBytes opens it directly; the quotes are added where the
    // command is put together.
    const std::string in = directory.file("tagged.wav");
    testing::writeFileBytes(in,
                            taggedFile({1, 2, 3, 4, 5, 6}, {{1, 1}, {2, 3}, {3, 5}}, threeLabels));
    const testing::CliRun run =
        testing::runCli("effect mute '" + in + "' " + out() + " --start 1 --count 2");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Muting changes frames 1 and 2 and no length, so the points keep their positions, even point
    // 1, which lies inside the muted range.
    EXPECT_EQ(written(), taggedFile({1, 128, 128, 4, 5, 6}, {{1, 1}, {2, 3}, {3, 5}}, threeLabels));
}

TEST_F(CliEdits, DeleteAndCropMoveTheMarkers) {
    struct Case {
        const char* name;
        std::string arguments;
        Bytes expected;
    };
    // A point inside a removed range goes with its labels, and one behind it moves forward by the
    // frames removed. Deleting frames 0 and 1 drops point 1 and moves the others from 3 and 5 to 1
    // and 3. Cropping to frames 2 to 4 keeps only point 2, now at 3 - 2 = 1. Frame 4 alone holds
    // no point, so the cue chunk and the label list both disappear, while the info list and the
    // last chunk stay.
    const Case cases[] = {
        {"delete before the second point", "edit delete --start 0 --count 2",
         taggedFile({3, 4, 5, 6}, {{2, 1}, {3, 3}},
                    {{"labl", 2, "b"}, {"note", 2, "about b"}, {"labl", 3, "c"}})},
        {"crop around the second point", "edit crop --start 2 --count 3",
         taggedFile({3, 4, 5}, {{2, 1}}, {{"labl", 2, "b"}, {"note", 2, "about b"}})},
        {"crop between the points", "edit crop --start 4 --count 1", taggedFile({5}, {}, {})},
    };
    // Written once for all cases: each run writes to out.wav, so the input stays as it was.
    const std::string in = directory.file("tagged.wav");
    testing::writeFileBytes(in,
                            taggedFile({1, 2, 3, 4, 5, 6}, {{1, 1}, {2, 3}, {3, 5}}, threeLabels));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file names belong between the command and its options, so the arguments are cut at
        // the first " --": "edit delete", then the two paths, then " --start 0 --count 2".
        const std::string command = c.arguments.substr(0, c.arguments.find(" --"));
        const testing::CliRun run = testing::runCli(command + " '" + in + "' " + out() +
                                                    c.arguments.substr(c.arguments.find(" --")));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(written(), c.expected);
    }
}

TEST_F(CliEdits, DialogEffectsReadTheirOptionsAsTheDialogsDo) {
    const std::string in = put("in.wav", 1, 16, 44100, samples16({1000, -1000, 400, 0}));
    struct Case {
        const char* name;
        // The effect's name comes first, then its options. The loop cuts at the first space to put
        // the file names between them, so each entry needs at least one option.
        std::string options;
        Bytes expected;
    };
    // The fade's gain for frame i of 4 is i / 4, so it would reach --to only one frame past the
    // end: 0, -1000 * 0.25 = -250, 400 * 0.5 = 200, 0. Dividing by 3 instead would give -333 for
    // the second frame. A negative factor acts as 0 and does not invert the samples.
    const Case cases[] = {
        {"a negative factor silences", "volume --factor -2", samples16({0, 0, 0, 0})},
        // Longer than an edit box holds: the whole argument is read, not its first characters.
        {"a long factor", "volume --factor 0.500000000000000000001", samples16({500, -500, 200, 0})},
        {"a selection with leading zeros", "volume --factor 0.5 --start 00000000000000000002 --count 2",
         samples16({1000, -1000, 200, 0})},
        {"fade in", "fade --from 0 --to 1", samples16({0, -250, 200, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::CliRun run = testing::runCli("effect " + c.options.substr(0, c.options.find(' ')) +
                                                    " " + in + " " + out() +
                                                    c.options.substr(c.options.find(' ')));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(written(), canonicalWav(1, 16, 44100, c.expected));
    }
}

// Without a terminal there is no progress line either way; --quiet is taken before the command.
TEST_F(CliEdits, TheQuietOptionChangesNothingOfTheResult) {
    const std::string in = put("in.wav", 1, 16, 44100, samples16({1000, -1000, 400, 0}));
    const testing::CliRun run =
        testing::runCli("--quiet effect volume " + in + " " + out() + " --factor 0.5");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The whole error stream must be empty, so a warning would fail this as much as a progress
    // line.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(written(), canonicalWav(1, 16, 44100, samples16({500, -500, 200, 0})));
}

TEST_F(CliEdits, ChangeFrequencyByRatePercentOrNotes) {
    // The samples are all 8-bit silence, because only the resulting length is examined here.
    const std::string in = put("in.wav", 1, 8, 44100, Bytes(1000, 128));
    struct Case {
        const char* name;
        std::string options;
        std::size_t frames;
    };
    // The length changes inversely to the rate: 1000 * 44100 / 22050 = 2000 frames. For the notes,
    // 1000 / 1.1225 is about 890.9 and the fraction is dropped, giving 890.
    const Case cases[] = {
        {"half the rate doubles", "--rate 22050", 2000},
        {"fifty per cent doubles", "--percent 50", 2000},
        {"C4 to D4 is 112.25 per cent", "--notes C 4 D 4", 890},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::CliRun run =
            testing::runCli("effect change-frequency " + in + " " + out() + " " + c.options);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // A 44-byte header and then one byte for each 8-bit mono frame.
        EXPECT_EQ(written().size(), 44 + c.frames);
    }
    // Only the exit code is checked, since out.wav is still there from the cases above.
    EXPECT_EQ(testing::runCli("effect change-frequency " + in + " " + out() + " --rate 0.5").exitCode,
              2);
}

// Both ways out of the usable rates are refused before anything is written, each said as it is.
TEST_F(CliEdits, ChangeFrequencyOutsideTheUsableRatesSaysWhichWay) {
    const std::string in = put("in.wav", 1, 8, 44100, Bytes(1000, 128));
    const std::string tooHigh =
        "the frequency change gives a rate above 2147483647 Hz, the highest there can be\n";
    const std::string tooLow = "the frequency change gives a rate below 1 Hz\n";
    struct Case {
        const char* options;
        // A reference to one of the two strings above, which therefore have to be declared before
        // the table and outlive it.
        const std::string& message;
    };
    // 2147483648 is the first whole rate past the limit. Percentages are taken of the file's 44100
    // Hz: 0.001 per cent is 0.441 Hz, below 1, and -50 per cent gives a negative rate, which
    // counts as too low.
    const Case cases[] = {
        {"--rate 4294967295", tooHigh},
        {"--rate 2147483648", tooHigh},
        {"--percent 999999999", tooHigh},
        {"--rate 0.5", tooLow},
        {"--percent 0.001", tooLow},
        {"--percent -50", tooLow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const testing::CliRun run =
            testing::runCli("effect change-frequency " + in + " " + out() + " " + c.options);
        EXPECT_EQ(run.exitCode, 2);
        // Compares the whole error stream, so a second message or a usage text after the first
        // would fail.
        EXPECT_EQ(run.err, "tessarune-cli: " + c.message);
        EXPECT_TRUE(wroteNothing());
    }
}

// A 16-bit mono sine of 5000 Hz at 22050 Hz.
Bytes highTone(int frames) {
    // 5000 Hz is well below 11025 Hz, half the sample rate, so the samples can represent the tone.
    return testing::encodeSamples(true, testing::sineValues(20000.0, 5000.0, 22050.0, frames));
}

TEST_F(CliEdits, FilterRemovesWhatLiesBeyondItsBounds) {
    // 2205 frames are a tenth of a second.
    const std::string in = put("in.wav", 1, 16, 22050, highTone(2205));
    struct Case {
        const char* options;
        bool keepsTheTone;
    };
    // The tone at 5000 Hz lies above a max of 1000, so it must go, and above a min of 1000 or
    // between 100 and 8000, so it must stay.
    const Case cases[] = {
        {"--max 1000", false},
        {"--max 1000 --method low-pass", false},
        {"--min 100 --max 1000", false},
        {"--min 1000", true},
        {"--min 100 --max 8000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const testing::CliRun run =
            testing::runCli("effect filter " + in + " " + out() + " " + c.options);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Bytes file = written();
        // Past the first milliseconds, the canonical file's samples after its 44-byte header.
        int peak = 0;
        // Skips 441 frames of 2 bytes, 20 ms, where the filter's start could still show. The
        // condition on at + 1 keeps the read of the high byte inside the file.
        for (std::size_t at = 44 + 2 * 441; at + 1 < file.size(); at += 2) {
            // WAV stores the low byte first. The shift binds tighter than the or, and the cast to
            // 16 bits restores the sign: bytes 0x18 0xFC give 0xFC18, which is -1000. The absolute
            // value is taken as an int, so -32768 does not overflow.
            peak = std::max(peak, std::abs(static_cast<std::int16_t>(file[at] | file[at + 1] << 8)));
        }
        if (c.keepsTheTone) {
            // The limits leave room for the filter's inexactness: a kept tone may lose up to a
            // tenth of its 20000, a removed one may leave about a hundredth.
            EXPECT_GT(peak, 18000);
        } else {
            EXPECT_LT(peak, 200);
        }
    }
}

TEST_F(CliEdits, AFilterBandItCannotUseIsBadUsageAndWritesNothing) {
    const std::string in = put("in.wav", 1, 8, 11025, Bytes(100, 128));
    struct Case {
        const char* options;
        const char* message;
    };
    // Both limits are exclusive: 5512.5 itself, half of 11025, is refused, and so is a min equal
    // to the max. A --min given with low-pass is reported rather than ignored.
    const Case cases[] = {
        {"", "Please type a max frequency, a min frequency or both."},
        {"--method low-pass", "Simple low-pass needs a max frequency."},
        {"--max 5512.5", "The frequencies must be below 5512.5 Hz, half the sample rate."},
        {"--min 6000", "The frequencies must be below 5512.5 Hz, half the sample rate."},
        {"--min 500 --max 500", "The min frequency must be below the max frequency."},
        {"--min 900 --max 500", "The min frequency must be below the max frequency."},
        {"--min 100 --max 500 --method low-pass", "--min does not apply to --method low-pass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const testing::CliRun run =
            testing::runCli("effect filter " + in + " " + out() + " " + c.options);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, std::string("tessarune-cli: ") + c.message + "\n");
        EXPECT_TRUE(wroteNothing());
    }
}

TEST_F(CliEdits, ConvertToAStandardFormatWithTheMixOptions) {
    // Two stereo frames, (100, 300) and (-1000, 3000). The means are 200 and 1000, the raw sums
    // 400 and 2000.
    const std::string in = put("in.wav", 2, 16, 22050, samples16({100, 300, -1000, 3000}));
    EXPECT_EQ(testing::runCli("convert " + in + " " + out() + " --format 6").exitCode, 0);
    EXPECT_EQ(written(), canonicalWav(1, 16, 22050, samples16({200, 1000})));
    EXPECT_EQ(testing::runCli("--stereo-to-mono raw convert " + in + " " + out() + " --format 6")
                  .exitCode,
              0);
    EXPECT_EQ(written(), canonicalWav(1, 16, 22050, samples16({400, 2000})));
    // A format number that is not accepted counts as bad usage. The earlier output still exists,
    // so only the exit code can be checked.
    EXPECT_EQ(testing::runCli("convert " + in + " " + out() + " --format 12").exitCode, 2);
}

TEST_F(CliEdits, BadUsageAndRefusedOperationsWriteNothing) {
    const std::string in = put("in.wav", 1, 8, 11025, {1, 2, 3});
    struct Case {
        const char* name;
        std::string arguments;
        int exitCode;
        std::string error;
    };
    // Bad usage ends with 2, and a file that cannot be found with 1. In the first case frames 2
    // and 3 are asked for, but the last of the three is frame 2.
    const Case cases[] = {
        {"a range past the end", "edit delete " + in + " " + out() + " --start 2 --count 2", 2,
         "the selection reaches outside"},
        {"an unknown mix mode", "--mix loud edit delete " + in + " " + out(), 2, "--mix"},
        {"no silence length", "effect insert-silence " + in + " " + out(), 2, "--frames or --ms"},
        {"a missing file", "edit delete '" + directory.file("missing.wav") + "' " + out(), 1,
         "The file missing.wav does not exist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::CliRun run = testing::runCli(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Looks for a part of the message only, because the table gives just the words that tell
        // one error from another.
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_TRUE(wroteNothing());
    }
}

TEST_F(CliEdits, NumbersThatAreNotExactlyInRangeAreBadUsage) {
    // Two frames of 4 bytes each. The frame size matters below, where a frame number that fits its
    // type overflows once it is turned into bytes.
    const std::string in = put("in.wav", 2, 16, 11025, samples16({1, 2, 3, 4}));
    const std::string files = in + " " + out();
    const std::string huge = "9223372036854775807";
    // Times 4 bytes this is 2^64, which wraps to 0 in 64 bits, so an offset computed before the
    // range check would look like the file's start.
    const std::string quarter = "4611686018427387904";  // 2^62
    struct Case {
        const char* name;
        std::string arguments;
        std::string error;
    };
    // Several values sit just past a limit. The wrapping start and count add up to 2^63 + 1, and
    // 536870912 frames of 4 bytes are 2^31 bytes, one more than an int32 holds. A count of
    // 2147483647 is accepted as a number, so with --start 1 the complaint is about the selection
    // and not about the option. A 1 with 400 zeros exceeds the largest double, about 1.8e308.
    const Case cases[] = {
        {"silence of INT64_MAX frames", "effect insert-silence " + files + " --frames " + huge,
         "--frames"},
        {"crop at INT64_MAX", "edit crop " + files + " --start " + huge + " --count " + huge,
         "--start"},
        {"a copy at INT64_MAX",
         "paste insert " + in + " " + files + " --src-start " + huge + " --src-count " + huge,
         "--src-start"},
        {"a start and count whose sum wraps",
         "edit crop " + files + " --start 4611686018427387903 --count 4611686018427387906",
         "--start"},
        {"delete at 2^62", "edit delete " + files + " --start " + quarter + " --count " + quarter,
         "--start"},
        {"invert at 2^62",
         "effect invert " + files + " --start " + quarter + " --count " + quarter, "--start"},
        {"more than 64 bits", "edit delete " + files + " --count 99999999999999999999",
         "--count"},
        {"one past the frames a document can have", "edit delete " + files + " --count 2147483648",
         "--count"},
        {"a sum past int32 is outside, not wrapped",
         "edit crop " + files + " --start 1 --count 2147483647", "the selection reaches outside"},
        {"trailing characters", "edit delete " + files + " --count 2abc", "--count"},
        {"a negative count", "edit delete " + files + " --count -1", "--count"},
        {"a sign", "edit delete " + files + " --start +1", "--start"},
        {"a fraction of a frame", "edit delete " + files + " --count 1.5", "--count"},
        {"an empty number", "edit delete " + files + " --count ''", "--count"},
        {"silence whose bytes pass int32",
         "effect insert-silence " + files + " --frames 536870912", "--frames"},
        {"silence whose milliseconds pass int32",
         "effect insert-silence " + files + " --ms 99999999999", "--ms"},
        {"milliseconds with an exponent", "effect insert-silence " + files + " --ms 5e2", "--ms"},
        {"a format in hexadecimal", "convert " + files + " --format 0x3", "--format"},
        {"an infinite factor", "effect volume " + files + " --factor inf", "--factor"},
        {"a factor that is not a number", "effect volume " + files + " --factor nan", "--factor"},
        {"a factor with trailing text", "effect volume " + files + " --factor 0.5x", "--factor"},
        {"a factor past the doubles", "effect volume " + files + " --factor 1" + std::string(400, '0'),
         "--factor"},
        {"a fade bound with blanks", "effect fade " + files + " --from ' 0' --to 1", "--from"},
        {"a fade bound with an exponent", "effect fade " + files + " --from 0 --to 1e0", "--to"},
        {"an echo delay in hexadecimal", "effect echo " + files + " --delay 0x10 --volume 0.5",
         "--delay"},
        {"an echo volume of infinity", "effect echo " + files + " --delay 10 --volume -inf",
         "--volume"},
        {"a threshold with two points", "effect noise-removal " + files + " --threshold 1.2.3",
         "--threshold"},
        {"a baseline with a unit", "effect baseline " + files + " --value 5dB", "--value"},
        {"a vibrate frequency of nan",
         "effect vibrate " + files + " --source " + in + " --volume 1 --frequency nan",
         "--frequency"},
        {"a rate with a comma", "effect change-frequency " + files + " --rate 22050,5", "--rate"},
        {"a percentage sign", "effect change-frequency " + files + " --percent 50%", "--percent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::CliRun run = testing::runCli(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        // The message has to name the option at fault, so a refusal for some other reason does not
        // pass.
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_TRUE(wroteNothing());
    }
}

TEST_F(CliEdits, AnOutPathTooLongIsRefusedAndTheShorterPathKept) {
    // A path of exactly the longest length that names an existing file, and the same path
    // with more after it: cut to fit, the longer one would name the first.
    const std::string in = put("in.wav", 1, 8, 11025, {1, 2, 3});
    std::string victim = directory.path().string() + "/";
    // Each "./" makes the path two characters longer without leaving the directory, and no single
    // name in it gets long, so only the total length is put to the test.
    while (victim.size() < 4095 - std::string("victim.wav").size()) {
        victim += "./";
    }
    victim.resize(4095 - std::string("victim.wav").size(), '/');
    victim += "victim.wav";
    // The test depends on this exact length: with its terminating null the path takes 4096 bytes,
    // the PATH_MAX of Linux.
    ASSERT_EQ(victim.size(), 4095u);
    const Bytes kept{7, 7, 7};
    testing::writeFileBytes(directory.file("victim.wav"), kept);

    // The five characters of ".more" bring the path to 4100, past the limit.
    const testing::CliRun run = testing::runCli("effect reverse " + in + " '" + victim + ".more'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("The path is too long."), std::string::npos) << run.err;
    EXPECT_EQ(testing::readFileBytes(directory.file("victim.wav")), kept);
}

TEST_F(CliEdits, TargetsThatMustNotBeReplacedAreRefusedAndKept) {
    namespace fs = std::filesystem;
    const std::string in = put("in.wav", 1, 8, 11025, {1, 2, 3});
    const Bytes old{7, 7, 7};
    struct Case {
        const char* name;
        std::string target;                 // what OUT names
        std::function<void()> make;         // what stands there before the run
        std::function<bool()> keptAsItWas;  // after the refused run
    };
    const std::string file = directory.file("target.wav");
    const std::string fifo = directory.file("pipe");
    // Looks at the pipe itself, also in the case of the link, where it shows that what the link
    // points to was not replaced.
    const auto isFifo = [fifo] { return fs::is_fifo(fifo); };
    const auto oldBytes = [file, old] { return testing::readFileBytes(file) == old; };
    // The lambdas run later, in the loop, and those that capture by reference rely on the locals
    // above still being alive then. An ASSERT_EQ inside one returns from that lambda only, so
    // after a failed mkfifo the case still runs on.
    const Case cases[] = {
        {"a write-protected file", file,
         [&] {
             testing::writeFileBytes(file, old);
             fs::permissions(file, fs::perms::owner_read | fs::perms::group_read |
                                       fs::perms::others_read);
         },
         oldBytes},
        {"a FIFO", fifo, [&] { ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0); }, isFifo},
        {"a symbolic link to a FIFO", directory.file("link"),
         [&] {
             ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
             fs::create_symlink(fifo, directory.file("link"));
         },
         isFifo},
        {"a directory", directory.file("folder"),
         [&] { fs::create_directory(directory.file("folder")); },
         [&] { return fs::is_empty(directory.file("folder")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"target.wav", "pipe", "link", "folder"}) {
            // Each case starts with none of the four names present; mkfifo, for one, fails on a
            // name that exists. Removing a missing name is no error, removing the link leaves its
            // target alone, and the folder can be removed because it is empty.
            fs::remove(directory.file(name));
        }
        c.make();
        // Opening a FIFO for writing normally waits until somebody reads from it. Nobody does
        // here, so a tool that simply opened its target would hang instead of returning 1.
        const testing::CliRun run = testing::runCli("effect reverse " + in + " '" + c.target + "'");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("Could not open file."), std::string::npos) << run.err;
        EXPECT_TRUE(c.keptAsItWas());
    }
    // A file of somebody else's that only its owner may write, in a directory we may write.
    if (::geteuid() == 0) {
        // Giving a file to another user takes root's rights, so this part is skipped for everybody
        // else. The last case above has removed target.wav, so the file is created anew.
        testing::writeFileBytes(file, old);
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::others_read);
        ASSERT_EQ(::chown(file.c_str(), 4242, 4242), 0);
        EXPECT_EQ(testing::runCli("effect reverse " + in + " '" + file + "'").exitCode, 1);
        EXPECT_TRUE(oldBytes());
        // Equal bytes alone would not show a file replaced by a new one, but the new one would
        // belong to the user running the test. The word struct is needed because stat is also the
        // name of the function.
        struct stat status {};
        ASSERT_EQ(::stat(file.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, 4242u);
    }
}

TEST_F(CliEdits, ASymbolicLinkIsFollowedEvenWhenItsFileIsMissing) {
    const std::string in = put("in.wav", 1, 8, 11025, {1, 2, 3});
    std::filesystem::create_directory(directory.file("real"));
    // A relative target is resolved from the directory that holds the link, not from the one the
    // tool runs in. The folder exists, but named.wav does not yet.
    std::filesystem::create_symlink("real/named.wav", directory.file("link.wav"));
    ASSERT_EQ(testing::runCli("effect reverse " + in + " '" + directory.file("link.wav") + "'")
                  .exitCode,
              0);
    // Renaming a finished file over the link's own name would turn the link into a plain file, so
    // the test checks both the link and the file it leads to.
    EXPECT_TRUE(std::filesystem::is_symlink(directory.file("link.wav")));
    EXPECT_EQ(testing::readFileBytes(directory.file("real/named.wav")),
              canonicalWav(1, 8, 11025, {3, 2, 1}));
}

TEST_F(CliEdits, ATruncatedFileIsEditedAsTheEditorLoadsIt) {
    // The header promises four frames; two are there.
    Bytes truncated = canonicalWav(1, 8, 11025, {10, 20, 30, 40});
    // Takes off the samples 30 and 40 and leaves the header's sizes as they were.
    truncated.resize(truncated.size() - 2);
    testing::writeFileBytes(directory.file("cut.wav"), truncated);
    const testing::CliRun run =
        testing::runCli("effect reverse '" + directory.file("cut.wav") + "' " + out());
    // A short file gives a warning on the error stream and still counts as success; the frames
    // that are there are reversed and saved with a header that fits them.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("The file is shorter than its header says"), std::string::npos)
        << run.err;
    EXPECT_EQ(written(), canonicalWav(1, 8, 11025, {20, 10}));
}

// The job reads the file while it writes its replacement beside it.
TEST_F(CliEdits, AJobMayWriteOverItsOwnInput) {
    const std::string in = put("same.wav", 1, 16, 22050, samples16({100, -200, 300}));
    // The same quoted path serves as input and output. Opening the output for writing in place
    // would empty the input before it was read.
    const testing::CliRun run = testing::runCli("effect volume " + in + " " + in + " --factor 2");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(testing::readFileBytes(directory.file("same.wav")),
              canonicalWav(1, 16, 22050, samples16({200, -400, 600})));
}

// Thirteen seconds of stereo with a 12-second echo: a history of more than one 1 MiB block
// is carried from block to block.
TEST_F(CliEdits, AnEchoTooLongToStreamRunsOnTheWholeDocument) {
    constexpr std::int32_t rate = 44100;
    constexpr std::int32_t frames = 13 * rate;
    std::vector<std::int16_t> values(2 * frames, 0);
    // Only the first frame is not silent, so the one echo expected stands alone. Different values
    // left and right would reveal swapped channels.
    values[0] = 10000;
    values[1] = -8000;
    const std::string in = put("long.wav", 2, 16, rate, samples16(values));
    // 12 seconds of history are 12 * 44100 * 4 = 2,116,800 bytes, slightly more than two blocks of
    // 1 MiB.
    const testing::CliRun run =
        testing::runCli("effect echo " + in + " " + out() + " --delay 12000 --volume 0.5");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The echo of frame 0 falls on frame 12 * 44100 = 529,200, whose left sample has index
    // 1,058,400: 10000 * 0.5 = 5000, and -8000 * 0.5 = -4000 on the right. The original frame
    // stays at full volume, and the file ends at 13 seconds, long before a second echo could come
    // at 24.
    values[2 * 12 * rate] = 5000;
    values[2 * 12 * rate + 1] = -4000;
    EXPECT_TRUE(written() == canonicalWav(2, 16, rate, samples16(values)));
}

}  // namespace
}  // namespace tessarune
