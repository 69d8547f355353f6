/*
 * Writes WAV files built in memory to temporary files, runs readWavLayout on them and checks the
 * status and the layout it fills in. For four of the tests outcomeOf does this, closing the file
 * before the layout is looked at. The tests go from refusals, through the place and size of the
 * data, to the chunks kept from around it and the limits on them. keptOf turns those chunks into
 * values that compare directly.
 */
#include "formats/wav_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "support/temporary_directory.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::canonicalWav;
using testing::extensibleFormatBody;
using testing::formatBody;
using testing::rampBytes;
using testing::WavBytes;
using testing::withFormatChunk;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// An unnamed file holding the bytes.
File fileWith(const Bytes& bytes) {
    // Null when no file could be made, which the callers check. The file disappears when it is
    // closed.
    File file(std::tmpfile());
    // An empty vector's data() may be null, which fwrite does not take.
    if (file != nullptr && !bytes.empty()) {
        std::fwrite(bytes.data(), 1, bytes.size(), file.get());
        // Needed twice over: C allows no read right after a write without a flush or a seek, and
        // one test resizes the file through its descriptor, past the stream's buffer. The position
        // stays at the end of the bytes.
        std::fflush(file.get());
    }
    return file;
}

WavLayoutStatus outcomeOf(const Bytes& bytes, WavLayout& layout) {
    const File file = fileWith(bytes);
    if (file == nullptr) {
        // An ASSERT would need a void function, so the failure is recorded here and a status
        // returned with it.
        ADD_FAILURE() << "no temporary file";
        return WavLayoutStatus::readError;
    }
    return readWavLayout(file.get(), layout);
}

