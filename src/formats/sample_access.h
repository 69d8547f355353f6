// One sample read as its channel value and written back. 8-bit samples are unsigned bytes
// centred on 128 (value = byte - 128); 16-bit samples are signed little-endian.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "formats/little_endian.h"

namespace tessarune {

template <bool wide>
inline constexpr int sampleBytes = wide ? 2 : 1;
template <bool wide>
inline constexpr int lowestSample = wide ? -32768 : -128;
template <bool wide>
inline constexpr int highestSample = wide ? 32767 : 127;

// For loops that know the width at compile time. On little-endian hosts a 16-bit sample is
// one plain access, which the compiler vectorises even in loops that write where they read.
template <bool wide>
constexpr int loadSample(const std::uint8_t* sample) {
    if constexpr (!wide) {
        return sample[0] - 128;
    } else {
        if (std::endian::native == std::endian::little && !std::is_constant_evaluated()) {
            std::int16_t value;
            std::memcpy(&value, sample, sizeof value);
            return value;
        }
        return loadI16(sample);
    }
}

// Keeps the value's low 8 or 16 bits.
template <bool wide>
constexpr void storeSample(std::uint8_t* sample, int value) {
    if constexpr (!wide) {
        sample[0] = static_cast<std::uint8_t>(static_cast<unsigned>(value) + 128u);
    } else {
        if (std::endian::native == std::endian::little && !std::is_constant_evaluated()) {
            const auto narrowed = static_cast<std::int16_t>(value);
            std::memcpy(sample, &narrowed, sizeof narrowed);
            return;
        }
        storeU16(sample, static_cast<std::uint16_t>(value));
    }
}

// The value limited to the width's range.
template <bool wide>
constexpr int saturatedSample(std::int64_t value) {
    return static_cast<int>(value < lowestSample<wide>    ? lowestSample<wide>
                            : value > highestSample<wide> ? highestSample<wide>
                                                          : value);
}

// The same with the width known only at run time.
constexpr int loadSample(const std::uint8_t* sample, bool wide) {
    return wide ? loadSample<true>(sample) : loadSample<false>(sample);
}
constexpr void storeSample(std::uint8_t* sample, bool wide, int value) {
    if (wide) {
        storeSample<true>(sample, value);
    } else {
        storeSample<false>(sample, value);
    }
}

// Sample `index` of a run of samples that lie next to each other.
template <bool wide>
constexpr int sampleValueAt(const std::uint8_t* samples, std::ptrdiff_t index) {
    return loadSample<wide>(samples + index * sampleBytes<wide>);
}
template <bool wide>
constexpr void storeSampleValue(std::uint8_t* samples, std::ptrdiff_t index, int value) {
    storeSample<wide>(samples + index * sampleBytes<wide>, value);
}

// Two neighbouring samples as one word whose low half is the first of them. One channel of
// stereo frames is then read and written a frame's word at a time, which vectorises where
// single samples of every other slot do not. Where the host is little-endian a pair is one
// plain access; elsewhere it is put together byte by byte and single samples serve as well.
template <bool wide>
using SamplePair = std::conditional_t<wide, std::uint32_t, std::uint16_t>;

inline constexpr bool samplePairsArePlainAccesses = std::endian::native == std::endian::little;

template <bool wide>
inline SamplePair<wide> loadSamplePair(const std::uint8_t* first) {
    SamplePair<wide> pair;
    if constexpr (samplePairsArePlainAccesses) {
        std::memcpy(&pair, first, sizeof pair);
    } else if constexpr (wide) {
        pair = loadU32(first);
    } else {
        pair = loadU16(first);
    }
    return pair;
}

template <bool wide>
inline void storeSamplePair(std::uint8_t* first, SamplePair<wide> pair) {
    if constexpr (samplePairsArePlainAccesses) {
        std::memcpy(first, &pair, sizeof pair);
    } else if constexpr (wide) {
        storeU32(first, pair);
    } else {
        storeU16(first, pair);
    }
}

// The channel value of the pair's first sample.
template <bool wide>
constexpr int firstSampleOf(SamplePair<wide> pair) {
    if constexpr (wide) {
        return static_cast<std::int16_t>(pair & 0xFFFFu);
    } else {
        return (pair & 0xFF) - 128;
    }
}

// The pair with its first sample set to the value's low 8 or 16 bits, the second as it was.
template <bool wide>
constexpr SamplePair<wide> withFirstSample(SamplePair<wide> pair, int value) {
    using Pair = SamplePair<wide>;
    constexpr Pair firstHalf = wide ? 0xFFFFu : 0xFFu;
    const unsigned stored = static_cast<unsigned>(value) + (wide ? 0u : 128u);
    return static_cast<Pair>((pair & static_cast<Pair>(~firstHalf)) | (stored & firstHalf));
}

}  // namespace tessarune
