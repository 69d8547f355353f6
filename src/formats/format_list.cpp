/*
 * Translates in both directions between a header's rate, sample width and channel count and one
 * small index that packs them as bits.
 */
#include "formats/format_list.h"

namespace tessarune {

std::uint16_t formatFromIndex(WavHeader& header, int index) {
    header.channels = static_cast<std::uint16_t>((index & 1) + 1);
    header.bitsPerSample = (index & 2) != 0 ? 16 : 8;
    switch (index >> 2) {
        case 0: header.sampleRate = 11025; break;
        case 1: header.sampleRate = 22050; break;
        case 2: header.sampleRate = 44100; break;
        default: break;
    }
    // Index 7 is 22050 Hz, 16-bit stereo: 16 * 2 / 8 = 4 bytes a frame, 88200 a second.
    header.blockAlign = static_cast<std::uint16_t>(header.bitsPerSample * header.channels / 8);
    header.byteRate = header.sampleRate * header.blockAlign;
    return header.blockAlign;
}

int formatIndexOf(const WavHeader& header) {
    int index = 0;
    switch (header.sampleRate) {
        case 11025: index = 0; break;
        case 22050: index = 4; break;
        case 44100: index = 8; break;
        default: return -1;
    }
    // A width other than 16 counts as 8-bit, and a channel count other than 2 as mono.
    if (header.bitsPerSample == 16) {
        index += 2;
    }
    if (header.channels == 2) {
        index += 1;
    }
    return index;
}

}  // namespace tessarune
