// The effects' parameter records travel in an operation's 14-byte parameter block: their
// fields in order, packed, little-endian, so that the same settings always give the same
// bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "document/edit_record.h"
#include "formats/little_endian.h"

namespace tessarune {

// Calls chain, and their order is the layout: the reader must make the same calls in the same
// order.
class ParameterWriter {
public:
    ParameterWriter& int8(std::int8_t v) {
        block_[at(1)] = static_cast<std::uint8_t>(v);
        return *this;
    }
    ParameterWriter& int16(std::int16_t v) {
        storeU16(&block_[at(2)], static_cast<std::uint16_t>(v));
        return *this;
    }
    ParameterWriter& int32(std::int32_t v) {
        storeU32(&block_[at(4)], static_cast<std::uint32_t>(v));
        return *this;
    }
    ParameterWriter& float32(float v) {
        storeF32(&block_[at(4)], v);
        return *this;
    }
    // Refers into the writer, so a block built by a temporary writer must be copied before the
    // full expression ends, as returning it by value does.
    const ParameterBlock& block() const { return block_; }

private:
    // Gives a field's offset and moves past it: int8 then int32 take offsets 0 and 1 and leave
    // next_ at 5. The fields together must fit the block.
    std::size_t at(std::size_t bytes) {
        const std::size_t offset = next_;
        next_ += bytes;
        return offset;
    }
    // Zeroed so that bytes no field fills are the same in every block.
    ParameterBlock block_{};
    std::size_t next_ = 0;
};

class ParameterReader {
public:
    explicit ParameterReader(const ParameterBlock& block) : block_(block) {}
    std::int8_t int8() { return static_cast<std::int8_t>(block_[at(1)]); }
    std::int16_t int16() { return loadI16(&block_[at(2)]); }
    std::int32_t int32() { return static_cast<std::int32_t>(loadU32(&block_[at(4)])); }
    float float32() { return loadF32(&block_[at(4)]); }

private:
    std::size_t at(std::size_t bytes) {
        const std::size_t offset = next_;
        next_ += bytes;
        return offset;
    }
    // Not a copy: the block must outlive the reader.
    const ParameterBlock& block_;
    std::size_t next_ = 0;
};

}  // namespace tessarune
