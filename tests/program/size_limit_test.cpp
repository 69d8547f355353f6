// Documents at and past 2 GB of samples, made as sparse files: the largest opens and saves
// whole, a larger file and a result past the limit are refused with their own messages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "document/command_ids.h"
#include "document/messages.h"
#include "editing/edit_messages.h"
#include "formats/little_endian.h"
#include "program/document_files.h"
#include "support/app_test.h"

namespace tessarune {
namespace {

using testing::warning;

// Gigabytes of memory and seconds of reading: not under the sanitizers.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool largeDocumentsFit = false;
#else
constexpr bool largeDocumentsFit = true;
#endif

constexpr std::int64_t largestData = 2'147'483'644;  // whole 4-byte frames under 2^31

class SizeLimit : public testing::AppTest {
protected:
    // A 16-bit 44.1 kHz WAV file of dataBytes bytes of silence, but for its first and last
    // sample bytes, without writing the silence.
    std::string sparseWav(const std::string& name, std::uint16_t channels,
                          std::int64_t dataBytes) {
        const std::string path = directory.file(name);
        testing::Bytes header = testing::canonicalWav(channels, 16, 44100, {});
        storeU32(&header[4], static_cast<std::uint32_t>(36 + dataBytes));
        storeU32(&header[40], static_cast<std::uint32_t>(dataBytes));
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, header.data(), header.size()), 44);
        EXPECT_EQ(::ftruncate(fd, 44 + dataBytes), 0);
        EXPECT_EQ(::pwrite(fd, &firstByte, 1, 44), 1);
        EXPECT_EQ(::pwrite(fd, &lastByte, 1, 44 + dataBytes - 1), 1);
        ::close(fd);
        return path;
    }

    static constexpr std::uint8_t firstByte = 0x33;
    static constexpr std::uint8_t lastByte = 0x5A;
};

TEST_F(SizeLimit, TheLargestDocumentOpensWithEveryByteAndSavesWhole) {
    if (!largeDocumentsFit) {
        GTEST_SKIP() << "2 GB of samples";
    }
    const std::string path = sparseWav("largest.wav", 2, largestData);
    openPath(path);
    ASSERT_EQ(documentTable.documentCount, 1);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(current().dataBytes, largestData);
    EXPECT_EQ(current().windowLength, largestData);
    EXPECT_EQ(current().samples.data()[0], firstByte);
    EXPECT_EQ(current().samples.data()[largestData - 1], lastByte);

    current().modified = true;
    run(command::save);
    EXPECT_TRUE(platform.messages.empty());
    struct stat saved {};
    ASSERT_EQ(::stat(path.c_str(), &saved), 0);
    EXPECT_GE(saved.st_size, 44 + largestData);
    std::uint8_t last = 0;
    const int fd = ::open(path.c_str(), O_RDONLY);
    EXPECT_EQ(::pread(fd, &last, 1, 44 + largestData - 1), 1);
    ::close(fd);
    EXPECT_EQ(last, lastByte);
}

TEST_F(SizeLimit, AFileOfMoreThan2GbIsRefusedWithItsOwnMessage) {
    openPath(sparseWav("three.wav", 2, 3'000'000'000));
    EXPECT_EQ(documentTable.documentCount, 0);
    EXPECT_EQ(platform.messages,
              std::vector{warning(messages::fileTooLarge, messages::errorLoadingFile)});
}

TEST_F(SizeLimit, AResultPast2GbIsRefusedAndChangesNothing) {
    if (!largeDocumentsFit) {
        GTEST_SKIP() << "1.2 GB of samples";
    }
    openPath(sparseWav("long.wav", 1, 1'200'000'000));
    ASSERT_EQ(documentTable.documentCount, 1);
    const auto refusedUnchanged = [this] {
        EXPECT_EQ(platform.messages,
                  std::vector{warning(messages::resultTooLarge, messages::memoryError)});
        EXPECT_EQ(current().dataBytes, 1'200'000'000);
        EXPECT_EQ(documentTable.currentHeader->channels, 1);
        EXPECT_FALSE(current().modified);
        platform.messages.clear();
    };
    run(command::convertToStereo);
    refusedUnchanged();
    // Pasting the 1.2 GB before themselves would make 2.4 GB.
    run(command::selectAll);
    run(command::copy);
    selectFrames(0, 0);
    run(command::paste);
    refusedUnchanged();
}

}  // namespace
}  // namespace tessarune
