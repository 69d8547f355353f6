/*
 * Builds small sound files in memory, takes the view a decoder would be given of each, and
 * compares it with one worked out by hand. A view is a rewritten head followed by a window, a
 * start and a length, into the file's own bytes. The byte builders let a chunk declare a size
 * other than that of its body, which is how truncated files are made. WAVE files get a new head or
 * are refused with an empty optional, while other files get an empty head and a window over all
 * their bytes.
 */
#include "formats/decoding_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/little_endian.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::WavBytes;

// unique_ptr calls this for a non-null pointer only, so fclose never receives null.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The stream reads straight from the by-value parameter, which outlives the local file handle, so
// the buffer is still there when the stream closes. The returned view is used after that close, so
// the tests read nothing from it but its own fields.
std::optional<DecodingView> viewOf(Bytes bytes) {
    const std::unique_ptr<std::FILE, FileCloser> file(::fmemopen(bytes.data(), bytes.size(), "rb"));
    return decodingViewOf(file.get());
}

// Its RIFF size, data size and sample count, and an empty table.
Bytes ds64Body(std::uint64_t riffSize, std::uint64_t dataSize, std::uint64_t frames) {
    // Three 8-byte numbers at offsets 0, 8 and 16 take 24 bytes; the last 4 stay zero and are the
    // table's entry count, which makes 28.
    Bytes body(28, 0);
    storeU64(&body[0], riffSize);
    storeU64(&body[8], dataSize);
    storeU64(&body[16], frames);
    return body;
}

const Bytes floatFormat = testing::formatBody({3, 1, 8000, 32, std::nullopt, 2});
// The little-endian frame count 2: the 8 bytes of samples below are two 4-byte mono frames.
const Bytes fact = {2, 0, 0, 0};
// Also the pattern searched for to locate the data in a built file, so these bytes must not turn
// up earlier in a head.
const Bytes samples = testing::rampBytes(8);
const Bytes labels = testing::labelListBody({{"labl", 1, "take"}});

// The head shown of an RF64 file of the float format whose view holds dataBytes of samples:
// its ds64 counts the container (4 bytes of form, 36 of ds64, 26 of format, 8 of data
// header) and the samples.
Bytes rf64Head(std::uint64_t dataBytes, std::uint64_t frames) {
    // With dataBytes 6 the container size is 4 + 36 + 26 + 8 + 6 = 80. The data chunk keeps the
    // 0xFFFFFFFF marker, which sends a reader to ds64 for the real size.
    return WavBytes("RF64")
        .chunk("ds64", ds64Body(4 + 36 + 26 + 8 + dataBytes, dataBytes, frames))
        .chunk("fmt ", floatFormat)
        .chunkWithSize("data", 0xFFFFFFFF, {})
        .finish();
}

