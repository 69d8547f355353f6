// The twelve standard formats. The index is a bit code: bit 0 stereo, bit 1 16-bit,
// bits 2 and 3 the rate (0 = 11025 Hz, 1 = 22050 Hz, 2 = 44100 Hz).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "formats/wav_header.h"

namespace tessarune {

struct StandardFormat {
    std::string_view name;
    std::uint32_t sampleRate;
    std::uint16_t bitsPerSample;
    std::uint16_t channels;
    std::uint16_t blockAlign;
    std::uint32_t byteRate;
};

using FormatList = std::array<StandardFormat, 12>;

// In the order in which the names fill the format combo boxes.
inline constexpr FormatList formatList{{
    {"11025 Hz, 8-bit Mono", 11025, 8, 1, 1, 11025},
    {"11025 Hz, 8-bit Stereo", 11025, 8, 2, 2, 22050},
    {"11025 Hz, 16-bit Mono", 11025, 16, 1, 2, 22050},
    {"11025 Hz, 16-bit Stereo", 11025, 16, 2, 4, 44100},
    {"22050 Hz, 8-bit Mono", 22050, 8, 1, 1, 22050},
    {"22050 Hz, 8-bit Stereo", 22050, 8, 2, 2, 44100},
    {"22050 Hz, 16-bit Mono", 22050, 16, 1, 2, 44100},
    {"22050 Hz, 16-bit Stereo", 22050, 16, 2, 4, 88200},
    {"44100 Hz, 8-bit Mono", 44100, 8, 1, 1, 44100},
    {"44100 Hz, 8-bit Stereo", 44100, 8, 2, 2, 88200},
    {"44100 Hz, 16-bit Mono", 44100, 16, 1, 2, 88200},
    {"44100 Hz, 16-bit Stereo", 44100, 16, 2, 4, 176400},
}};

// Fills the format fields of the header from a list index and returns its blockAlign.
// An index whose rate bits name no rate (such as -1) leaves sampleRate unchanged.
std::uint16_t formatFromIndex(WavHeader& header, int index);

// The list index of the header's format, or -1 for a rate outside the list.
int formatIndexOf(const WavHeader& header);

// 44100 Hz, 16-bit stereo: what New makes when nothing else is chosen.
inline constexpr int defaultFormatIndex = 11;

// The entry a format list shows for a document's format index: its own, or the default for
// a format outside the list.
inline int listedFormatOrDefault(int formatIndex) {
    return formatIndex >= 0 && formatIndex < static_cast<int>(formatList.size()) ? formatIndex
                                                                                 : defaultFormatIndex;
}

}  // namespace tessarune
