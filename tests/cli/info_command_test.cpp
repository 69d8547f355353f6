// tessarune-cli run as a user runs it, on files that other programs wrote.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/info_command.h"
#include "cli/terminal_platform.h"
#include "document/sample_block.h"
#include "formats/little_endian.h"
#include "program/document_files.h"
#include "program/program_state.h"
#include "support/cli_run.h"
#include "support/temporary_directory.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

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

TEST(CliInfo, RefusedFilesAreReportedAndFailTheRun) {
    // sox-stereo24.wav, once refused here, now opens through libsndfile (sound_formats_test).
    const testing::CliRun run = testing::runCli("info not-a-wav.txt missing.wav python-mono16.wav");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "not-a-wav.txt: Error Loading File: This file is not a valid WAV file.\n"
              "missing.wav: Error Loading File: Please check for file sharing violations and "
              "other access issues.\n");
    // The good file after the bad ones is still described.
    EXPECT_NE(run.out.find(R"("path":"python-mono16.wav")"), std::string::npos);
}

TEST(CliInfo, AFileOfMoreThan2GbIsRefused) {
    testing::TemporaryDirectory directory;
    const std::string path = directory.file("three.wav");
    testing::Bytes header = testing::canonicalWav(2, 16, 44100, {});
    constexpr std::uint32_t dataBytes = 3'000'000'000;
    storeU32(&header[4], dataBytes + 36);
    storeU32(&header[40], dataBytes);
    testing::writeFileBytes(path, header);
    std::filesystem::resize_file(path, 44 + std::uintmax_t{dataBytes});
    const testing::CliRun run = testing::runCli("info '" + path + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, path + ": Error Loading File: This file holds more than 2 GB of samples, "
                              "more than the editor can open.\n");
}

TEST(CliInfo, ManyFilesAreNotLimitedByTheOpenDocuments) {
    std::string arguments = "info";
    for (int i = 0; i < 60; ++i) {
        arguments += " python-mono16.wav sox-22050.wav";
    }
    const testing::CliRun run = testing::runCli(arguments);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 120);
}

TEST(CliInfo, PathsPrintAsValidJson) {
    testing::TemporaryDirectory directory;
    const std::string path = directory.file("quote\"back\\slash\xff.wav");
    testing::writeFileBytes(path, testing::canonicalWav(1, 8, 11025, {128, 129}));
    const testing::CliRun run = testing::runCli("info '" + path + "'");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("quote\\\"back\\\\slash\\ufffd.wav\""), std::string::npos) << run.out;
}

TEST(CliInfo, MarkersAreListedWithTheirLabels) {
    testing::TemporaryDirectory directory;
    const std::string path = directory.file("marked.wav");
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

// In process, since only a lowered allocation limit makes a small file too large to hold.
TEST(CliInfo, AFileHeldOnlyInPartSaysSo) {
    testing::TemporaryDirectory directory;
    const std::string path = directory.file("long.wav");
    testing::writeFileBytes(
        path, testing::canonicalWav(1, 16, 44100, testing::Bytes(sampleWindowBytes + 2, 0)));
    TerminalMessageBoxes& messages = installTerminalPlatform();
    resetProgramState();
    setSampleAllocationLimit(sampleWindowBytes);
    std::ostringstream out;
    ::testing::internal::CaptureStderr();
    const int exitCode = runInfo({path}, out, messages);
    const std::string err = ::testing::internal::GetCapturedStderr();
    setSampleAllocationLimit(-1);

    EXPECT_EQ(exitCode, 0);
    EXPECT_NE(out.str().find(R"("dataBytes":4194306,)"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(R"("attributesPresent":false,"markers":[],"partial":true})"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(err, path +
                       ": Memory Error: Only the beginning of this file fitted in memory; the rest "
                       "is not shown and cannot be edited.\n");
}

TEST(CliInfo, HelpVersionAndUsageErrors) {
    const testing::CliRun help = testing::runCli("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("info"), std::string::npos);
    const testing::CliRun version = testing::runCli("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("tessarune-cli ", 0), 0u);
    EXPECT_NE(testing::runCli("").exitCode, 0);
    EXPECT_NE(testing::runCli("info").exitCode, 0);
}

}  // namespace
}  // namespace tessarune
