// The four sample layouts and the cursor that reads and writes one frame's channel values.
// 8-bit samples are unsigned bytes centred on 128 (value = byte - 128); 16-bit samples are
// signed little-endian. A stereo frame holds the left sample first.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "formats/little_endian.h"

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

// Bytes of one frame of the layout.
constexpr int frameBytes(FormatCode layout) {
    return (isWide(layout) ? 2 : 1) * (isStereo(layout) ? 2 : 1);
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
        if (isWide(layout)) {
            left = loadI16(frame);
            if (isStereo(layout)) {
                right = loadI16(frame + 2);
            }
        } else {
            left = frame[0] - 128;
            if (isStereo(layout)) {
                right = frame[1] - 128;
            }
        }
    }

    // Writes exactly one frame of the cursor's layout.
    constexpr void store(std::uint8_t* frame) const {
        if (isWide(layout)) {
            storeU16(frame, static_cast<std::uint16_t>(left));
            if (isStereo(layout)) {
                storeU16(frame + 2, static_cast<std::uint16_t>(right));
            }
        } else {
            frame[0] = static_cast<std::uint8_t>(static_cast<unsigned>(left) + 128u);
            if (isStereo(layout)) {
                frame[1] = static_cast<std::uint8_t>(static_cast<unsigned>(right) + 128u);
            }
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

// Channel value of sample `index` of a run of 8-bit (wide false) or 16-bit samples, and its
// inverse, for loops that know the sample width at compile time. On little-endian hosts a
// 16-bit sample is one plain access, which the compiler vectorises even in loops that write
// where they read.
template <bool wide>
inline int sampleValueAt(const std::uint8_t* samples, std::ptrdiff_t index) {
    if constexpr (!wide) {
        return samples[index] - 128;
    } else if constexpr (std::endian::native == std::endian::little) {
        std::int16_t v;
        std::memcpy(&v, samples + 2 * index, sizeof v);
        return v;
    } else {
        return loadI16(samples + 2 * index);
    }
}

// Keeps the value's low 8 or 16 bits, as store does.
template <bool wide>
inline void storeSampleValue(std::uint8_t* samples, std::ptrdiff_t index, int value) {
    if constexpr (!wide) {
        samples[index] = static_cast<std::uint8_t>(static_cast<unsigned>(value) + 128u);
    } else if constexpr (std::endian::native == std::endian::little) {
        const auto v = static_cast<std::int16_t>(value);
        std::memcpy(samples + 2 * index, &v, sizeof v);
    } else {
        storeU16(samples + 2 * index, static_cast<std::uint16_t>(value));
    }
}

}  // namespace tessarune
