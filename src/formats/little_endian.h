// Little-endian loads and stores of file fields, independent of the host's byte order.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace tessarune {

constexpr std::uint16_t loadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

constexpr std::int16_t loadI16(const std::uint8_t* p) {
    // Goes through the unsigned load, so the top bit becomes the sign: bytes FF FF load as 65535
    // and return as -1.
    return static_cast<std::int16_t>(loadU16(p));
}

constexpr std::uint32_t loadU32(const std::uint8_t* p) {
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

constexpr std::int32_t loadI32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(loadU32(p));
}

constexpr void storeU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

constexpr void storeU32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

constexpr std::uint64_t loadU64(const std::uint8_t* p) {
    // The low half lies first. The high half is widened before the shift, since shifting a 32-bit
    // value by 32 is undefined.
    return loadU32(p) | (std::uint64_t{loadU32(p + 4)} << 32);
}

constexpr void storeU64(std::uint8_t* p, std::uint64_t v) {
    storeU32(p, static_cast<std::uint32_t>(v));
    storeU32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

constexpr void storeI32(std::uint8_t* p, std::int32_t v) {
    storeU32(p, static_cast<std::uint32_t>(v));
}

// Stores the bit pattern, not a converted number: 1.0f is 0x3F800000 and is written as 00 00 80
// 3F.
constexpr void storeF32(std::uint8_t* p, float v) { storeU32(p, std::bit_cast<std::uint32_t>(v)); }

constexpr float loadF32(const std::uint8_t* p) { return std::bit_cast<float>(loadU32(p)); }

// A chunk id such as "fmt " as four characters.
using FourCC = std::array<char, 4>;

// Takes four characters and the closing NUL, which is dropped; a literal of another length does
// not compile.
constexpr FourCC fourCC(const char (&text)[5]) { return {text[0], text[1], text[2], text[3]}; }

// The id as the little-endian number it reads as in a file, for switching on chunk ids.
constexpr std::uint32_t fourCCValue(const FourCC& id) {
    // The step through an unsigned byte keeps a char of 0x80 or more, where char is signed, from
    // filling the higher bytes with ones. "fmt " gives 0x20746D66.
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(id[0])) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(id[1])) << 8) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(id[2])) << 16) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(id[3])) << 24);
}

// Being constexpr, it can stand in a case label.
constexpr std::uint32_t fourCCValue(const char (&text)[5]) { return fourCCValue(fourCC(text)); }

constexpr FourCC loadFourCC(const std::uint8_t* p) {
    return {static_cast<char>(p[0]), static_cast<char>(p[1]), static_cast<char>(p[2]),
            static_cast<char>(p[3])};
}

constexpr void storeFourCC(std::uint8_t* p, const FourCC& id) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(id[i]);
    }
}

}  // namespace tessarune
