// MappedFile on real files: views that start anywhere in a page, and the files that cannot
// be mapped.
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "support/temporary_directory.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

// Keeps the descriptor from openBytes in fd_, so that a test ended early by an ASSERT still has it
// closed in TearDown.
class MappedFileTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        setFileMappingAllowed(true);
    }
    // Meant for one call in a test: a second would overwrite fd_ and leave the first descriptor
    // open.
    int openBytes(const std::vector<std::uint8_t>& bytes) {
        const std::string path = directory_.file("bytes");
        testing::writeFileBytes(path, bytes);
        fd_ = ::open(path.c_str(), O_RDONLY);
        return fd_;
    }

    testing::TemporaryDirectory directory_;
    int fd_ = -1;
};

TEST_F(MappedFileTest, AViewHoldsTheBytesAskedForWhereverTheyStart) {
    std::vector<std::uint8_t> bytes(3 * 4096 + 100);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // 4096 * 13 is a multiple of 256, so without the added page number the pages would hold
        // equal bytes and a view one page off would pass.
        bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 4096);
    }
    const int fd = openBytes(bytes);
    ASSERT_GE(fd, 0);
    struct Case {
        std::int64_t offset;
        std::size_t length;
    };
    // With pages of 4096 bytes the cases start at a page's first byte, inside a page and on its
    // last byte; {4095, 2} crosses into the next page, and the last asks for byte 12387, the final
    // one of 12388.
    const Case cases[] = {{0, bytes.size()}, {44, 1000}, {4095, 2}, {4096, 4096},
                          {5000, bytes.size() - 5000}, {static_cast<std::int64_t>(bytes.size()) - 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.offset << " + " << c.length);
        MappedFile mapped;
        ASSERT_TRUE(mapped.map(fd, c.offset, c.length));
        const std::span<const std::uint8_t> view = mapped.bytes();
        ASSERT_EQ(view.size(), c.length);
        EXPECT_TRUE(std::equal(view.begin(), view.end(),
                               bytes.begin() + static_cast<std::ptrdiff_t>(c.offset)));
    }
}

TEST_F(MappedFileTest, ZeroBytesAlwaysMapAndARefusalLeavesTheViewEmpty) {
    const int fd = openBytes(std::vector<std::uint8_t>(100, 7));
    ASSERT_GE(fd, 0);
    MappedFile mapped;
    EXPECT_TRUE(mapped.map(fd, 10, 0));
    EXPECT_TRUE(mapped.bytes().empty());
    ASSERT_TRUE(mapped.map(fd, 10, 20));
    // A view of 20 bytes stands at this point, so the empty view checked after the refusal shows
    // that a failed map drops the old one.
    setFileMappingAllowed(false);
    EXPECT_FALSE(mapped.map(fd, 10, 20));
    EXPECT_TRUE(mapped.bytes().empty());
    EXPECT_TRUE(mapped.map(fd, 10, 0));
    EXPECT_FALSE(MappedFile().map(-1, 0, 10));
}

TEST_F(MappedFileTest, AFifoIsNotMapped) {
    const std::string path = directory_.file("pipe");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // Open for reading and writing, so that the open does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    MappedFile mapped;
    EXPECT_FALSE(mapped.map(fd, 0, 10));
    EXPECT_TRUE(mapped.bytes().empty());
    ::close(fd);
}

}  // namespace
}  // namespace tessarune
