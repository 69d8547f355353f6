// tessarune-cli run as a user runs it, on files that other programs wrote.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/info_command.h"
#include "cli/terminal_platform.h"
#include "document/sample_block.h"
#include "formats/little_endian.h"
#include "program/document_files.h"
#include "program/program_state.h"
#include "support/cli_run.h"
#include "support/sound_files.h"
#include "support/temporary_directory.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

// The expected text is compared whole, so the lines must come in argument order, name each path as
// it was given, and share stdout with nothing else. The numbers can be checked against each other:
// sox-stereo16.wav has 441 frames of 2 channels of 2 bytes, hence 1764 data bytes. topFrequency is
// the sample rate divided by the shortest period in frames and cut to an integer, so 1002 is 44100
// / 44 and 459 is 11025 / 24.
TEST(CliInfo, DescribesFilesFromOtherProgramsOneLineEach) {
    const testing::CliRun run = testing::runCli("info sox-stereo16.wav sox-mono8-comment.wav python-mono16.wav "
                           "python-stereo8.wav");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              R"({"path":"sox-stereo16.wav","sampleRate":44100,"bitsPerSample":16,"channels":2,)"
              R"("frames":441,"dataBytes":1764,"formatIndex":11,"peakLevel":16382,)"
              R"("topFrequency":1002,"attributesPresent":false,"markers":[]})"
              "\n"
              R"({"path":"sox-mono8-comment.wav","sampleRate":11025,"bitsPerSample":8,)"
              R"("channels":1,"frames":220,"dataBytes":220,"formatIndex":0,"peakLevel":93,)"
              R"("topFrequency":459,"attributesPresent":false,"markers":[]})"
              "\n"
              R"({"path":"python-mono16.wav","sampleRate":44100,"bitsPerSample":16,"channels":1,)"
              R"("frames":300,"dataBytes":600,"formatIndex":10,"peakLevel":100,)"
              R"("topFrequency":22050,"attributesPresent":false,"markers":[]})"
              "\n"
              R"({"path":"python-stereo8.wav","sampleRate":22050,"bitsPerSample":8,"channels":2,)"
              R"("frames":201,"dataBytes":402,"formatIndex":5,"peakLevel":20,)"
              R"("topFrequency":2205,"attributesPresent":false,"markers":[]})"
              "\n");
}

// The bad files stand first and the good one last, so the run has to carry on past both failures
// and still end with exit code 1. Each failure is one line on stderr that starts with the path.
TEST(CliInfo, RefusedFilesAreReportedAndFailTheRun) {
    // sox-stereo24.wav, once refused here, now opens through libsndfile (sound_formats_test).
    const testing::CliRun run = testing::runCli("info not-a-wav.txt missing.wav python-mono16.wav");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "not-a-wav.txt: Error Loading File: This file is not a valid WAV file.\n"
              "missing.wav: Error Loading File: The file missing.wav does not exist.\n");
    // The good file after the bad ones is still described.
    EXPECT_NE(run.out.find(R"("path":"python-mono16.wav")"), std::string::npos);
}

TEST(CliInfo, AFileOfMoreThan2GbIsRefused) {
    testing::TemporaryDirectory directory;
    const std::string path = directory.file("three.wav");
    testing::Bytes header = testing::canonicalWav(2, 16, 44100, {});
    // Above 2^31 - 1 but still below 2^32, so the unsigned 32-bit size fields of the header can
    // hold the value and the refusal cannot come from a size that wrapped round.
    constexpr std::uint32_t dataBytes = 3'000'000'000;
    // Offset 4 is the RIFF size, which counts all that follows its own 8 bytes: the other 36 bytes
    // of the 44-byte header plus the samples. Offset 40 is the size of the data chunk. Both must
    // agree with the length given to the file below.
    storeU32(&header[4], dataBytes + 36);
    storeU32(&header[40], dataBytes);
    testing::writeFileBytes(path, header);
    // Growing the file to its full stated length keeps it from counting as truncated, which would
    // bring a different message. The added bytes read as zeros, and no 3 GB buffer is needed to
    // make them.
    std::filesystem::resize_file(path, 44 + std::uintmax_t{dataBytes});
    const testing::CliRun run = testing::runCli("info '" + path + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, path + ": Error Loading File: This file holds more than 2 GB of samples, "
                              "more than the editor can open.\n");
}

