#include "formats/decoding_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "formats/little_endian.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using testing::Bytes;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::optional<DecodingView> viewOf(Bytes bytes) {
    const std::unique_ptr<std::FILE, FileCloser> file(::fmemopen(bytes.data(), bytes.size(), "rb"));
    return decodingViewOf(file.get());
}

// A file of the RIFF family, chunk by chunk, with sizes in either byte order.
class RiffBytes {
  public:
    RiffBytes(const std::string& id, std::uint32_t riffSize, bool bigEndian)
        : bigEndian_(bigEndian) {
        text(id);
        size(riffSize);
        text("WAVE");
    }

    RiffBytes& chunk(const std::string& id, const Bytes& body) {
        return chunkWithSize(id, static_cast<std::uint32_t>(body.size()), body);
    }

    RiffBytes& chunkWithSize(const std::string& id, std::uint32_t declared, const Bytes& body) {
        text(id);
        size(declared);
        bytes_.insert(bytes_.end(), body.begin(), body.end());
        if (body.size() % 2 != 0) {
            bytes_.push_back(0);
        }
        return *this;
    }

    const Bytes& bytes() const { return bytes_; }

  private:
    void text(const std::string& id) { bytes_.insert(bytes_.end(), id.begin(), id.end()); }

    void size(std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            const int shift = bigEndian_ ? 24 - 8 * i : 8 * i;
            bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }

    bool bigEndian_;
    Bytes bytes_;
};

Bytes u64(std::uint64_t value) {
    Bytes bytes(8);
    storeU64(bytes.data(), value);
    return bytes;
}

Bytes ds64Body(std::uint64_t riffSize, std::uint64_t dataSize, std::uint64_t frames) {
    Bytes body = u64(riffSize);
    const Bytes data = u64(dataSize);
    const Bytes count = u64(frames);
    body.insert(body.end(), data.begin(), data.end());
    body.insert(body.end(), count.begin(), count.end());
    body.insert(body.end(), 4, 0);  // no table
    return body;
}

const Bytes floatFormat = testing::formatBody({3, 1, 8000, 32, std::nullopt, 2});
const Bytes fact = {2, 0, 0, 0};
const Bytes samples = testing::rampBytes(8);
const Bytes labels = testing::labelListBody({{"labl", 1, "take"}});

// Only what describes the samples is shown, in the order a decoder expects, with sizes that
// tell of the view: the lists, the odd chunk and whatever follows the data are left out.
TEST(DecodingView, ARiffFileShowsItsDescriptionAndItsSamples) {
    const struct {
        const char* name;
        Bytes file;
        Bytes head;
        std::int64_t windowBytes;
    } cases[] = {
        {"RIFF",
         RiffBytes("RIFF", 0, false)
             .chunk("LIST", labels)
             .chunk("fmt ", floatFormat)
             .chunk("JUNK", {1, 2, 3})
             .chunk("fact", fact)
             .chunk("data", samples)
             .chunk("LIST", labels)
             .bytes(),
         RiffBytes("RIFF", 4 + 8 + 18 + 8 + 4 + 8 + 8, false)
             .chunk("fmt ", floatFormat)
             .chunk("fact", fact)
             .chunkWithSize("data", 8, {})
             .bytes(),
         8},
        {"RIFX, big-endian",
         RiffBytes("RIFX", 0, true)
             .chunk("fmt ", floatFormat)
             .chunk("cue ", Bytes(28, 0))
             .chunk("data", samples)
             .bytes(),
         RiffBytes("RIFX", 4 + 8 + 18 + 8 + 8, true)
             .chunk("fmt ", floatFormat)
             .chunkWithSize("data", 8, {})
             .bytes(),
         8},
        {"RF64, sizes in ds64",
         RiffBytes("RF64", 0xFFFFFFFF, false)
             .chunk("ds64", ds64Body(1234, 6, 3))
             .chunk("fmt ", floatFormat)
             .chunk("LIST", labels)
             .chunkWithSize("data", 0xFFFFFFFF, samples)
             .chunk("LIST", labels)
             .bytes(),
         RiffBytes("RF64", 0xFFFFFFFF, false)
             .chunk("ds64", ds64Body(4 + 36 + 26 + 8 + 6, 6, 3))
             .chunk("fmt ", floatFormat)
             .chunkWithSize("data", 0xFFFFFFFF, {})
             .bytes(),
         6},
        {"RF64 cut short",
         RiffBytes("RF64", 0xFFFFFFFF, false)
             .chunk("ds64", ds64Body(1234, 100, 3))
             .chunk("fmt ", floatFormat)
             .chunkWithSize("data", 0xFFFFFFFF, samples)
             .bytes(),
         RiffBytes("RF64", 0xFFFFFFFF, false)
             .chunk("ds64", ds64Body(4 + 36 + 26 + 8 + 8, 8, 3))
             .chunk("fmt ", floatFormat)
             .chunkWithSize("data", 0xFFFFFFFF, {})
             .bytes(),
         8},
        {"data cut short",
         RiffBytes("RIFF", 0, false)
             .chunk("fmt ", floatFormat)
             .chunkWithSize("data", 100, samples)
             .bytes(),
         RiffBytes("RIFF", 4 + 26 + 8 + 8, false)
             .chunk("fmt ", floatFormat)
             .chunkWithSize("data", 8, {})
             .bytes(),
         8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DecodingView> view = viewOf(c.file);
        ASSERT_TRUE(view.has_value());
        EXPECT_EQ(view->head, c.head);
        const auto dataAt = static_cast<std::int64_t>(
            std::search(c.file.begin(), c.file.end(), samples.begin(), samples.end()) -
            c.file.begin());
        EXPECT_EQ(view->windowStart, dataAt);
        EXPECT_EQ(view->windowBytes, c.windowBytes);
    }
}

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

TEST(DecodingView, ARiffFileWithoutADescribedDataChunkIsRefused) {
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"data before its format",
         RiffBytes("RIFF", 0, false).chunk("data", samples).chunk("fmt ", floatFormat).bytes()},
        {"no data chunk", RiffBytes("RIFF", 0, false).chunk("fmt ", floatFormat).bytes()},
        {"format past the end",
         RiffBytes("RIFF", 0, false).chunkWithSize("fmt ", 400, floatFormat).bytes()},
        {"a format too large to be one", RiffBytes("RIFF", 0, false)
                                             .chunk("fmt ", Bytes(70'000, 1))
                                             .chunk("data", samples)
                                             .bytes()},
        {"not a WAVE form",
         [] {
             Bytes file = RiffBytes("RIFF", 0, false)
                              .chunk("fmt ", floatFormat)
                              .chunk("data", samples)
                              .bytes();
             std::copy_n("AVI ", 4, file.begin() + 8);
             return file;
         }()},
        {"RF64 without ds64", RiffBytes("RF64", 0xFFFFFFFF, false)
                                  .chunk("fmt ", floatFormat)
                                  .chunk("data", samples)
                                  .bytes()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(viewOf(c.file).has_value());
    }
}

}  // namespace
}  // namespace tessarune
