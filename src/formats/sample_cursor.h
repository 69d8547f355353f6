// The four sample layouts and the cursor that reads and writes one frame's channel values
// (formats/sample_access.h says how a sample holds its value). A stereo frame holds the left
// sample first.
#pragma once

#include <cstdint>

#include "formats/sample_access.h"

namespace tessarune {

// Bit 0 set: stereo; bit 1 set: 16-bit.
using FormatCode = std::int8_t;
inline constexpr FormatCode mono8 = 0;
inline constexpr FormatCode stereo8 = 1;
inline constexpr FormatCode mono16 = 2;
inline constexpr FormatCode stereo16 = 3;

// Source layout + 4 x target layout.
using ConversionCode = std::int8_t;

// Only exactly 16 bits counts as 16-bit and only exactly 2 channels as stereo.
constexpr FormatCode formatCodeOf(int channels, int bitsPerSample) {
    return static_cast<FormatCode>((bitsPerSample == 16 ? 2 : 0) + (channels == 2 ? 1 : 0));
}

constexpr ConversionCode conversionCodeOf(int sourceChannels, int sourceBits, int targetChannels,
                                          int targetBits) {
    return static_cast<ConversionCode>(formatCodeOf(sourceChannels, sourceBits) +
                                       4 * formatCodeOf(targetChannels, targetBits));
}

constexpr bool isStereo(FormatCode layout) {
    return (layout & 1) != 0;
}
constexpr bool isWide(FormatCode layout) {
    return (layout & 2) != 0;
}

// Bytes of one sample and of one frame of the layout.
constexpr int sampleBytesOf(FormatCode layout) {
    return isWide(layout) ? 2 : 1;
}
constexpr int frameBytes(FormatCode layout) {
    return sampleBytesOf(layout) * (isStereo(layout) ? 2 : 1);
}

// visit.template operator()<layout>() with the layout as a constant, so that a routine is made
// for each of the four.
template <typename Visit>
decltype(auto) withLayout(FormatCode layout, Visit&& visit) {
    switch (layout) {
        case mono8:
            return visit.template operator()<mono8>();
        case stereo8:
            return visit.template operator()<stereo8>();
        case mono16:
            return visit.template operator()<mono16>();
        default:
            return visit.template operator()<stereo16>();
    }
}

// Holds the values of one frame; owns nothing and keeps no address between calls.
// The values have the layout's width: only their low 8 or 16 bits count (two's-complement
// wrap-around) unless they were set through setValue, which saturates.
struct SampleCursor {
    int left = 0;   // channel 0, the only channel of a mono frame
    int right = 0;  // channel 1 of a stereo frame
    FormatCode layout = mono8;

    // The layout's reading of an arbitrary value: its low 8 or 16 bits, sign-extended.
    static constexpr int wrapped(int v, FormatCode layout) {
        return isWide(layout) ? static_cast<std::int16_t>(v) : static_cast<std::int8_t>(v);
    }

    constexpr void init(const std::uint8_t* frame, FormatCode frameLayout) {
        layout = frameLayout;
        load(frame);
    }

    constexpr void load(const std::uint8_t* frame) {
        left = loadSample(frame, isWide(layout));
        if (isStereo(layout)) {
            right = loadSample(frame + sampleBytesOf(layout), isWide(layout));
        }
    }

    // Writes exactly one frame of the cursor's layout.
    constexpr void store(std::uint8_t* frame) const {
        storeSample(frame, isWide(layout), left);
        if (isStereo(layout)) {
            storeSample(frame + sampleBytesOf(layout), isWide(layout), right);
        }
    }

    constexpr int value() const { return wrapped(left, layout); }

    // Sets channel 0 saturated to the layout's range; channel 1 is not touched.
    constexpr void setValue(int v) {
        const int high = isWide(layout) ? 32767 : 127;
        const int low = isWide(layout) ? -32768 : -128;
        left = v > high ? high : (v < low ? low : v);
    }

    // 8-bit to 16-bit: each value times 256. Other layouts are left alone.
    constexpr void toWide() {
        if (layout != mono8 && layout != stereo8) {
            return;
        }
        left = wrapped(left, layout) * 256;
        if (isStereo(layout)) {
            right = wrapped(right, layout) * 256;
        }
        layout = static_cast<FormatCode>(layout + 2);
    }

    // 16-bit to 8-bit: each value keeps its upper byte (arithmetic shift by 8).
    constexpr void toNarrow() {
        if (layout != mono16 && layout != stereo16) {
            return;
        }
        left = wrapped(left, layout) >> 8;
        if (isStereo(layout)) {
            right = wrapped(right, layout) >> 8;
        }
        layout = static_cast<FormatCode>(layout - 2);
    }

    // These follow the global MixOptions (formats/mixing.h) and live with the routines whose
    // rules they apply: toStereo and toMono in sample_conversion.cpp, mixIn in mixing.cpp.

    // Mono to stereo: the value goes into both channels, halved first when monoToStereoMode is 1.
    void toStereo();
    // Stereo to mono: the two values combined under stereoToMonoMode with the latest scan's scale.
    void toMono();
    // Adds the frame at the address to the cursor's values, channel by channel, under generalMode.
    void mixIn(const std::uint8_t* frame);
};

}  // namespace tessarune
