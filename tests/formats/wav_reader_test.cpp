#include "formats/wav_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "support/temporary_directory.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::canonicalWav;
using testing::extensibleFormatBody;
using testing::formatBody;
using testing::WavBytes;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// An unnamed file holding the bytes.
File fileWith(const Bytes& bytes) {
    File file(std::tmpfile());
    // An empty vector's data() may be null, which fwrite does not take.
    if (file != nullptr && !bytes.empty()) {
        std::fwrite(bytes.data(), 1, bytes.size(), file.get());
        std::fflush(file.get());
    }
    return file;
}

WavLayoutStatus outcomeOf(const Bytes& bytes, WavLayout& layout) {
    const File file = fileWith(bytes);
    if (file == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return WavLayoutStatus::readError;
    }
    return readWavLayout(file.get(), layout);
}

Bytes rampBytes(std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return bytes;
}

TEST(WavReader, ARefusedFileNamesTheCheckThatRefusedIt) {
    struct Case {
        const char* name;
        Bytes file;
        WavLayoutStatus outcome;
    };
    const Bytes data = rampBytes(8);
    const auto withFormat = [&](const Bytes& format) {
        return WavBytes().chunk("fmt ", format).chunk("data", data).finish();
    };
    Bytes notRiff = canonicalWav(1, 8, 11025, data);
    notRiff[0] = 'X';
    Bytes notWave = canonicalWav(1, 8, 11025, data);
    notWave[8] = 'A';
    Bytes shortFormat = formatBody({1, 1, 11025, 8, {}, 0});
    shortFormat.resize(14);
    Bytes shortExtensible = extensibleFormatBody(2, 44100, 16, 1);
    shortExtensible.resize(24);
    Bytes formatCutShort = formatBody({});
    formatCutShort.resize(10);
    using enum WavLayoutStatus;
    const Case cases[] = {
        {"empty file", {}, noRiff},
        {"not RIFF", notRiff, noRiff},
        {"RIFF but not WAVE", notWave, noWave},
        {"format chunk of 14 bytes", withFormat(shortFormat), formatTooShort},
        {"extensible tag in 24 bytes", withFormat(shortExtensible), extensibleTooShort},
        {"format chunk past the end", WavBytes().chunkWithSize("fmt ", 16, formatCutShort).finish(),
         chunkPastFile},
        {"LIST chunk past the end",
         WavBytes().chunk("fmt ", formatBody({})).chunkWithSize("LIST", 100, data).finish(),
         chunkPastFile},
        {"float samples", withFormat(formatBody({3, 1, 44100, 32, {}, 0})), notPcm},
        {"extensible float", withFormat(extensibleFormatBody(2, 44100, 32, 3)), notPcm},
        {"no channels", withFormat(formatBody({1, 0, 44100, 16, {}, 0})), zeroChannels},
        {"no bits", withFormat(formatBody({1, 1, 44100, 0, {}, 0})), zeroBitsPerSample},
        {"rate zero", withFormat(formatBody({1, 1, 0, 8, {}, 0})), zeroSampleRate},
        {"blockAlign disagrees", withFormat(formatBody({1, 2, 44100, 16, 2, 0})),
         blockAlignDisagrees},
        {"byte rate beyond 31 bits", withFormat(formatBody({1, 2, 0x40000000, 16, {}, 0})),
         byteRateTooLarge},
        {"24-bit", withFormat(formatBody({1, 2, 44100, 24, {}, 0})), unsupportedLayout},
        {"three channels", withFormat(formatBody({1, 3, 44100, 16, {}, 0})), unsupportedLayout},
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

TEST(WavReader, AFileThatCannotBeReadIsAReadError) {
    // Opened for writing only, a good file fails at the first read.
    const testing::TemporaryDirectory directory;
    const std::string path = directory.file("good.wav");
    testing::writeFileBytes(path, canonicalWav(1, 8, 11025, rampBytes(8)));
    const File file(std::fopen(path.c_str(), "ab"));
    ASSERT_NE(file, nullptr);
    WavLayout layout;
    EXPECT_EQ(readWavLayout(file.get(), layout), WavLayoutStatus::readError);
}

}  // namespace
}  // namespace tessarune