TEST(CliInfo, ManyFilesAreNotLimitedByTheOpenDocuments) {
    std::string arguments = "info";
    for (int i = 0; i < 60; ++i) {
        // The leading space separates the two names from what is already in the command line.
        // Sixty rounds of two files give the 120 output lines counted below.
        arguments += " python-mono16.wav sox-22050.wav";
    }
    const testing::CliRun run = testing::runCli(arguments);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 120);
}

TEST(CliInfo, PathsPrintAsValidJson) {
    testing::TemporaryDirectory directory;
    // The hex escape ends at the dot, which is no hex digit, so the name holds the single byte
    // 0xff. That byte occurs nowhere in valid UTF-8 and cannot be copied into JSON as it is.
    const std::string path = directory.file("quote\"back\\slash\xff.wav");
    testing::writeFileBytes(path, testing::canonicalWav(1, 8, 11025, {128, 129}));
    // The single quotes keep the shell from interpreting the double quote and the backslash in the
    // name.
    const testing::CliRun run = testing::runCli("info '" + path + "'");
    EXPECT_EQ(run.exitCode, 0);
    // The quote and the backslash come out escaped, and the 0xff byte becomes the escape of the
    // replacement character U+FFFD. Only the end of the path is compared, because the directory
    // before it differs from run to run.
    EXPECT_NE(run.out.find("quote\\\"back\\\\slash\\ufffd.wav\""), std::string::npos) << run.out;
}

TEST(CliInfo, MarkersAreListedWithTheirLabels) {
    testing::TemporaryDirectory directory;
    const std::string path = directory.file("marked.wav");
    // Labels belong to cue points by id, not by position: ids 1 and 3 have one and id 2 has none,
    // so the second marker must print an empty label rather than take the third one's. The label
    // list stands after the samples, so a reader that stops at the data chunk would miss it. The
    // third marker is at frame 4, just past the last of the four frames, and is still listed.
    testing::writeFileBytes(
        path, testing::WavBytes()
                  .chunk("fmt ", testing::formatBody({1, 1, 11025, 8, {}, 0}))
                  .chunk("cue ", testing::cueChunkBody({{1, 0}, {2, 3}, {3, 4}}))
                  .chunk("data", testing::Bytes(4, 0x80))
                  .chunk("LIST", testing::labelListBody(
                                     {{"labl", 1, "Intro"}, {"labl", 3, "say \"end\"\xff"}}))
                  .finish());
    const testing::CliRun run = testing::runCli("info '" + path + "'");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find(R"("markers":[{"frame":0,"label":"Intro"},{"frame":3,"label":""},)"
                           R"({"frame":4,"label":"say \"end\"\ufffd"}]})"),
              std::string::npos)
        << run.out;
}