TEST(WavReader, ARefusedFileNamesTheCheckThatRefusedIt) {
    struct Case {
        const char* name;
        Bytes file;
        WavLayoutStatus outcome;
    };
    const Bytes data = rampBytes(8);
    const testing::RefusedWavs refused = testing::refusedWavs();
    Bytes formatCutShort = formatBody({});
    formatCutShort.resize(10);
    using enum WavLayoutStatus;
    // Some cases in numbers: two channels of 16 bits make a block of 4, so a blockAlign of 2
    // disagrees; 0x40000000 Hz times that 4 is 1 << 32 bytes a second. 24 bits and three channels
    // are consistent in themselves and fail only as layouts. A last chunk of 3 bytes without its
    // pad byte does not count as past the end: the outcome is that no data chunk was found.
    const Case cases[] = {
        {"empty file", {}, noRiff},
        {"not RIFF", refused.notRiff, noRiff},
        {"RIFF but not WAVE", refused.notWave, noWave},
        {"format chunk of 14 bytes", refused.shortFormat, formatTooShort},
        {"extensible tag in 24 bytes", refused.shortExtensible, extensibleTooShort},
        {"format chunk past the end", WavBytes().chunkWithSize("fmt ", 16, formatCutShort).finish(),
         chunkPastFile},
        {"LIST chunk past the end",
         WavBytes().chunk("fmt ", formatBody({})).chunkWithSize("LIST", 100, data).finish(),
         chunkPastFile},
        {"float samples", withFormatChunk(formatBody({3, 1, 44100, 32, {}, 0})), notPcm},
        {"extensible float", withFormatChunk(extensibleFormatBody(2, 44100, 32, 3)), notPcm},
        {"no channels", withFormatChunk(formatBody({1, 0, 44100, 16, {}, 0})), zeroChannels},
        {"no bits", withFormatChunk(formatBody({1, 1, 44100, 0, {}, 0})), zeroBitsPerSample},
        {"rate zero", withFormatChunk(formatBody({1, 1, 0, 8, {}, 0})), zeroSampleRate},
        {"blockAlign disagrees", withFormatChunk(formatBody({1, 2, 44100, 16, 2, 0})),
         blockAlignDisagrees},
        {"byte rate beyond 31 bits", withFormatChunk(formatBody({1, 2, 0x40000000, 16, {}, 0})),
         byteRateTooLarge},
        {"24-bit", withFormatChunk(formatBody({1, 2, 44100, 24, {}, 0})), unsupportedLayout},
        {"three channels", withFormatChunk(formatBody({1, 3, 44100, 16, {}, 0})), unsupportedLayout},
        {"data before format",
         WavBytes().chunk("data", data).chunk("fmt ", formatBody({})).finish(), dataBeforeFormat},
        {"only a LIST chunk", WavBytes().chunk("LIST", data).finish(), noFormatChunk},
        {"no data chunk", WavBytes().chunk("fmt ", formatBody({})).finish(), noDataChunk},
        {"odd last chunk without its pad byte",
         WavBytes().chunk("fmt ", formatBody({})).chunk("LIST", rampBytes(3), false).finish(),
         noDataChunk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavLayout layout;
        EXPECT_EQ(outcomeOf(c.file, layout), c.outcome);
    }
}

TEST(WavReader, AnAcceptedFileDescribesTheWholeFramesItHolds) {
    struct Case {
        const char* name;
        Bytes file;
        WavLayoutStatus outcome;
        // 12 bytes of RIFF header, 8 + 16 of format chunk and 8 of data chunk header make 44.
        std::int64_t dataOffset;
        std::int32_t dataBytes;
    };
    const Case cases[] = {
        {"canonical", canonicalWav(2, 16, 44100, rampBytes(8)), WavLayoutStatus::ok, 44, 8},
        {"data cut mid-frame",
         WavBytes()
             .chunk("fmt ", formatBody({}))
             .chunkWithSize("data", 400, rampBytes(203))
             .finish(),
         WavLayoutStatus::truncated, 44, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavLayout layout;
        EXPECT_EQ(outcomeOf(c.file, layout), c.outcome);
        EXPECT_EQ(layout.dataOffset, c.dataOffset);
        EXPECT_EQ(layout.dataBytes, c.dataBytes);
        // The header carries the usable bytes: the cut file claims 400 and holds 203, which come
        // down to 200 in whole frames.
        EXPECT_EQ(layout.header.dataSize, static_cast<std::uint32_t>(c.dataBytes));
    }
}

TEST(WavReader, DataBeyondWhatADocumentHoldsIsRefused) {
    struct Case {
        const char* name;
        std::uint32_t dataSize;
        WavLayoutStatus outcome;
    };
    const Case cases[] = {
        {"the largest document", 0x7FFFFFFF, WavLayoutStatus::ok},
        {"one byte more", 0x80000000, WavLayoutStatus::dataTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends after the data chunk's header, at byte 44. The resize below then adds as many bytes
        // as the chunk claims, so the outcome rests on the size alone and not on a cut file.
        const Bytes header =
            WavBytes().chunk("fmt ", formatBody({})).chunkWithSize("data", c.dataSize, {}).finish();
        const File file = fileWith(header);
        ASSERT_NE(file, nullptr);
        // The samples are a hole in a sparse file; the reader never reads them.
        ASSERT_EQ(::ftruncate(::fileno(file.get()), 44 + off_t{c.dataSize}), 0);
        WavLayout layout;
        EXPECT_EQ(readWavLayout(file.get(), layout), c.outcome);
    }
}

// A KeptChunk in comparable form, with its id as a string.
struct Kept {
    std::string id;
    bool afterData;
    Bytes body;
    // Compares all three members, which lets EXPECT_EQ check whole lists, order included.
    bool operator==(const Kept&) const = default;
};

std::vector<Kept> keptOf(const WavLayout& layout) {
    std::vector<Kept> kept;
    for (const KeptChunk& chunk : layout.kept.chunks) {
        kept.push_back(
            {std::string(chunk.id.begin(), chunk.id.end()), chunk.afterData, chunk.body});
    }
    return kept;
}

TEST(WavReader, ChunksThatAreNotTheProgramsOwnAreKeptInFileOrder) {
    struct Case {
        const char* name;
        Bytes file;
        std::vector<Kept> kept;
        bool attributes;
    };
    const Bytes data = rampBytes(8);
    // An odd length puts a pad byte after the body, which must be skipped without becoming part of
    // the kept chunk.
    const Bytes odd = rampBytes(3);
    const Bytes info = testing::infoListBody({{"INAM", "Take 1"}});
    const Bytes cue = testing::cueChunkBody({{1, 2}});
    // A full block made by the encoder, in contrast to the 3 bytes of odd, which as an ATTR chunk
    // give no attributes.
    std::array<std::uint8_t, attributeBlockBytes> block{};
    encodeAttributeBlock(attributeTemplate, block);
    const Bytes attributes(block.begin(), block.end());
    // Starts a new builder on each call, so cases share no chunks. At one byte a frame, data of
    // odd length is still whole frames.
    const auto format = [] {
        return WavBytes().chunk("fmt ", formatBody({1, 1, 11025, 8, {}, 0}));
    };
    // Place decides what a chunk does. One that runs past the end after the data is left out and
    // the file still accepted, while before the data it refuses the file. The full ATTR chunk
    // after the data ends the keeping, so the cue chunk behind it is left out; the 3-byte one
    // before the data does not hide the data chunk that follows.
    const Case cases[] = {
        {"tags and markers around the data",
         format()
             .chunk("LIST", info)
             .chunk("cue ", cue)
             .chunk("data", data)
             .chunk("LIST", odd)
             .finish(),
         {{"LIST", false, info}, {"cue ", false, cue}, {"LIST", true, odd}},
         false},
        {"ids of any kind before the data",
         WavBytes()
             .chunk("\x01\xFFzz", odd)
             .chunk("fmt ", formatBody({1, 1, 11025, 8, {}, 0}))
             .chunk("junk", {})
             .chunk("data", data)
             .finish(),
         {{"\x01\xFFzz", false, odd}, {"junk", false, {}}},
         false},
        {"fact, a second format and ATTR are not kept",
         format()
             .chunk("fact", rampBytes(4))
             .chunk("fmt ", formatBody({}))
             .chunk("ATTR", odd)
             .chunk("data", data)
             .chunk("fact", rampBytes(4))
             .finish(),
         {},
         false},
        {"odd data, its pad byte, then a chunk",
         format().chunk("data", odd).chunk("note", data).finish(),
         {{"note", true, data}},
         false},
        {"the ATTR chunk after the kept ones ends them",
         format()
             .chunk("data", data)
             .chunk("LIST", info)
             .chunk("ATTR", attributes)
             .chunk("cue ", cue)
             .finish(),
         {{"LIST", true, info}},
         true},
        {"zeros after the data are no chunk",
         format().chunk("data", data).raw(Bytes(16, 0)).finish(),
         {},
         false},
        {"a chunk after the data that runs past the end is not kept",
         format().chunk("data", data).chunkWithSize("LIST", 100, info).finish(),
         {},
         false},
        {"data cut short keeps the chunks before it",
         format().chunk("LIST", info).chunkWithSize("data", 100, data).finish(),
         {{"LIST", false, info}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavLayout layout;
        const WavLayoutStatus outcome = outcomeOf(c.file, layout);
        // The last case has its data cut short, so truncated is as good as ok here.
        EXPECT_TRUE(outcome == WavLayoutStatus::ok || outcome == WavLayoutStatus::truncated);
        EXPECT_EQ(keptOf(layout), c.kept);
        EXPECT_FALSE(layout.kept.dropped);
        EXPECT_EQ(layout.attributes.has_value(), c.attributes);
    }
}

TEST(WavReader, KeptChunksAreBoundedInNumberAndBytes) {
    struct Case {
        const char* name;
        std::vector<std::size_t> sizes;  // of the chunks before the data
        std::size_t keptCount;
        // Counts bodies alone, without chunk headers or pad bytes: 64 chunks of 2 bytes are 128.
        std::int64_t keptBytes;
        bool dropped;
    };
    constexpr std::size_t mib16 = 16 * 1024 * 1024;
    // The limits themselves are still allowed: 64 chunks, or 16 MiB of bodies. In the mixed case
    // the 11 bytes would go one past, and the 10 after them fill the limit exactly.
    const Case cases[] = {
        {"64 chunks", std::vector<std::size_t>(64, 2), 64, 128, false},
        {"65 chunks", std::vector<std::size_t>(65, 2), 64, 128, true},
        {"16 MiB", {mib16 - 10, 10}, 2, mib16, false},
        // A chunk past the bound goes; a smaller one after it still fits.
        {"past 16 MiB", {mib16 - 10, 11, 10}, 2, mib16, true},
        {"one chunk past 16 MiB", {mib16 + 1}, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavBytes wav;
        wav.chunk("fmt ", formatBody({}));
        for (const std::size_t size : c.sizes) {
            wav.chunk("JUNK", Bytes(size, 0x5A));
        }
        WavLayout layout;
        // Dropping chunks is no refusal: the status stays ok and the data behind them is still
        // found.
        EXPECT_EQ(outcomeOf(wav.chunk("data", rampBytes(8)).finish(), layout), WavLayoutStatus::ok);
        EXPECT_EQ(layout.kept.chunks.size(), c.keptCount);
        EXPECT_EQ(layout.kept.bodyBytes, c.keptBytes);
        EXPECT_EQ(layout.kept.dropped, c.dropped);
        EXPECT_EQ(layout.dataBytes, 8);
    }
}

TEST(WavReader, AFileThatCannotBeReadIsAReadError) {
    // Opened for writing only, a good file fails at the first read.
    const testing::TemporaryDirectory directory;
    const std::string path = directory.file("good.wav");
    testing::writeFileBytes(path, canonicalWav(1, 8, 11025, rampBytes(8)));
    // Append mode keeps the bytes in place, where "wb" would empty the file, so only the reading
    // can fail.
    const File file(std::fopen(path.c_str(), "ab"));
    ASSERT_NE(file, nullptr);
    WavLayout layout;
    EXPECT_EQ(readWavLayout(file.get(), layout), WavLayoutStatus::readError);
}

}  // namespace
}  // namespace tessarune
