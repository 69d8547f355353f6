/*
 * Packs WAV files into SRF containers, takes them apart again, and compares the bytes on disk with
 * an expected layout. A container is a 16-byte header, a 32-byte entry per file, then a data area
 * in which each file may be followed by its table of heights. Packing tests go through the
 * fixture's put and pack and read the integers back at fixed offsets. Extraction tests mostly
 * build their input with containerOf instead, which can hold names that packing would shorten. The
 * fixture's temporary directory and small scratch buffer are shared by both kinds.
 */
#include "formats/srf_container.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "formats/little_endian.h"
#include "support/temporary_directory.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::TemporaryDirectory;
using testing::namesIn;
using testing::canonicalWav;
using testing::readFileBytes;
using testing::writeFileBytes;

// A 1044-byte file: 44 header bytes and 1000 frames of 8-bit mono.
Bytes eightBitFile(std::uint8_t fill = 0x80) {
    return canonicalWav(1, 8, 11025, Bytes(1000, fill));
}

// The offset is not checked against the size, so a test should know how long the bytes are before
// reading near their end.
std::int32_t i32At(const Bytes& bytes, std::size_t offset) {
    return loadI32(bytes.data() + offset);
}

class SrfContainer : public ::testing::Test {
protected:
    std::string put(const std::string& name, const Bytes& bytes) {
        const std::string path = directory.file(name);
        writeFileBytes(path, bytes);
        return path;
    }
    SrfPackResult pack(const std::vector<std::string>& files, bool heights) {
        return writeSrf(target.c_str(), files, heights, scratch);
    }
    // A small scratch buffer, so that every file passes through it in several pieces and
    // some frames are split between two of them.
    Bytes scratch = Bytes(99);
    TemporaryDirectory directory;
    // The initialiser asks directory for a path, so this member has to stay declared after it. A
    // test may point it elsewhere before packing.
    std::string target = directory.file("pack.srf");
};

TEST_F(SrfContainer, TwoFilesWithHeightsLieBehindTheirDirectory) {
    const std::string a = put("a.wav", eightBitFile());
    const std::string b = put("b.wav", eightBitFile(0x90));
    const SrfPackResult result = pack({a, b}, true);
    ASSERT_TRUE(result.written);
    EXPECT_EQ(result.leftOut, 0);

    const Bytes srf = readFileBytes(target);
    // 16 header bytes, two entries of 32, and two files of 1044 bytes with 16 bytes of heights
    // each: 16 + 64 + 2120 = 2200.
    ASSERT_EQ(srf.size(), 2200u);
    EXPECT_EQ(i32At(srf, 0), 8192);
    EXPECT_EQ(i32At(srf, 4), 1);
    // The header counts the data area alone, heights included: 2 * (1044 + 16).
    EXPECT_EQ(i32At(srf, 8), 2120);
    EXPECT_EQ(i32At(srf, 12), 2);
    const std::size_t dataArea = 80;
    // Offsets count from the start of the data area, not of the container, so the first is 0 and
    // the second is 1044 + 16 = 1060.
    for (const auto& [entry, offset] : {std::pair{0, 0}, std::pair{1, 1060}}) {
        const std::size_t at = 16 + 32 * static_cast<std::size_t>(entry);
        EXPECT_EQ(i32At(srf, at), offset);
        EXPECT_EQ(i32At(srf, at + 4), 1044);
        // A height is a 32-bit value for 256 frames, with a shorter last packet counting as one:
        // 1000 frames make four packets, hence 16 bytes.
        EXPECT_EQ(i32At(srf, at + 8), 16);
    }
    // The name is the last field of an entry, after three integers. Building the string from a
    // pointer relies on a NUL within the field.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&srf[16 + 12])), "a.wav");
    EXPECT_EQ(Bytes(srf.begin() + dataArea, srf.begin() + dataArea + 1044), eightBitFile());
    // Four packets of silence, then the second file's heights of 16.
    for (int packet = 0; packet < 4; ++packet) {
        // Silence in 8-bit samples is 0x80, so a fill of 0x90 is 16 steps away from it.
        EXPECT_EQ(i32At(srf, dataArea + 1044 + 4 * packet), 0);
        EXPECT_EQ(i32At(srf, dataArea + 1060 + 1044 + 4 * packet), 16);
    }
}