// Levels in dB of full scale, the offset as a fraction of it; what silence lacks is null.
TEST(CliInfo, StatsAddEachChannelsLevelsInTheSamePass) {
    const AttributeBlock stored = testing::storedAttributes();
    // Interleaved frames with 16384 on the left and 0 on the right. 16384 / 32768 is 0.5, which is
    // -6.0206 dB; for a constant the RMS level equals the peak and the offset is 0.5 too.
    std::vector<std::int16_t> halfLeft;
    for (int i = 0; i < 100; ++i) {
        halfLeft.insert(halfLeft.end(), {16384, 0});
    }
    struct Case {
        const char* name;
        testing::Bytes file;
        std::string attributes;  // from "peakLevel" to "markers"
        std::string stats;       // from "channels" on
    };
    // In the 8-bit case 128 is the zero level, so the frames (128, 255) and (0, 128) give 0, -128
    // on the left and 127, 0 on the right. The left peak is full scale, 0 dB, its RMS is the root
    // of one half, -3.0103 dB, and its mean is -0.5; the single full-scale sample does not count
    // as clipped. On the right, 127 / 128 gives -0.068 dB and a mean of 0.4960938. peakLevel stays
    // at the stored 99 although the measured peak is 128.
    const Case cases[] = {
        {"a constant on the left, silence on the right",
         testing::canonicalWav(2, 16, 44100, testing::samples16(halfLeft)),
         R"("peakLevel":16384,"topFrequency":0,"attributesPresent":false)",
         R"("channels":[{"peak":16384,"peakDbfs":-6.0206,"rmsDbfs":-6.0206,"dcOffset":0.5,)"
         R"("clipped":0},{"peak":0,"peakDbfs":null,"rmsDbfs":null,"dcOffset":0,"clipped":0}]}})"},
        {"8 bits, the stored attribute block kept",
         testing::canonicalWav(2, 8, 22050, testing::Bytes{128, 255, 0, 128}, &stored),
         R"("peakLevel":99,"topFrequency":4321,"attributesPresent":true)",
         R"("channels":[{"peak":128,"peakDbfs":0,"rmsDbfs":-3.0103,"dcOffset":-0.5,"clipped":0},)"
         R"({"peak":127,"peakDbfs":-0.06812497,"rmsDbfs":-3.078425,"dcOffset":0.4960938,)"
         R"("clipped":0}]}})"},
        {"no samples", testing::canonicalWav(1, 16, 44100, {}),
         R"("peakLevel":0,"topFrequency":0,"attributesPresent":false)",
         R"("truePeakDbtp":null,"channels":[{"peak":0,"peakDbfs":null,"rmsDbfs":null,)"
         R"("dcOffset":0,"clipped":0}]}})"},
    };
    testing::TemporaryDirectory directory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = directory.file("measured.wav");
        testing::writeFileBytes(path, c.file);
        const testing::CliRun run = testing::runCli("info --stats '" + path + "'");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        // Loudness is null in every case because the files are far shorter than the 400 ms block
        // that loudness is measured over: 100 frames at 44100 Hz last about 2.3 ms. The match
        // stops before the true peak's value, which only the case without samples pins down, as
        // null.
        EXPECT_NE(run.out.find(c.attributes + R"(,"markers":[],"stats":{"loudnessLufs":null,)"
                                              R"("loudnessRangeLu":null,"truePeakDbtp":)"),
                  std::string::npos)
            << run.out;
        // The newline ties the match to the end of the line, so nothing may follow the channel
        // list but the closing braces.
        EXPECT_NE(run.out.find(c.stats + "\n"), std::string::npos) << run.out;
    }
}