// Only what describes the samples is shown, in the order a decoder expects, with sizes that
// tell of the view: the lists, the odd chunk and whatever follows the data are left out.
TEST(DecodingView, ARiffFileShowsItsDescriptionAndItsSamples) {
    const struct {
        const char* name;
        Bytes file;
        // Ends with the header of the data chunk; the samples themselves come from the window.
        Bytes head;
        // The smaller of the declared size and the bytes present. A ds64 size of 6 with 8 bytes
        // there gives 6, and one of 100 with 8 there gives 8. The container size of 1234 is not
        // carried over but computed anew, while the sample count of 3 is kept.
        std::int64_t windowBytes;
    } cases[] = {
        {"RIFF",
         WavBytes("RIFF")
             .chunk("LIST", labels)
             .chunk("fmt ", floatFormat)
             .chunk("JUNK", {1, 2, 3})
             .chunk("fact", fact)
             .chunk("data", samples)
             .chunk("LIST", labels)
             .finish(),
         WavBytes("RIFF")
             .chunk("fmt ", floatFormat)
             .chunk("fact", fact)
             .chunkWithSize("data", 8, {})
             .finish(8),
         8},
        {"RIFX, big-endian",
         WavBytes("RIFX")
             .chunk("fmt ", floatFormat)
             .chunk("cue ", Bytes(28, 0))
             .chunk("data", samples)
             .finish(),
         WavBytes("RIFX").chunk("fmt ", floatFormat).chunkWithSize("data", 8, {}).finish(8), 8},
        {"RF64, sizes in ds64",
         WavBytes("RF64")
             .chunk("ds64", ds64Body(1234, 6, 3))
             .chunk("fmt ", floatFormat)
             .chunk("LIST", labels)
             .chunkWithSize("data", 0xFFFFFFFF, samples)
             .chunk("LIST", labels)
             .finish(),
         rf64Head(6, 3), 6},
        {"RF64 cut short",
         WavBytes("RF64")
             .chunk("ds64", ds64Body(1234, 100, 3))
             .chunk("fmt ", floatFormat)
             .chunkWithSize("data", 0xFFFFFFFF, samples)
             .finish(),
         rf64Head(8, 3), 8},
        {"data cut short",
         WavBytes("RIFF").chunk("fmt ", floatFormat).chunkWithSize("data", 100, samples).finish(),
         WavBytes("RIFF").chunk("fmt ", floatFormat).chunkWithSize("data", 8, {}).finish(8), 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DecodingView> view = viewOf(c.file);
        ASSERT_TRUE(view.has_value());
        EXPECT_EQ(view->head, c.head);
        // The start is found by searching for the whole 8-byte ramp, so it holds for any mix of
        // chunks before the data, even where the window covers just 6 of those bytes.
        const auto dataAt = static_cast<std::int64_t>(
            std::search(c.file.begin(), c.file.end(), samples.begin(), samples.end()) -
            c.file.begin());
        EXPECT_EQ(view->windowStart, dataAt);
        EXPECT_EQ(view->windowBytes, c.windowBytes);
    }
}

// Neither a FLAC signature nor three bytes, too few for a four-letter chunk name, is taken for a
// broken WAVE file: both pass through unchanged.
TEST(DecodingView, OtherFilesAreShownWhole) {
    for (const Bytes& file :
         {Bytes{'f', 'L', 'a', 'C', 0, 0, 0, 34, 9, 9, 9, 9, 9, 9}, Bytes{'R', 'I', 'F'}}) {
        const std::optional<DecodingView> view = viewOf(file);
        ASSERT_TRUE(view.has_value());
        EXPECT_TRUE(view->head.empty());
        EXPECT_EQ(view->windowStart, 0);
        EXPECT_EQ(view->windowBytes, static_cast<std::int64_t>(file.size()));
    }
}

// Big-endian chunks after an AIFF head; sizes as declared, each odd body padded.
Bytes aiffBytes(const std::vector<std::pair<std::string, std::pair<std::uint32_t, Bytes>>>& chunks) {
    // The form's size stays zero, so the expected results cannot rest on it.
    Bytes file = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'A', 'I', 'F', 'F'};
    for (const auto& [id, chunk] : chunks) {
        file.insert(file.end(), id.begin(), id.end());
        // Highest byte first: a size of 13 is written as 0, 0, 0, 13. It is the declared size,
        // which may differ from the body's.
        for (int shift = 24; shift >= 0; shift -= 8) {
            file.push_back(static_cast<std::uint8_t>(chunk.first >> shift));
        }
        file.insert(file.end(), chunk.second.begin(), chunk.second.end());
        // The padding follows the real body, not the declared size. A 3-byte body takes 4 bytes,
        // and a reader that forgot the pad would look for the next chunk one byte early.
        if (chunk.second.size() % 2 != 0) {
            file.push_back(0);
        }
    }
    return file;
}

