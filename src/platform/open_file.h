// An open file descriptor, closed with its owner.
#pragma once

#include <cstdint>
#include <span>
#include <utility>

namespace tessarune {

class OpenFile {
public:
    OpenFile() = default;
    explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
    OpenFile(OpenFile&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    OpenFile& operator=(OpenFile&& other) noexcept {
        if (this != &other) {
            close();
            descriptor_ = std::exchange(other.descriptor_, -1);
        }
        return *this;
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() { close(); }

    // The descriptor of a stream's file, held apart from the stream; none when it fails.
    static OpenFile sharing(int streamDescriptor);

    bool isOpen() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }
    // The descriptor, no longer closed by this object.
    int release() { return std::exchange(descriptor_, -1); }

private:
    void close();

    int descriptor_ = -1;
};

// Reads up to bytes.size() bytes at offset, on through interruptions: the count read, short
// only at the file's end, or -1 on an error.
std::int64_t readAt(int descriptor, std::span<std::uint8_t> bytes, std::int64_t offset);

}  // namespace tessarune
