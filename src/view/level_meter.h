// The level meter: the peak of each channel in dBFS, of the input while recording and of the
// output while playing, with a held peak and a clip mark. One horizontal bar per channel at
// the right of the position boxes' row.
#pragma once

#include <array>
#include <cstdint>

#include "formats/wav_header.h"
#include "platform/canvas.h"

namespace tessarune {

// The bars span -60 to 0 dBFS; a level below reads the floor.
inline constexpr double meterFloorDb = -60.0;
// The shown level falls back this fast when later blocks are quieter.
inline constexpr double meterFallDbPerSecond = 20.0;
// How long the held peak stays before it follows the level down.
inline constexpr std::int64_t meterHoldMs = 1500;

inline constexpr Colour meterGreen = 0x00C000;
inline constexpr Colour meterYellow = 0xE0C000;
inline constexpr Colour meterRed = 0xFF0000;
inline constexpr Colour meterUnlit = 0xC8C8C8;
inline constexpr Colour meterFrameColour = 0x808080;
inline constexpr Colour meterHeldColour = black;
// Where the zones begin, in dBFS.
inline constexpr double meterYellowFromDb = -12.0;
inline constexpr double meterRedFromDb = -3.0;

struct ChannelLevel {
    double levelDb = meterFloorDb;
    double heldDb = meterFloorDb;
    std::int64_t heldAtMs = 0;
    bool clipped = false;
};

struct LevelMeterState {
    int channels = 0;  // 0 until something was metered
    std::array<ChannelLevel, 2> channel{};
    std::int64_t lastMs = 0;
};

extern LevelMeterState levelMeter;

// count new frames in format's layout (8-bit unsigned, 16-bit signed; one or two channels),
// heard or captured at nowMs on a steady clock. Frames in a format the meter cannot read
// count as nothing arriving.
void meterFrames(const WavHeader& format, const std::uint8_t* frames, std::int64_t count,
                 std::int64_t nowMs);
// Nothing arrived up to nowMs: the levels fall.
void meterSilence(std::int64_t nowMs);
// A click on the meter takes the clip marks away.
void clearClipMarks();

// The meter's place in the client area: the right of the position boxes' row. Empty
// (right <= left) when the window is too narrow for it.
struct MeterRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};
MeterRect levelMeterRect();

// Right and bottom exclusive.
void drawLevelMeter(Canvas& canvas, int left, int top, int right, int bottom);
// Draws just the meter on a canvas of the window's, for the timers of playback and recording.
void paintLevelMeter();

void resetLevelMeter();

}  // namespace tessarune