TEST(CliInfo, StatsReadTheLoudnessOfTheReferenceSine) {
    // 1 kHz at -23 dBFS in both channels, five seconds at 48 kHz: -23.0 LUFS.
    std::vector<std::int16_t> values;
    for (int i = 0; i < 5 * 48000; ++i) {
        // The amplitude is 32768 * 10^(-23/20), about 2320, so the rounded value fits 16 bits with
        // ample room. One cycle takes 48 frames.
        const auto value = static_cast<std::int16_t>(
            std::lround(32768 * std::pow(10.0, -23.0 / 20) * std::sin(2 * M_PI * 1000 * i / 48000)));
        values.insert(values.end(), {value, value});
    }
    testing::TemporaryDirectory directory;
    const std::string path = directory.file("reference.wav");
    testing::writeFileBytes(path, testing::canonicalWav(2, 16, 48000, testing::samples16(values)));
    const testing::CliRun run = testing::runCli("info --stats '" + path + "'");
    EXPECT_EQ(run.exitCode, 0);
    // Reads the number after a field's name; std::stod stops at the comma or brace behind it. A
    // field that is absent gives NAN, which fails EXPECT_NEAR instead of passing as some default.
    const auto number = [&](const std::string& name) {
        const std::string field = "\"" + name + "\":";
        const std::size_t at = run.out.find(field);
        return at == std::string::npos ? NAN : std::stod(run.out.substr(at + field.size()));
    };
    // Each channel's mean square lies 3 dB below its peak level, and the sum over two equal
    // channels adds those 3 dB back, so the loudness is the sine's -23. The level never changes,
    // so the range is 0.
    EXPECT_NEAR(number("loudnessLufs"), -23.0, 0.1) << run.out;
    EXPECT_NEAR(number("loudnessRangeLu"), 0.0, 0.1) << run.out;
    EXPECT_NEAR(number("truePeakDbtp"), -23.0, 0.1) << run.out;
}

// What one run of runInfoHere gave, with the same three parts that a run of the program itself is
// checked by.
struct InfoRun {
    int exitCode;
    std::string out;
    std::string err;
};

// In process, so that a lowered allocation limit applies.
InfoRun runInfoHere(const std::vector<std::string>& paths, std::int64_t allocationLimit = -1) {
    // The platform and the program state are set up anew for each run, before the limit is set, so
    // that one test's documents or messages do not reach the next.
    TerminalMessageBoxes& messages = installTerminalPlatform();
    resetProgramState();
    setSampleAllocationLimit(allocationLimit);
    std::ostringstream out;
    ::testing::internal::CaptureStderr();
    // With false the lines carry no "stats" object, which is why the tests below can compare whole
    // lines.
    const int exitCode = runInfo(paths, false, out, messages);
    // The limit is shared by the whole process; left lowered, it would apply to later tests as
    // well.
    setSampleAllocationLimit(-1);
    // Fetching the text also ends the capture begun above. The two calls must stay paired, since
    // googletest allows one capture of stderr at a time.
    return {exitCode, out.str(), ::testing::internal::GetCapturedStderr()};
}

// The file where it lies, read in pieces, gives what opening it gave.
TEST(CliInfo, AWavFileIsDescribedFromWhereItLies) {
    const AttributeBlock stored = testing::storedAttributes();
    // Eight samples with markers at frames 1, 4 and 6. The data chunk has to be the last one, so
    // that cutting the end of the file removes samples and nothing else.
    testing::Bytes truncated =
        testing::WavBytes()
            .chunk("fmt ", testing::formatBody({1, 1, 11025, 8, {}, 0}))
            .chunk("cue ", testing::cueChunkBody({{1, 1}, {2, 4}, {3, 6}}))
            .chunk("data", testing::encodeSamples(false, {0, 50, -20, 30, 0, 10, 20, 30}))
            .finish();
    // Takes away the last four samples while the header still promises eight. Frames 0, 50, -20
    // and 30 remain: the peak is 50, and the sign returns after three frames, so topFrequency is
    // 11025 / 3 = 3675. The marker at 4, the new end, stays and the one at 6 goes.
    truncated.resize(truncated.size() - 4);
    struct Case {
        const char* name;
        testing::Bytes file;
        std::string expected;  // after the path
        std::string warning;   // after "PATH: "
    };
    const Case cases[] = {
        {"no attribute block: the estimate",
         testing::canonicalWav(1, 16, 44100, testing::samples16({100, -100, 100, -100})),
         R"("sampleRate":44100,"bitsPerSample":16,"channels":1,"frames":4,"dataBytes":8,)"
         R"("formatIndex":10,"peakLevel":100,"topFrequency":22050,"attributesPresent":false,)"
         R"("markers":[]})",
         ""},
        {"the file's attribute block, not the estimate",
         testing::canonicalWav(2, 8, 22050, testing::Bytes{128, 255, 0, 128}, &stored),
         R"("sampleRate":22050,"bitsPerSample":8,"channels":2,"frames":2,"dataBytes":4,)"
         R"("formatIndex":5,"peakLevel":99,"topFrequency":4321,"attributesPresent":true,)"
         R"("markers":[]})",
         ""},
        {"truncated: what exists, the marker past it dropped", truncated,
         R"("sampleRate":11025,"bitsPerSample":8,"channels":1,"frames":4,"dataBytes":4,)"
         R"("formatIndex":0,"peakLevel":50,"topFrequency":3675,"attributesPresent":false,)"
         R"("markers":[{"frame":1,"label":""},{"frame":4,"label":""}]})",
         "Error Loading File: The file is shorter than its header says; only the part that "
         "exists was loaded.\n"},
        {"no samples", testing::canonicalWav(1, 16, 44100, {}),
         R"("sampleRate":44100,"bitsPerSample":16,"channels":1,"frames":0,"dataBytes":0,)"
         R"("formatIndex":10,"peakLevel":0,"topFrequency":0,"attributesPresent":false,)"
         R"("markers":[]})",
         ""},
    };
    testing::TemporaryDirectory directory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = directory.file("file.wav");
        testing::writeFileBytes(path, c.file);
        const std::string line = R"({"path":")" + path + R"(",)" + c.expected + "\n";
        // An empty warning requires stderr to be empty; a truncated file warns but still ends with
        // exit code 0.
        const std::string warning = c.warning.empty() ? "" : path + ": " + c.warning;
        const InfoRun run = runInfoHere({path});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, line);
        EXPECT_EQ(run.err, warning);
    }
}

