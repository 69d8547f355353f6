// The 206-byte attribute block: part of every document and, byte for byte, the payload of
// the "ATTR" chunk of the program's WAV files.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tessarune {

// Packed to its file size, so its fields are unaligned: copy them (int v = block.peakLevel)
// rather than binding references or pointers to them.
#pragma pack(push, 1)
struct AttributeBlock {
    std::int32_t baseline;      // centre value of a sample: 128 (8-bit) or 32768 (16-bit)
    std::int32_t topFrequency;  // Hz, highest frequency estimate
    std::int32_t peakLevel;     // largest magnitude relative to the centre
    std::int8_t attributesPresent;  // non-zero: saved with an "ATTR" chunk
    // Settings of a synthesis feature this version does not offer: kept and written back.
    std::array<std::uint8_t, 193> synthesisSettings;
};
#pragma pack(pop)

inline constexpr std::size_t attributeBlockBytes = 206;
static_assert(sizeof(AttributeBlock) == attributeBlockBytes);
static_assert(offsetof(AttributeBlock, attributesPresent) == 12);
static_assert(offsetof(AttributeBlock, synthesisSettings) == 13);

namespace detail {

// Offsets are within the whole block, as the synthesis settings are documented.
constexpr AttributeBlock makeAttributeTemplate() {
    AttributeBlock block{32768, 0, 0, 0, {}};
    auto byteAt = [&block](std::size_t offset) -> std::uint8_t& {
        return block.synthesisSettings[offset - 13];
    };
    auto floatAt = [&byteAt](std::size_t offset, float value) {
        const auto bits = std::bit_cast<std::uint32_t>(value);
        for (std::size_t i = 0; i < 4; ++i) {
            byteAt(offset + i) = static_cast<std::uint8_t>(bits >> (8 * i));
        }
    };
    byteAt(14) = 1;
    byteAt(24) = 4;
    floatAt(26, 261.63f);
    constexpr std::array<std::size_t, 10> firstOffsets{90,  98,  102, 106, 114,
                                                       118, 122, 126, 130, 134};
    constexpr std::array<float, 10> firstValues{0.25f, 6.4f, 0.07f, 2.0f, 3.7f,
                                                1.26f, 1.0f, 1.0f,  0.5f, 1.0f};
    byteAt(142) = 1;
    constexpr std::array<std::size_t, 10> secondOffsets{148, 156, 160, 164, 172,
                                                        176, 180, 184, 188, 192};
    constexpr std::array<float, 10> secondValues{261.63f, 6.4f, 0.07f, 2.0f, 3.7f,
                                                 1.26f,   0.1f, 0.1f,  0.5f, 0.1f};
    for (std::size_t i = 0; i < firstOffsets.size(); ++i) {
        floatAt(firstOffsets[i], firstValues[i]);
        floatAt(secondOffsets[i], secondValues[i]);
    }
    byteAt(200) = 1;
    byteAt(201) = 1;
    return block;
}

}  // namespace detail

// The attributes of a fresh document slot.
inline constexpr AttributeBlock attributeTemplate = detail::makeAttributeTemplate();

void baselineForBits(AttributeBlock& attributes, int bitsPerSample);

void encodeAttributeBlock(const AttributeBlock& attributes,
                          std::span<std::uint8_t, attributeBlockBytes> bytes);
AttributeBlock decodeAttributeBlock(std::span<const std::uint8_t, attributeBlockBytes> bytes);

}  // namespace tessarune
