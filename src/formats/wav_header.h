// The canonical 44-byte RIFF/WAVE header; it is also each document's format descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/little_endian.h"

namespace tessarune {

struct WavHeader {
    FourCC riffId;
    std::uint32_t riffSize;  // dataSize + 36 when written
    FourCC waveId;
    FourCC fmtId;
    std::uint32_t fmtSize;  // as read; 16 when written
    std::uint16_t formatTag;
    std::uint16_t channels;
    std::uint32_t sampleRate;
    std::uint32_t byteRate;  // sampleRate * blockAlign
    std::uint16_t blockAlign;
    std::uint16_t bitsPerSample;
    FourCC dataId;
    std::uint32_t dataSize;
};

inline constexpr std::size_t wavHeaderBytes = 44;
static_assert(sizeof(WavHeader) == wavHeaderBytes);
static_assert(offsetof(WavHeader, formatTag) == 20 && offsetof(WavHeader, sampleRate) == 24);
static_assert(offsetof(WavHeader, blockAlign) == 32 && offsetof(WavHeader, dataSize) == 40);

// 44100 Hz, 16-bit, stereo, no data.
inline constexpr WavHeader headerTemplate{
    fourCC("RIFF"), 36, fourCC("WAVE"), fourCC("fmt "), 16, 1, 2, 44100, 176400, 4, 16,
    fourCC("data"), 0,
};

// The layouts a document holds: 8 or 16 bits, mono or stereo, frames packed without padding,
// so that a block's samples lie next to each other.
constexpr bool isPackedLayout(const WavHeader& header) {
    return (header.bitsPerSample == 8 || header.bitsPerSample == 16) &&
           (header.channels == 1 || header.channels == 2) &&
           header.blockAlign == header.channels * (header.bitsPerSample / 8);
}

void encodeWavHeader(const WavHeader& header, std::span<std::uint8_t, wavHeaderBytes> bytes);
WavHeader decodeWavHeader(std::span<const std::uint8_t, wavHeaderBytes> bytes);

}  // namespace tessarune