// Mono frames of +100 but for one period of five frames whose second change of sign is the
// first frame of the second 1 MiB piece read: only a scan that carries the frame before
// across has it. The loudest frame is the last, which only a read of the right bytes to the
// end finds.
TEST(CliInfo, APeriodAcrossTheReadPiecesCounts) {
    // 2^19 mono frames of two bytes fill exactly 1 MiB, so this index is the first frame of the
    // second piece. The 75,000 frames after it leave that piece only partly filled.
    constexpr std::size_t cutFrame = std::size_t{1} << 19;
    std::vector<std::int16_t> values(cutFrame + 75'000, 100);
    const auto at = [&values](std::size_t frame) {
        return values.begin() + static_cast<std::ptrdiff_t>(frame);
    };
    // The end of a fill is exclusive: frames cutFrame - 9 to cutFrame - 6 are negative here, and
    // the last two before the cut below. The signal therefore turns positive at cutFrame - 5 and
    // again at cutFrame, five frames apart, and 44100 / 5 is the 8820 expected. The two turns to
    // negative are seven frames apart and would give only 6300.
    std::fill(at(cutFrame - 9), at(cutFrame - 5), -100);
    std::fill(at(cutFrame - 2), at(cutFrame), -100);
    values.back() = 30000;
    testing::TemporaryDirectory directory;
    const std::string path = directory.file("long.wav");
    testing::writeFileBytes(path, testing::canonicalWav(1, 16, 44100, testing::samples16(values)));
    const InfoRun run = runInfoHere({path});
    EXPECT_NE(run.out.find(R"("peakLevel":30000,"topFrequency":8820,)"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.err, "");
}

// A WAV file is never held, so no allocation limit makes it partial; a decoded file is
// still held, and says so when only its beginning fitted.
TEST(CliInfo, OnlyADecodedFileHeldInPartSaysSo) {
    testing::TemporaryDirectory directory;
    const std::string wav = directory.file("long.wav");
    // One 16-bit frame more than the window holds, so this file would also exceed the limit if its
    // samples were held in memory.
    testing::writeFileBytes(
        wav, testing::canonicalWav(1, 16, 44100, testing::Bytes(sampleWindowBytes + 2, 0)));
    const std::string decoded = directory.file("long24.wav");
    // Decoded to 16 bits: two bytes a frame more than the window holds.
    std::vector<int> values(sampleWindowBytes / 2 + 1, 0);
    // The only sample that is not zero lies near the start, in the part that is kept. Going from
    // 24 to 16 bits divides it by 256: 2^20 becomes the peak level 4096.
    values[1] = 1 << 20;
    testing::writeIntegerSound(decoded, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 44100, 24, values);
    // The limit is exactly one window. The decoded samples need two bytes more, so 2097152 of the
    // 2097153 frames remain, while the WAV file reports all of its frames under the same limit.
    const InfoRun run = runInfoHere({wav, decoded}, sampleWindowBytes);

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out,
              R"({"path":")" + wav +
                  R"(","sampleRate":44100,"bitsPerSample":16,"channels":1,"frames":2097153,)"
                  R"("dataBytes":4194306,"formatIndex":10,"peakLevel":0,"topFrequency":0,)"
                  R"("attributesPresent":false,"markers":[]})"
                  "\n"
                  R"({"path":")" +
                  decoded +
                  R"(","sampleRate":44100,"bitsPerSample":16,"channels":1,"frames":2097152,)"
                  R"("dataBytes":4194304,"formatIndex":10,"peakLevel":4096,"topFrequency":0,)"
                  R"("attributesPresent":false,"markers":[],"source":"WAV 24-bit","partial":true})"
                  "\n");
    // A file held in part is a warning, not a failure, so the exit code above is 0; the WAV file
    // adds nothing to stderr.
    EXPECT_EQ(run.err, decoded + ": Memory Error: Only the beginning of this file fitted in "
                                 "memory; the rest is not shown and cannot be edited.\n");
}