// A W64 head, a 5-byte "junk" chunk padded to 8 bytes, and a data chunk declaring
// dataBytes of which the samples given follow.
Bytes w64Bytes(std::uint64_t dataBytes, const Bytes& samples) {
    const Bytes riff = {'r', 'i', 'f', 'f', 0x2E, 0x91, 0xCF, 0x11,
                        0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
    // The array of five is four letters and their NUL; the NUL is dropped and the tail shared by
    // these chunk names follows. The opening riff name has a different tail and is spelled out
    // above.
    const auto guid = [](const char (&id)[5]) {
        return Bytes{static_cast<std::uint8_t>(id[0]), static_cast<std::uint8_t>(id[1]),
                     static_cast<std::uint8_t>(id[2]), static_cast<std::uint8_t>(id[3]),
                     0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
    };
    const auto size = [](std::uint64_t value) {
        Bytes bytes(8);
        storeU64(bytes.data(), value);
        return bytes;
    };
    Bytes file = riff;
    // Sizes in this format count the 24 bytes of chunk header, 16 of name and 8 of size. The junk
    // chunk thus declares 29 but occupies 32, since chunks start on multiples of 8. The file size
    // is left at zero.
    for (const Bytes& part : {size(0), guid("wave"), guid("junk"), size(24 + 5),
                              Bytes{1, 2, 3, 4, 5, 0, 0, 0}, guid("data"), size(24 + dataBytes),
                              samples}) {
        file.insert(file.end(), part.begin(), part.end());
    }
    return file;
}

// libsndfile shortens such files quietly; the view tells of them.
TEST(DecodingView, TheViewTellsWhetherTheSamplesAreCutShort) {
    // Eight bytes of the chunk come before the samples, so the whole body is 12 bytes: declaring
    // 12 is whole, declaring 13 is one byte short.
    const Bytes sound = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4};  // offset, block size, samples
    const Bytes name = {'a', 'b', 'c'};
    const struct {
        const char* name;
        Bytes file;
        // True when the data chunk declares more than the file holds, even by one byte, as with 9
        // declared and 8 present. A file with no sample chunk at all counts as not cut. In the
        // last W64 case the declared size, header included, is the largest 64-bit number, so
        // adding a file offset to it would wrap round to a small one.
        bool cutShort;
    } cases[] = {
        {"RIFF whole", WavBytes("RIFF").chunk("fmt ", floatFormat).chunk("data", samples).finish(),
         false},
        {"RIFF cut",
         WavBytes("RIFF").chunk("fmt ", floatFormat).chunkWithSize("data", 9, samples).finish(),
         true},
        {"RF64 cut", WavBytes("RF64")
                         .chunk("ds64", ds64Body(0, 16, 2))
                         .chunk("fmt ", floatFormat)
                         .chunkWithSize("data", 0xFFFFFFFF, samples)
                         .finish(),
         true},
        {"AIFF whole, after an odd chunk",
         aiffBytes({{"NAME", {3, name}}, {"SSND", {12, sound}}}), false},
        {"AIFF cut, after an odd chunk", aiffBytes({{"NAME", {3, name}}, {"SSND", {13, sound}}}),
         true},
        {"AIFF without samples", aiffBytes({{"NAME", {3, name}}}), false},
        {"W64 whole, after an unaligned chunk", w64Bytes(4, {1, 2, 3, 4}), false},
        {"W64 cut, after an unaligned chunk", w64Bytes(5, {1, 2, 3, 4}), true},
        {"W64 of a size past any file", w64Bytes(~std::uint64_t{0} - 24, {1, 2, 3, 4}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DecodingView> view = viewOf(c.file);
        // A shortened file still gets a view; the flag is the only sign of the loss.
        ASSERT_TRUE(view.has_value());
        EXPECT_EQ(view->cutShort, c.cutShort);
    }
}

// A file that starts as WAVE but cannot be described yields no view, rather than being shown whole
// as a foreign file is. The format must come before the data, lie inside the file and be of a
// plausible size, and RF64 needs its ds64.
TEST(DecodingView, ARiffFileWithoutADescribedDataChunkIsRefused) {
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"data before its format",
         WavBytes("RIFF").chunk("data", samples).chunk("fmt ", floatFormat).finish()},
        {"no data chunk", WavBytes("RIFF").chunk("fmt ", floatFormat).finish()},
        {"format past the end", WavBytes("RIFF").chunkWithSize("fmt ", 400, floatFormat).finish()},
        {"a format too large to be one",
         WavBytes("RIFF").chunk("fmt ", Bytes(70'000, 1)).chunk("data", samples).finish()},
        {"not a WAVE form",
         [] {
             Bytes file =
                 WavBytes("RIFF").chunk("fmt ", floatFormat).chunk("data", samples).finish();
             // The form type sits at offset 8, after the four-letter name and the 4-byte size.
             // Overwriting it leaves the chunks valid, so the type alone causes the refusal.
             std::copy_n("AVI ", 4, file.begin() + 8);
             return file;
         }()},
        {"RF64 without ds64",
         WavBytes("RF64").chunk("fmt ", floatFormat).chunk("data", samples).finish()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(viewOf(c.file).has_value());
    }
}

}  // namespace
}  // namespace tessarune
