// tessarune-cli srf on real files: packed, listed and extracted back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "formats/little_endian.h"
#include "support/cli_run.h"
#include "support/temporary_directory.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using testing::readFileBytes;

// Packs WAV files into an SRF container, lists and extracts it, and checks output, exit codes and
// extracted bytes. The layout the tests rely on is a 16-byte header, one 32-byte entry per file,
// then the data area. Within an entry the offset is at byte 0, the size at 4, the height table's
// size at 8 and a 20-byte name at 12; offsets count from the start of the data area. Later tests
// start from a container packed by the tool and overwrite fields of its second entry, so their
// positions depend on this layout.
class CliSrf : public ::testing::Test {
protected:
    // Quotes the path for the command string; expected messages use directory.file directly, since
    // the tool prints paths bare.
    std::string at(const std::string& name) const { return "'" + directory.file(name) + "'"; }
    testing::TemporaryDirectory directory;
};

TEST_F(CliSrf, PackListAndExtractGiveTheFilesBack) {
    const testing::CliRun pack = testing::runCli("srf pack " + at("p.srf") +
                                                 " --heights sox-stereo16.wav python-mono16.wav");
    EXPECT_EQ(pack.exitCode, 0);
    EXPECT_EQ(pack.err, "");

    // The height table follows its file's data, so the second offset is 1808 + 8 = 1816. The sizes
    // are whole WAV files: 44 header bytes plus 441 frames of 4 bytes is 1808, and 44 plus 300
    // frames of 2 bytes is 644.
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
    // Extraction must drop the 8 height bytes stored with each file, or these comparisons would
    // fail.
    for (const char* name : {"sox-stereo16.wav", "python-mono16.wav"}) {
        EXPECT_EQ(readFileBytes(directory.file(name)), readFileBytes((fixtures / name).string()))
            << name;
    }
}

TEST_F(CliSrf, ProblemsGoToStderrAndFailTheRun) {
    const testing::CliRun pack =
        testing::runCli("srf pack " + at("p.srf") + " missing.wav python-mono16.wav");
    EXPECT_EQ(pack.exitCode, 1);
    EXPECT_EQ(pack.err, directory.file("p.srf") +
                            ": Batch Assemble: Some files could not be read and were left out.\n");
    // One entry, not two: the unreadable file takes no slot in the table, and the readable one is
    // still packed although the run fails.
    EXPECT_EQ(std::filesystem::file_size(directory.file("p.srf")), 16 + 32 + 644u);

    const testing::CliRun list = testing::runCli("srf list not-a-wav.txt");
    EXPECT_EQ(list.exitCode, 1);
    EXPECT_EQ(list.err, "not-a-wav.txt: Error Loading File: This is not a valid SRF file.\n");
    EXPECT_EQ(list.out, "");

    // A name that cannot be a file in the folder is skipped and reported.
    testing::Bytes srf(16 + 32 + 2, 0);
    // The entry is sound except for its name. Its size of 2 matches the two bytes after the table,
    // its offset and height size stay 0 from the fill, and the name is "..", ended by the zero
    // that follows. The failure below can therefore come from the name alone.
    srf[12] = 1;
    srf[16 + 4] = 2;
    srf[16 + 12] = '.';
    srf[16 + 13] = '.';
    testing::writeFileBytes(directory.file("dots.srf"), srf);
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
    // The two files differ in their fill, 0x10 against 0x20, so the final comparison tells which
    // of them was extracted.
    const testing::Bytes first = testing::canonicalWav(1, 8, 8000, testing::Bytes(10, 0x10));
    testing::writeFileBytes(directory.file("one/x.wav"), first);
    testing::writeFileBytes(directory.file("two/x.wav"),
                            testing::canonicalWav(1, 8, 8000, testing::Bytes(10, 0x20)));
    // Packing accepts the duplicate; the clash surfaces at extraction, where both entries lead to
    // out/x.wav.
    ASSERT_EQ(
        testing::runCli("srf pack " + at("p.srf") + " " + at("one/x.wav") + " " + at("two/x.wav"))
            .exitCode,
        0);

    const testing::CliRun extract =
        testing::runCli("srf extract " + at("p.srf") + " --dir " + at("out"));
    EXPECT_EQ(extract.exitCode, 1);
    EXPECT_EQ(extract.err,
              directory.file("p.srf") + ": Batch Extract: Some files could not be extracted.\n");
    EXPECT_EQ(readFileBytes(directory.file("out/x.wav")), first);
}

// Two fixtures without heights: sox-stereo16.wav (1808 bytes) at 0, python-mono16.wav (644)
// at 1808, the data area at 80.
class CliSrfPacked : public CliSrf {
protected:
    // A failed assertion here keeps the test body from running, so the tests can count on a
    // container of exactly this layout. The 80 is 16 + 2 * 32.
    void SetUp() override {
        ASSERT_EQ(testing::runCli("srf pack " + at("p.srf") + " sox-stereo16.wav python-mono16.wav")
                      .exitCode,
                  0);
        packed = readFileBytes(directory.file("p.srf"));
        ASSERT_EQ(packed.size(), 80 + 1808 + 644u);
    }
    // Byte 48, past the header and the first entry.
    static constexpr std::size_t secondEntry = 16 + 32;
    testing::Bytes packed;
};