// A FIFO has no size to check the chunks against: refused as on opening, without waiting
// for more than the writer gives.
TEST(CliInfo, AFifoIsRefusedAsOnOpening) {
    testing::TemporaryDirectory directory;
    const std::string path = directory.file("pipe.wav");
    // This must stop the test before the thread exists: a return with a thread not yet joined
    // would end the process.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const testing::Bytes file = testing::canonicalWav(1, 8, 11025, {128, 129});
    std::thread writer([&path, &file] {
        // Opening a FIFO for writing blocks until someone opens it for reading, so this needs its
        // own thread while runInfoHere reads on the main one.
        const int fd = ::open(path.c_str(), O_WRONLY);
        if (fd >= 0) {
            // The reader may close first; the writer then simply stops.
            (void)::write(fd, file.data(), file.size());
            ::close(fd);
        }
    });
    // Writing to a pipe whose reader has closed raises SIGPIPE, which by default kills the whole
    // test process; when ignored, the write just returns an error. Setting this after the thread
    // has started is early enough, because the writer waits in open until the run below opens the
    // pipe.
    const auto oldPipeHandler = std::signal(SIGPIPE, SIG_IGN);
    const InfoRun run = runInfoHere({path});
    // Joined before the old handler returns, so that no write can still raise the signal. The
    // thread also refers to path and file, which must outlive it.
    writer.join();
    std::signal(SIGPIPE, oldPipeHandler);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, path + ": Error Loading File: Please check for file sharing violations "
                              "and other access issues.\n");
}

TEST(CliInfo, HelpVersionAndUsageErrors) {
    const testing::CliRun help = testing::runCli("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("info"), std::string::npos);
    const testing::CliRun version = testing::runCli("--version");
    EXPECT_EQ(version.exitCode, 0);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the version number open.
    EXPECT_EQ(version.out.rfind("tessarune-cli ", 0), 0u);
    // Neither a call without a command nor info without a file may count as success; the exact
    // code is left open.
    EXPECT_NE(testing::runCli("").exitCode, 0);
    EXPECT_NE(testing::runCli("info").exitCode, 0);
}

}  // namespace
}  // namespace tessarune
