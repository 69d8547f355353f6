// A read-only view of part of an open file, mapped into memory where the system allows it,
// so that a reader looks at the file's own pages instead of a copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tessarune {

class MappedFile {
public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    // Maps length bytes from offset on of the file open as fd. False when the file cannot be
    // mapped (a FIFO, a file system without mapping, no address space left); the view is
    // then empty and the caller reads the file instead. Zero bytes always map.
    [[nodiscard]] bool map(int fd, std::int64_t offset, std::size_t length);
    std::span<const std::uint8_t> bytes() const { return {first_, length_}; }

private:
    void unmap();

    void* mapping_ = nullptr;
    std::size_t mappedLength_ = 0;
    const std::uint8_t* first_ = nullptr;
    std::size_t length_ = 0;
};

// Lets tests stand in for a file that cannot be mapped: with false, every map fails.
void setFileMappingAllowed(bool allowed);

}  // namespace tessarune
