// tessarune-cli srf on real files: packed, listed and extracted back byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/cli_run.h"
#include "support/temporary_directory.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using testing::readFileBytes;

// Paths given to the command are quoted by at(); expected messages take directory.file() directly,
// because the program prints paths without quotes.
class CliSrf : public ::testing::Test {
protected:
    std::string at(const std::string& name) const { return "'" + directory.file(name) + "'"; }
    testing::TemporaryDirectory directory;
};

TEST_F(CliSrf, PackListAndExtractGiveTheFilesBack) {
    // The two bare names are those of the fixture files that the extracted copies are compared
    // with at the end.
    const testing::CliRun pack = testing::runCli("srf pack " + at("p.srf") +
                                                 " --heights sox-stereo16.wav python-mono16.wav");
    EXPECT_EQ(pack.exitCode, 0);
    EXPECT_EQ(pack.err, "");

    const testing::CliRun list = testing::runCli("srf list " + at("p.srf"));
    EXPECT_EQ(list.exitCode, 0);
    // 441 frames make two packets; 300 frames two as well.
    EXPECT_EQ(list.out,
              R"({"name":"sox-stereo16.wav","offset":0,"size":1808,"heightBytes":8})"
              "\n"
              R"({"name":"python-mono16.wav","offset":1816,"size":644,"heightBytes":8})"
              "\n");

    // By default beside the container.
    const testing::CliRun extract = testing::runCli("srf extract " + at("p.srf"));
    EXPECT_EQ(extract.exitCode, 0);
    EXPECT_EQ(extract.err, "");
    const std::filesystem::path fixtures = std::filesystem::path(TESSARUNE_CLI_FIXTURES);
    for (const char* name : {"sox-stereo16.wav", "python-mono16.wav"}) {
        EXPECT_EQ(readFileBytes(directory.file(name)), readFileBytes((fixtures / name).string()))
            << name;
    }
}

// A missing input does not stop the packing: the container is written with the files that could be
// read, yet the run exits with 1 so that a script notices.
TEST_F(CliSrf, ProblemsGoToStderrAndFailTheRun) {
    const testing::CliRun pack =
        testing::runCli("srf pack " + at("p.srf") + " missing.wav python-mono16.wav");
    EXPECT_EQ(pack.exitCode, 1);
    EXPECT_EQ(pack.err, directory.file("p.srf") +
                            ": Batch Assemble: Some files could not be read and were left out.\n");
    // A 16-byte header, one 32-byte entry and the 644 bytes of the mono file; the missing file
    // leaves no entry behind, and without --heights no height bytes follow.
    EXPECT_EQ(std::filesystem::file_size(directory.file("p.srf")), 16 + 32 + 644u);

    const testing::CliRun list = testing::runCli("srf list not-a-wav.txt");
    EXPECT_EQ(list.exitCode, 1);
    EXPECT_EQ(list.err, "not-a-wav.txt: Error Loading File: This is not a valid SRF file.\n");
    EXPECT_EQ(list.out, "");

    // A name that cannot be a file in the folder is skipped and reported.
    testing::Bytes srf(16 + 32 + 2, 0);
    srf[12] = 1;
    srf[16 + 4] = 2;
    srf[16 + 12] = '.';
    srf[16 + 13] = '.';
    testing::writeFileBytes(directory.file("dots.srf"), srf);
    // The target folder exists before the run, so the failure reported is that of the name.
    std::filesystem::create_directories(directory.path() / "out");
    const testing::CliRun extract =
        testing::runCli("srf extract " + at("dots.srf") + " --dir " + at("out"));
    EXPECT_EQ(extract.exitCode, 1);
    EXPECT_EQ(extract.err,
              directory.file("dots.srf") + ": Batch Extract: Some files could not be extracted.\n");
}

TEST_F(CliSrf, TwoFilesOfOneNameExtractTheFirstAndFailTheRun) {
    for (const char* folder : {"one", "two", "out"}) {
        std::filesystem::create_directories(directory.path() / folder);
    }
    // The two files have one size and differ in their sample bytes alone, 0x10 against 0x20, so
    // the comparison at the end tells which of them was extracted.
    const testing::Bytes first = testing::canonicalWav(1, 8, 8000, testing::Bytes(10, 0x10));
    testing::writeFileBytes(directory.file("one/x.wav"), first);
    testing::writeFileBytes(directory.file("two/x.wav"),
                            testing::canonicalWav(1, 8, 8000, testing::Bytes(10, 0x20)));
    // Packing accepts two files of one base name; the clash shows when both are to become
    // out/x.wav. The extraction needs this container, hence the ASSERT.
    ASSERT_EQ(
        testing::runCli("srf pack " + at("p.srf") + " " + at("one/x.wav") + " " + at("two/x.wav"))
            .exitCode,
        0);

    const testing::CliRun extract =
        testing::runCli("srf extract " + at("p.srf") + " --dir " + at("out"));
    EXPECT_EQ(extract.exitCode, 1);
    EXPECT_EQ(extract.err,
              directory.file("p.srf") + ": Batch Extract: Some files could not be extracted.\n");
    // The second file does not overwrite the first; it is reported as not extracted.
    EXPECT_EQ(readFileBytes(directory.file("out/x.wav")), first);
}

}  // namespace
}  // namespace tessarune