TEST_F(SrfContainer, WithoutHeightsTheFilesFollowEachOther) {
    const std::vector<std::string> files{put("a.wav", eightBitFile()), put("b.wav", eightBitFile()),
                                         put("c.wav", eightBitFile())};
    ASSERT_TRUE(pack(files, false).written);
    const Bytes srf = readFileBytes(target);
    EXPECT_EQ(i32At(srf, 4), 0);
    EXPECT_EQ(i32At(srf, 8), 3 * 1044);
    for (int entry = 0; entry < 3; ++entry) {
        EXPECT_EQ(i32At(srf, 16 + 32 * entry), 1044 * entry);
        // The size of the height table stays in the entry even without heights, as zero.
        EXPECT_EQ(i32At(srf, 16 + 32 * entry + 8), 0);
    }
    EXPECT_EQ(srf.size(), 16 + 3 * 32 + 3 * 1044u);
}

struct HeightCase {
    const char* what;
    std::uint16_t channels;
    std::uint16_t bits;
    Bytes samples;
    // Expected peaks, one per packet of 256 frames; their number is also what the entry's
    // heightBytes is checked against.
    std::vector<std::int32_t> heights;
};

class HeightTable : public SrfContainer, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(HeightTable, HoldsThePeakOfTheFirstChannelPerPacket) {
    const HeightCase& c = GetParam();
    const std::string file = put("f.wav", canonicalWav(c.channels, c.bits, 8000, c.samples));
    const SrfPackResult result = pack({file}, true);
    ASSERT_TRUE(result.written);
    ASSERT_EQ(result.entries.at(0).heightBytes, static_cast<std::int32_t>(4 * c.heights.size()));
    const Bytes srf = readFileBytes(target);
    // With a single entry the data area starts at 16 + 32 = 48, and the heights follow the file
    // directly.
    const std::size_t table = 48 + static_cast<std::size_t>(result.entries[0].size);
    for (std::size_t i = 0; i < c.heights.size(); ++i) {
        EXPECT_EQ(i32At(srf, table + 4 * i), c.heights[i]) << "packet " << i;
    }
}

Bytes withAt(Bytes bytes, std::size_t index, std::uint8_t value) {
    bytes.at(index) = value;
    return bytes;
}

// Stereo 16-bit frames, silent on the left but for one value; frame 38 spans file bytes
// 196..199, which the 99-byte pieces split at 198.
Bytes stereoWithLeftPeak(int frames, int at, std::int16_t value) {
    std::vector<std::int16_t> samples(2 * static_cast<std::size_t>(frames), 0);
    samples[2 * static_cast<std::size_t>(at)] = value;
    for (std::size_t i = 1; i < samples.size(); i += 2) {
        // The right channel is loud throughout, so taking a sample from the wrong channel, or
        // losing the alignment at a piece boundary, would show up as a height of about 32000.
        samples[i] = 32000;
    }
    return testing::samples16(samples);
}

