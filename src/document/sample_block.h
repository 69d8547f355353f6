// A document's sample memory: one heap block whose capacity may exceed the bytes in use.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

namespace tessarune {

class SampleBlock {
public:
    SampleBlock() = default;
    // A moved-from block is empty, capacity included.
    SampleBlock(SampleBlock&& other) noexcept
        : bytes_(std::move(other.bytes_)), capacity_(std::exchange(other.capacity_, 0)) {}
    SampleBlock& operator=(SampleBlock&& other) noexcept {
        bytes_ = std::move(other.bytes_);
        capacity_ = std::exchange(other.capacity_, 0);
        return *this;
    }

    std::uint8_t* data() { return bytes_.get(); }
    const std::uint8_t* data() const { return bytes_.get(); }
    std::int32_t capacity() const { return capacity_; }
    bool hasBuffer() const { return bytes_ != nullptr; }

    // A new block of the given size, contents undefined. On failure nothing changes.
    [[nodiscard]] bool allocate(std::int32_t bytes);
    // Grows the block, keeping its bytes. On failure nothing changes.
    [[nodiscard]] bool grow(std::int32_t bytes);
    void release();

private:
    struct Free {
        void operator()(std::uint8_t* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<std::uint8_t, Free> bytes_;
    std::int32_t capacity_ = 0;
};

// Lets tests stand in for a machine without the memory for a large block: larger requests
// fail as an exhausted heap would. Negative means no limit.
void setSampleAllocationLimit(std::int64_t bytes);

}  // namespace tessarune
