#include "effects/quick_effects.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "effects/sample_scaling.h"

namespace tessarune {

namespace {

// Raw access to one channel value of a layout known at compile time.
template <bool wide>
struct Samples {
    static constexpr int bytes = wide ? 2 : 1;
    static int load(const std::uint8_t* p) {
        if constexpr (wide) {
            return loadI16(p);
        } else {
            return p[0] - 128;
        }
    }
    static void store(std::uint8_t* p, int v) {
        if constexpr (wide) {
            storeU16(p, static_cast<std::uint16_t>(v));
        } else {
            p[0] = static_cast<std::uint8_t>(v + 128);
        }
    }
};

// Calls body(sample pointer, channel, frame) for every sample, with the layout's width and
// channel count fixed at compile time, so that the loops stay free of per-sample switches.
template <bool wide, bool stereo, typename Scale>
void scaleEach(std::uint8_t* first, std::int32_t frames, Scale factorOf) {
    using S = Samples<wide>;
    constexpr int channels = stereo ? 2 : 1;
    std::uint8_t* p = first;
    for (std::int32_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            S::store(p, scaledValue(S::load(p), factorOf(i, c), wide));
            p += S::bytes;
        }
    }
}

template <typename Scale>
void scaleByLayout(std::uint8_t* first, std::int32_t frames, FormatCode layout, Scale factorOf) {
    switch (layout) {
        case mono8:
            scaleEach<false, false>(first, frames, factorOf);
            break;
        case stereo8:
            scaleEach<false, true>(first, frames, factorOf);
            break;
        case mono16:
            scaleEach<true, false>(first, frames, factorOf);
            break;
        default:
            scaleEach<true, true>(first, frames, factorOf);
            break;
    }
}

// i / (n − 1): one division, so that the ramp ends exactly on 1.
double rampUp(std::int32_t i, std::int32_t frames) {
    return static_cast<double>(i) / static_cast<double>(frames - 1);
}
double rampDown(std::int32_t i, std::int32_t frames) {
    return static_cast<double>(frames - 1 - i) / static_cast<double>(frames - 1);
}

}  // namespace

void muteFrames(std::uint8_t* first, std::int32_t frames, FormatCode layout) {
    std::memset(first, isWide(layout) ? 0 : 128,
                static_cast<std::size_t>(frames) * static_cast<std::size_t>(frameBytes(layout)));
}

void quickFade(std::uint8_t* first, std::int32_t frames, FormatCode layout, bool fadeIn) {
    // A single frame has no ramp; it comes out silent.
    if (frames == 1) {
        muteFrames(first, frames, layout);
        return;
    }
    if (fadeIn) {
        scaleByLayout(first, frames, layout, [frames](std::int32_t i, int) { return rampUp(i, frames); });
    } else {
        scaleByLayout(first, frames, layout,
                      [frames](std::int32_t i, int) { return rampDown(i, frames); });
    }
}

void panFrames(std::uint8_t* first, std::int32_t frames, FormatCode layout, bool leftToRight) {
    if (!isStereo(layout)) {
        return;
    }
    if (frames == 1) {
        muteFrames(first, frames, layout);
        return;
    }
    // Channel 0 is left.
    const int fadingOut = leftToRight ? 0 : 1;
    auto factorOf = [frames, fadingOut](std::int32_t i, int channel) {
        return channel == fadingOut ? rampDown(i, frames) : rampUp(i, frames);
    };
    if (isWide(layout)) {
        scaleEach<true, true>(first, frames, factorOf);
    } else {
        scaleEach<false, true>(first, frames, factorOf);
    }
}

void reverseFrames(std::uint8_t* first, std::int32_t frames, FormatCode layout) {
    const int size = frameBytes(layout);
    std::uint8_t* low = first;
    std::uint8_t* high = first + static_cast<std::int64_t>(frames - 1) * size;
    for (std::int32_t i = 0; i < frames / 2; ++i) {
        std::swap_ranges(low, low + size, high);
        low += size;
        high -= size;
    }
}

void swapChannels(std::uint8_t* first, std::int32_t frames, FormatCode layout) {
    if (!isStereo(layout)) {
        return;
    }
    const int sampleBytes = isWide(layout) ? 2 : 1;
    std::uint8_t* p = first;
    for (std::int32_t i = 0; i < frames; ++i) {
        std::swap_ranges(p, p + sampleBytes, p + sampleBytes);
        p += 2 * sampleBytes;
    }
}

void scaleFrames(std::uint8_t* first, std::int32_t frames, FormatCode layout, double factor) {
    scaleByLayout(first, frames, layout, [factor](std::int32_t, int) { return factor; });
}

void fadeFrames(std::uint8_t* first, std::int32_t frames, FormatCode layout, double startVolume,
                double endVolume) {
    const double step = (endVolume - startVolume) / frames;
    // The running factor of the frame being scaled: both channels of a frame share it.
    double factor = startVolume;
    std::int32_t factorFrame = 0;
    scaleByLayout(first, frames, layout, [&](std::int32_t i, int) {
        while (factorFrame < i) {
            factor += step;
            ++factorFrame;
        }
        return factor;
    });
}

}  // namespace tessarune