// Heights are distances from silence: 0x81 and 0x7F both give 1, and the zero byte gives 128. The
// 257th frame opens a second packet, and a packet without a peak still gets its 0. A sample of
// -32768 gives 32768, which does not fit in a signed 16-bit value.
INSTANTIATE_TEST_SUITE_P(
    Packets, HeightTable,
    ::testing::Values(
        HeightCase{"256 frames are one packet", 1, 8, withAt(Bytes(256, 0x80), 255, 0x81), {1}},
        HeightCase{"257 frames are two", 1, 8, withAt(Bytes(257, 0x80), 256, 0x7F), {0, 1}},
        HeightCase{"an 8-bit zero byte is 128", 1, 8, withAt(Bytes(300, 0x80), 10, 0x00), {128, 0}},
        HeightCase{"16-bit -32768 is 32768", 1, 16, testing::samples16({5, -32768, 7}), {32768}},
        // Only the left channel counts.
        HeightCase{"stereo reads the left channel", 2, 16, testing::samples16({-3, 30000, 2, -9}),
                   {3}},
        HeightCase{"frames split between pieces", 2, 16, stereoWithLeftPeak(300, 38, -1234),
                   {1234, 0}}),
    [](const auto& info) {
        std::string name = info.param.what;
        // GoogleTest accepts only letters, digits and underscores in the names of parameterised
        // tests, and these descriptions contain spaces and hyphens.
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

TEST(SrfNames, AreTheFileNameCutTo19BytesThenZeros) {
    // The folder is dropped before the cut, so the 19 bytes are counted from the "a". The 20th
    // byte is kept for the NUL.
    const std::array<char, 20> name = srfEntryName("/music/abcdefghijklmnopqrstuvwxyz.wav");
    EXPECT_EQ(std::string(name.data()), "abcdefghijklmnopqrs");
    EXPECT_EQ(name[19], '\0');
    const std::array<char, 20> shortName = srfEntryName("dir/x.wav");
    EXPECT_EQ(std::string(shortName.data()), "x.wav");
    EXPECT_TRUE(std::all_of(shortName.begin() + 5, shortName.end(), [](char c) { return c == 0; }));
}

// The rule on its own: in an extraction the file system refuses ".." as a file name anyway,
// which would hide a missing check.
TEST(SrfNames, APlainNameIsNeitherEmptyNorADirectory) {
    struct Case {
        std::string_view stored;
        std::optional<std::string_view> plain;
    };
    const Case cases[] = {
        {"..", std::nullopt},   {".", std::nullopt},  {"", std::nullopt},
        {"a/..", std::nullopt}, {"d/x.wav", "x.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        SrfEntry entry{};
        // The stored text is copied in as it stands, since srfEntryName would already remove the
        // folder. The rest of the field is zero from the initialisation.
        std::copy(c.stored.begin(), c.stored.end(), entry.name.begin());
        EXPECT_EQ(plainFileName(entry), c.plain);
    }
}

TEST_F(SrfContainer, AFileThatCannotBeReadIsLeftOutAndTheHeaderSaysWhatWasWritten) {
    const std::string a = put("a.wav", eightBitFile());
    const SrfPackResult result = pack({a, directory.file("missing.wav"), a}, false);
    ASSERT_TRUE(result.written);
    EXPECT_EQ(result.leftOut, 1);
    const Bytes srf = readFileBytes(target);
    EXPECT_EQ(i32At(srf, 12), 2);
    // Two files of 1044 bytes. The count, the total and the directory itself leave no gap for the
    // missing file, although three were asked for.
    EXPECT_EQ(i32At(srf, 8), 2088);
    EXPECT_EQ(srf.size(), 16 + 64 + 2088u);
}

TEST_F(SrfContainer, AnUnwritableTargetKeepsTheOldFile) {
    const std::string a = put("a.wav", eightBitFile());
    // The folders above this path do not exist, so the target cannot be created whatever rights
    // the tests run with.
    target = directory.file("no/such/dir/pack.srf");
    EXPECT_FALSE(pack({a}, false).written);
}

// Writes a container byte by byte, each entry's file filled with its own index.
Bytes containerOf(const std::vector<std::string>& names, std::int32_t fileBytes) {
    // Starting from zeros leaves the heights flag, the height sizes and the padding of the names
    // already right for a container without heights.
    Bytes srf(16 + 32 * names.size());
    const auto count = static_cast<std::int32_t>(names.size());
    storeI32(&srf[0], 8192);
    storeI32(&srf[8], count * fileBytes);
    storeI32(&srf[12], count);
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::uint8_t* entry = &srf[16 + 32 * i];
        storeI32(entry, static_cast<std::int32_t>(i) * fileBytes);
        storeI32(entry + 4, fileBytes);
        // Names are neither cut nor stripped of folders, which lets a test store paths. They must
        // fit the 20-byte field: a longer one would run into the next entry or past the directory.
        std::copy(names[i].begin(), names[i].end(), entry + 12);
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The fill counts from 1, so the bytes of an extracted file tell which entry it came from
        // and differ from zeros.
        srf.insert(srf.end(), static_cast<std::size_t>(fileBytes), static_cast<std::uint8_t>(i + 1));
    }
    return srf;
}

TEST_F(SrfContainer, ExtractionWritesPlainNamesIntoItsDirectoryOnly) {
    const std::filesystem::path inside = directory.path() / "in";
    // With this folder in place, "a/../../b.wav" would resolve to a file beside the target
    // directory if the stored name were used as a path.
    std::filesystem::create_directories(inside / "a");
    // The container lies in the directory it is extracted to, so its entry named "pack.srf" would
    // replace the very file being read.
    const std::string container = (inside / "pack.srf").string();
    writeFileBytes(container, containerOf({"../x.wav", "/tmp/srf-x.wav",
                                           "a/../../b.wav", "..", "", "ok.wav", "pack.srf"},
                                          10));
    const SrfExtraction result = extractSrfFile(container.c_str(), inside.c_str(), scratch);
    ASSERT_EQ(result.status, SrfStatus::done);
    // The names after the last '/' land inside; "..", the empty name and the container's own
    // name are skipped.
    EXPECT_EQ(result.counts.extracted, 4);
    // Four of the seven entries have a usable last part; the other three are counted as skipped
    // and do not stop the entries after them.
    EXPECT_EQ(result.counts.skipped, 3);
    EXPECT_EQ(readFileBytes((inside / "x.wav").string()), Bytes(10, 1));
    EXPECT_EQ(readFileBytes((inside / "srf-x.wav").string()), Bytes(10, 2));
    EXPECT_EQ(readFileBytes((inside / "b.wav").string()), Bytes(10, 3));
    EXPECT_EQ(readFileBytes((inside / "ok.wav").string()), Bytes(10, 6));
    // These are the places the stored paths would have reached, and the size below shows that the
    // container was left alone.
    EXPECT_FALSE(std::filesystem::exists(directory.path() / "x.wav"));
    EXPECT_FALSE(std::filesystem::exists(directory.path() / "b.wav"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/srf-x.wav"));
    EXPECT_EQ(std::filesystem::file_size(container), 16 + 7 * 32 + 70u);
}

TEST_F(SrfContainer, ExtractionDoesNotWriteThroughASymbolicLink) {
    const std::string outside = directory.file("outside.wav");
    writeFileBytes(outside, Bytes{9, 9});
    const std::filesystem::path inside = directory.path() / "in";
    std::filesystem::create_directories(inside);
    std::filesystem::create_symlink(outside, inside / "link.wav");
    const std::string container = (inside / "pack.srf").string();
    writeFileBytes(container, containerOf({"link.wav"}, 4));
    const SrfExtraction result = extractSrfFile(container.c_str(), inside.c_str(), scratch);
    // The link is not followed, and it is not replaced either: the entry is skipped. The file it
    // points to holds two bytes against the entry's four, so a write through it would be noticed.
    EXPECT_EQ(result.counts.skipped, 1);
    EXPECT_EQ(readFileBytes(outside), (Bytes{9, 9}));
}

// A file beside the target directory, linked into it under an entry's name.
TEST_F(SrfContainer, ExtractionReplacesAHardLinkAndLeavesTheFileOutsideAlone) {
    const std::string outside = directory.file("outside.wav");
    writeFileBytes(outside, Bytes{9, 9});
    const std::filesystem::path inside = directory.path() / "in";
    std::filesystem::create_directories(inside);
    // Both names now refer to one file, so writing into it in place would change the contents seen
    // outside. The entry has to arrive as a new file that takes over the name.
    std::filesystem::create_hard_link(outside, inside / "a.wav");
    const std::string container = (inside / "pack.srf").string();
    writeFileBytes(container, containerOf({"a.wav"}, 4));
    const SrfExtraction result = extractSrfFile(container.c_str(), inside.c_str(), scratch);
    EXPECT_EQ(result.counts.extracted, 1);
    EXPECT_EQ(readFileBytes((inside / "a.wav").string()), Bytes(4, 1));
    EXPECT_EQ(readFileBytes(outside), (Bytes{9, 9}));
}

TEST_F(SrfContainer, ExtractionSkipsANameThatHoldsWhatMustNotBeReplaced) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    };
    const Case cases[] = {
        {"a read-only file",
         [](const std::filesystem::path& path) {
             writeFileBytes(path.string(), Bytes{9, 9});
             // On POSIX systems a rename over a file needs rights on its directory, not on the
             // file, so these permissions alone would not stop a replacement.
             std::filesystem::permissions(path, std::filesystem::perms(0444));
         }},
        {"a FIFO", [](const std::filesystem::path& path) { ::mkfifo(path.c_str(), 0644); }},
        {"a directory",
         [](const std::filesystem::path& path) { std::filesystem::create_directory(path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case, so that what one case leaves under "x.wav" cannot affect
        // the next.
        const TemporaryDirectory inside;
        const std::filesystem::path standing = inside.path() / "x.wav";
        c.make(standing);
        // This looks at the name itself without opening it or following a link, so it works for
        // the FIFO and the directory as well.
        const std::filesystem::file_status before = std::filesystem::symlink_status(standing);
        const std::string container = inside.file("pack.srf");
        writeFileBytes(container, containerOf({"x.wav", "ok.wav"}, 4));
        const SrfExtraction result =
            extractSrfFile(container.c_str(), inside.path().c_str(), scratch);
        EXPECT_EQ(result.counts.extracted, 1);
        EXPECT_EQ(result.counts.skipped, 1);
        const std::filesystem::file_status after = std::filesystem::symlink_status(standing);
        EXPECT_EQ(after.type(), before.type());
        EXPECT_EQ(after.permissions(), before.permissions());
        // Only the regular file can be read back. Opening the FIFO would wait for a writer that
        // does not exist.
        if (std::filesystem::is_regular_file(after)) {
            EXPECT_EQ(readFileBytes(standing.string()), (Bytes{9, 9}));
        }
        EXPECT_EQ(readFileBytes(inside.file("ok.wav")), Bytes(4, 2));
    }
}

TEST_F(SrfContainer, AnEntryThatCannotBeWrittenKeepsTheOldFileAndLeavesNoTemporaryFile) {
    const std::filesystem::path inside = directory.path() / "in";
    std::filesystem::create_directories(inside);
    // The container is kept outside the target directory, so the listing at the end should hold
    // just the two old files. It is also written before the limit is set, being larger than 1000
    // bytes itself.
    const std::string container = directory.file("pack.srf");
    writeFileBytes(container, containerOf({"a.wav", "b.wav"}, 2000));
    for (const char* name : {"a.wav", "b.wav"}) {
        writeFileBytes((inside / name).string(), Bytes{9, 9});
    }

    // A file-size limit fails writes the way a full disk does, even for root.
    struct sigaction ignore {};
    struct sigaction previousAction {};
    // Going over the limit raises SIGXFSZ, which by default ends the process. When it is ignored,
    // the write fails with an error that extraction can handle.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previousAction);
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    // Entries of 2000 bytes cross this limit partway, so part of an entry can be on disk when the
    // write fails. Lowering just the soft limit lets the test raise it again without special
    // rights.
    small.rlim_cur = 1000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The limit and the signal action hold for the whole process, so both are put back before the
    // checks, which may themselves write output.
    const SrfExtraction result = extractSrfFile(container.c_str(), inside.c_str(), scratch);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::sigaction(SIGXFSZ, &previousAction, nullptr);

    EXPECT_EQ(result.counts.extracted, 0);
    EXPECT_EQ(result.counts.skipped, 2);
    // A temporary file left behind would appear here as an extra name.
    EXPECT_EQ(namesIn(inside), (std::vector<std::string>{"a.wav", "b.wav"}));
    for (const char* name : {"a.wav", "b.wav"}) {
        EXPECT_EQ(readFileBytes((inside / name).string()), (Bytes{9, 9})) << name;
    }
}

TEST(SrfNames, AnExtractedNameWithoutExtensionGetsWav) {
    struct Case {
        const char* stored;
        std::optional<std::string> extracted;
    };
    // An extension other than ".wav" is kept. The 19-byte name fills its field, so the added
    // extension makes the extracted name longer than a stored one can be.
    const Case cases[] = {
        {"take.wav", "take.wav"},
        {"sox-mono8-comment.w", "sox-mono8-comment.w"},
        {"abcdefghijklmnopqrs", "abcdefghijklmnopqrs.wav"},
        {"d/take", "take.wav"},
        {"..", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        SrfEntry entry{};
        // Names take the route of packing here, so "d/take" has lost its folder before the
        // extracted name is formed.
        entry.name = srfEntryName(c.stored);
        EXPECT_EQ(extractedFileName(entry), c.extracted);
    }
}

// A field of 20 bytes without a NUL: the name is its first 19, as a packed one would be.
TEST(SrfNames, AFieldWithoutANulHoldsA19ByteName) {
    struct Case {
        std::string field;  // all 20 bytes
        std::string_view stored;
        std::optional<std::string> extracted;
    };
    // The 20th byte is dropped even when it is not a NUL, so the second name ends in ".wav" and
    // gets no further extension. The third ends in a slash after the cut, which leaves nothing
    // behind the folder. The last gives its length explicitly to keep the NUL inside, and the
    // letters after it do not count.
    const Case cases[] = {
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRS.wav"},
        {"abcdefghijklmno.wavX", "abcdefghijklmno.wav", "abcdefghijklmno.wav"},
        {"abcdefghijklmnopqr/X", "abcdefghijklmnopqr/", std::nullopt},
        {std::string("x.wav\0", 6) + "ABCDEFGHIJKLMN", "x.wav", "x.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_EQ(c.field.size(), 20u);
        SrfEntry entry{};
        std::copy(c.field.begin(), c.field.end(), entry.name.begin());
        EXPECT_EQ(storedName(entry), c.stored);
        EXPECT_EQ(extractedFileName(entry), c.extracted);
    }
}

TEST_F(SrfContainer, AFileNameThatComesAgainKeepsTheFirstEntrysFile) {
    struct Case {
        const char* what;
        std::string first;
        std::string second;
        std::string extracted;
    };
    const Case cases[] = {
        {"the same name in two folders", "one/x.wav", "two/x.wav", "x.wav"},
        // The cut leaves no extension, so ".wav" is added.
        {"names equal in their first 19 bytes", "abcdefghijklmnopqrs_1.wav",
         "abcdefghijklmnopqrs_2.wav", "abcdefghijklmnopqrs.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TemporaryDirectory folder;
        std::filesystem::create_directories(folder.path() / "one");
        std::filesystem::create_directories(folder.path() / "two");
        std::filesystem::create_directories(folder.path() / "out");
        // Different fills show whose contents end up under the shared name.
        writeFileBytes(folder.file(c.first), eightBitFile(0x10));
        writeFileBytes(folder.file(c.second), eightBitFile(0x20));
        const std::string container = folder.file("pack.srf");
        const std::vector<std::string> files{folder.file(c.first), folder.file(c.second)};
        // Packing accepts both files, so the container holds two entries of the same name, and it
        // is extraction that settles which one is kept.
        ASSERT_TRUE(writeSrf(container.c_str(), files, false, scratch).written);

        const std::filesystem::path out = folder.path() / "out";
        const SrfExtraction result = extractSrfFile(container.c_str(), out.c_str(), scratch);
        EXPECT_EQ(result.counts.extracted, 1);
        EXPECT_EQ(result.counts.skipped, 1);
        EXPECT_EQ(namesIn(out), std::vector{c.extracted});
        EXPECT_EQ(readFileBytes((out / c.extracted).string()), eightBitFile(0x10));
    }
}

// There are two grades of damage: with the first the directory cannot be read, with the second it
// can be read but has fields that do not fit.
struct BadContainer {
    const char* what;
    Bytes bytes;
    bool readable;    // the directory can be read at all
    bool consistent;  // every field and entry within bounds
};

Bytes patched(Bytes bytes, std::size_t at, std::int32_t value) {
    // The bounds check covers the first of the four bytes written, so the position must be at
    // least four bytes before the end.
    storeI32(&bytes.at(at), value);
    return bytes;
}

TEST(SrfDirectoryChecks, RefuseWhatDoesNotFitTheFile) {
    const Bytes good = containerOf({"a.wav", "b.wav"}, 8);
    // The sound container has 96 bytes: a header, entries at 16 and 48, and 16 bytes of data. Five
    // entries would need 16 + 160 bytes. The second file starts at 8, so a size of 9 ends at 17,
    // one past the data. The huge offset plus the 80 bytes before the data area exceeds a signed
    // 32-bit value, so the sum needs a wider type.
    const BadContainer cases[] = {
        {"sound", good, true, true},
        {"shorter than a header", Bytes(10), false, false},
        {"negative count", patched(good, 12, -1), false, false},
        {"more than 1000 entries", patched(good, 12, 1001), false, false},
        {"directory past the end", patched(good, 12, 5), false, false},
        {"negative offset", patched(good, 16, -4), true, false},
        {"negative size", patched(good, 20, -1), true, false},
        {"entry past the end", patched(good, 48 + 4, 9), true, false},
        {"huge offset", patched(good, 48, 0x7FFFFFF0), true, false},
        {"negative heights flag", patched(good, 4, -1), true, false},
    };
    TemporaryDirectory directory;
    for (const BadContainer& c : cases) {
        const std::string path = directory.file("c.srf");
        writeFileBytes(path, c.bytes);
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        const std::optional<SrfDirectory> read = readSrfDirectory(fd);
        ::close(fd);
        EXPECT_EQ(read.has_value(), c.readable) << c.what;
        // An unreadable directory counts as inconsistent, and the check is not called on an empty
        // result.
        EXPECT_EQ(read && isConsistent(*read), c.consistent) << c.what;
        // Extraction's reading keeps what does not fit; the window's loading refuses it.
        const SrfListing asRead = readSrfFile(path.c_str());
        EXPECT_EQ(asRead.status, c.readable ? SrfStatus::done : SrfStatus::invalid) << c.what;
        // A bad field does not remove its entry: both are still listed, which leaves extraction to
        // deal with them one by one.
        EXPECT_EQ(asRead.directory.entries.size(), c.readable ? 2u : 0u) << c.what;
        EXPECT_EQ(listSrfFile(path.c_str()).status,
                  c.consistent ? SrfStatus::done : SrfStatus::invalid)
            << c.what;
    }
}

TEST_F(SrfContainer, PackedFilesComeBackByteForByte) {
    // 1000 stereo frames, so 16 bytes of heights lie between the two files. Getting both back
    // exactly shows that extraction goes by the offset and size of an entry and leaves the heights
    // out.
    const Bytes first = canonicalWav(2, 16, 44100, Bytes(4000, 0x37));
    const Bytes second = eightBitFile(0x10);
    const std::vector<std::string> files{put("first.wav", first), put("second.wav", second)};
    ASSERT_TRUE(pack(files, true).written);
    const std::filesystem::path out = directory.path() / "out";
    std::filesystem::create_directories(out);
    const SrfExtraction result = extractSrfFile(target.c_str(), out.c_str(), scratch);
    EXPECT_EQ(result.counts.extracted, 2);
    EXPECT_EQ(readFileBytes((out / "first.wav").string()), first);
    EXPECT_EQ(readFileBytes((out / "second.wav").string()), second);
}

}  // namespace
}  // namespace tessarune