TEST_F(CliSrfPacked, AnEntryPastTheEndIsLeftOutOfTheListingAndFailsItAsExtractionDoes) {
    // The position counts from the start of the container, and the value is stored there as four
    // little-endian bytes.
    struct Case {
        const char* what;
        std::size_t at;
        std::int32_t value;
    };
    // The data area is 1808 + 644 = 2452 bytes long. A size of 645 or an offset of 1809 makes the
    // second file end at 2453, one byte too far; a height table of 4 bytes would begin exactly at
    // the end.
    const Case cases[] = {
        {"a size one byte past the end", secondEntry + 4, 645},
        {"an offset one byte past", secondEntry, 1809},
        {"a negative size", secondEntry + 4, -1},
        {"a height table past the end", secondEntry + 8, 4},
    };
    const std::string fixtures = TESSARUNE_CLI_FIXTURES;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy per case, so one damaged field is tested at a time.
        testing::Bytes container = packed;
        storeI32(&container.at(c.at), c.value);
        testing::writeFileBytes(directory.file("bad.srf"), container);

        const testing::CliRun list = testing::runCli("srf list " + at("bad.srf"));
        EXPECT_EQ(list.out,
                  R"({"name":"sox-stereo16.wav","offset":0,"size":1808,"heightBytes":0})"
                  "\n");
        EXPECT_EQ(list.err, directory.file("bad.srf") +
                                ": Error Loading File: Some entries reach past the end of the "
                                "file and were not listed.\n");

        // A new directory for each case keeps files extracted earlier from satisfying or upsetting
        // these checks.
        const testing::TemporaryDirectory out;
        const testing::CliRun extract = testing::runCli("srf extract " + at("bad.srf") +
                                                        " --dir '" + out.path().string() + "'");
        EXPECT_EQ(readFileBytes(out.file("sox-stereo16.wav")),
                  readFileBytes(fixtures + "/sox-stereo16.wav"));
        EXPECT_FALSE(std::filesystem::exists(out.file("python-mono16.wav")));
        // The intact first entry is still listed and extracted, but both commands report failure.
        EXPECT_EQ(list.exitCode, 1);
        EXPECT_EQ(extract.exitCode, list.exitCode);
    }
}

// Names are at most 19 bytes: the 20th byte of the field is the NUL's, whatever it holds.
TEST_F(CliSrfPacked, ListAndExtractReadANameOfAtMost19Bytes) {
    struct Case {
        const char* what;
        std::string field;  // all 20 bytes
        const char* listed;
        const char* extracted;
    };
    // A name without an extension is listed as it stands and gains .wav when extracted. The
    // explicit length 6 keeps the NUL in the string, and 14 more bytes fill the field to 20.
    const Case cases[] = {
        {"no NUL and no extension", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRS",
         "ABCDEFGHIJKLMNOPQRS.wav"},
        {"no NUL after an extension", "abcdefghijklmno.wavX", "abcdefghijklmno.wav",
         "abcdefghijklmno.wav"},
        {"bytes after the NUL", std::string("x.wav\0", 6) + "ABCDEFGHIJKLMN", "x.wav", "x.wav"},
    };
    const std::string fixtures = TESSARUNE_CLI_FIXTURES;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A shorter field would leave bytes of the old name behind, and a longer one would spill
        // into the data area, since 12 + 20 is already the entry's full 32 bytes.
        ASSERT_EQ(c.field.size(), 20u);
        testing::Bytes container = packed;
        std::copy(c.field.begin(), c.field.end(), container.begin() + secondEntry + 12);
        testing::writeFileBytes(directory.file("named.srf"), container);

        const testing::CliRun list = testing::runCli("srf list " + at("named.srf"));
        EXPECT_EQ(list.exitCode, 0) << list.err;
        // Including the offset ties the name to the second entry, and the closing quote rules out
        // trailing characters.
        EXPECT_NE(list.out.find(std::string(R"({"name":")") + c.listed + R"(","offset":1808)"),
                  std::string::npos)
            << list.out;

        const testing::TemporaryDirectory out;
        const testing::CliRun extract = testing::runCli("srf extract " + at("named.srf") +
                                                        " --dir '" + out.path().string() + "'");
        EXPECT_EQ(extract.exitCode, 0) << extract.err;
        EXPECT_EQ(readFileBytes(out.file(c.extracted)),
                  readFileBytes(fixtures + "/python-mono16.wav"));
        // Counting catches a file written under some other name as well: one per entry is
        // expected.
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(out.path())) {
            ++files;
        }
        EXPECT_EQ(files, 2u);
    }
}

}  // namespace
}  // namespace tessarune
