/*
 * Moves the header between struct and file bytes at fixed offsets, leaving byte order to the
 * little-endian helpers. Encoding and decoding mirror each other, and neither checks a value.
 */
#include "formats/wav_header.h"

namespace tessarune {

void encodeWavHeader(const WavHeader& header, std::span<std::uint8_t, wavHeaderBytes> bytes) {
    std::uint8_t* p = bytes.data();
    storeFourCC(p + 0, header.riffId);
    storeU32(p + 4, header.riffSize);
    storeFourCC(p + 8, header.waveId);
    storeFourCC(p + 12, header.fmtId);
    storeU32(p + 16, header.fmtSize);
    storeU16(p + 20, header.formatTag);
    storeU16(p + 22, header.channels);
    storeU32(p + 24, header.sampleRate);
    storeU32(p + 28, header.byteRate);
    storeU16(p + 32, header.blockAlign);
    storeU16(p + 34, header.bitsPerSample);
    storeFourCC(p + 36, header.dataId);
    storeU32(p + 40, header.dataSize);
}

WavHeader decodeWavHeader(std::span<const std::uint8_t, wavHeaderBytes> bytes) {
    const std::uint8_t* p = bytes.data();
    // These values fill the members in declaration order, so reordering WavHeader means reordering
    // them too.
    return WavHeader{
        loadFourCC(p + 0), loadU32(p + 4),  loadFourCC(p + 8), loadFourCC(p + 12),
        loadU32(p + 16),   loadU16(p + 20), loadU16(p + 22),   loadU32(p + 24),
        loadU32(p + 28),   loadU16(p + 32), loadU16(p + 34),   loadFourCC(p + 36),
        loadU32(p + 40),
    };
}

}  // namespace tessarune
