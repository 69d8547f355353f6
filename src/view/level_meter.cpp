/*
 * Measures the peak of each block of samples, turns it into decibels and lets a shown level and a
 * held peak rise and fall with the time passed. All of this lives in levelMeter, which metering
 * advances and drawing only reads, so painting more or less often does not change how fast the
 * bars fall. Blocks and silence go through the same step, driven by the caller's clock. Drawing
 * maps decibels to columns and adds a clip box at the right of each bar.
 */
#include "view/level_meter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "formats/sample_access.h"
#include "platform/main_window.h"

namespace tessarune {

LevelMeterState levelMeter;

namespace {

// The meter's row: right of Update Selection, between the separator and the ruler.
constexpr int meterRowLeft = 496;
constexpr int meterRowTop = 32;
constexpr int meterRowBottom = 60;
constexpr int meterMaxWidth = 240;
constexpr int meterMinWidth = 60;
constexpr int meterRightMargin = 6;

constexpr int barGap = 2;
constexpr int maxBarHeight = 10;
constexpr int labelHeight = 12;
constexpr int minLabelledWidth = 100;

// One entry per channel; for mono the second stays at zero and unclipped.
struct BlockPeaks {
    std::array<double, 2> fraction{};
    std::array<bool, 2> clipped{};
};

bool isMeterable(const WavHeader& format) {
    return (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
           (format.channels == 1 || format.channels == 2);
}

// The peak of each channel as a fraction of full scale; a sample at either end of the scale
// (0 or 255, -32768 or 32767) is a clip.
template <bool wide>
BlockPeaks peaksOf(const std::uint8_t* frames, std::int64_t count, int channels) {
    BlockPeaks peaks;
    std::array<int, 2> largest{};
    // Samples of the channels alternate, so the index modulo the channel count names the channel:
    // in stereo 0, 2, 4 are the first and 1, 3, 5 the second.
    for (std::int64_t i = 0; i < count * channels; ++i) {
        const int sample = sampleValueAt<wide>(frames, i);
        const auto c = static_cast<std::size_t>(i % channels);
        largest[c] = std::max(largest[c], std::abs(sample));
        peaks.clipped[c] =
            peaks.clipped[c] || sample == lowestSample<wide> || sample == highestSample<wide>;
    }
    for (std::size_t c = 0; c < 2; ++c) {
        // The negative end has the larger magnitude, so dividing by it keeps the fraction at 1 or
        // below. A 16-bit peak of 16384 gives 0.5.
        peaks.fraction[c] = largest[c] / -static_cast<double>(lowestSample<wide>);
    }
    return peaks;
}

// Chooses the sample width once per block, so the loop over the samples has no test for it.
BlockPeaks peaksOf(const WavHeader& format, const std::uint8_t* frames, std::int64_t count) {
    return format.bitsPerSample == 8 ? peaksOf<false>(frames, count, format.channels)
                                     : peaksOf<true>(frames, count, format.channels);
}

double decibelsOf(double fraction) {
    // The logarithm of zero has no finite value, so digital silence is answered here. A fraction
    // of 0.5 gives about -6 dB, and 0.0005, about -66 dB, is raised to the floor.
    if (fraction <= 0.0) {
        return meterFloorDb;
    }
    return std::max(meterFloorDb, 20.0 * std::log10(fraction));
}

double fallOver(std::int64_t ms) { return meterFallDbPerSecond * static_cast<double>(ms) / 1000.0; }

// The level rises at once and falls back smoothly; the held peak holds, then follows.
void advance(ChannelLevel& level, double peakDb, std::int64_t lastMs, std::int64_t nowMs) {
    // From -10 dB, 100 ms allow a fall of 2 dB: a new peak of -20 shows -12, while one of -5 shows
    // at once.
    level.levelDb = std::max(peakDb, std::max(meterFloorDb, level.levelDb - fallOver(nowMs - lastMs)));
    // An equal level also renews the hold, so a steady tone keeps its held peak in place.
    if (level.levelDb >= level.heldDb) {
        level.heldDb = level.levelDb;
        level.heldAtMs = nowMs;
        return;
    }
    const std::int64_t holdEnd = level.heldAtMs + meterHoldMs;
    if (nowMs > holdEnd) {
        // Only time after the hold ended, and not yet counted by an earlier step, lowers the peak.
        // Held at 1000, the hold ends at 2500; a step from 2480 to 2530 counts 30 ms, or 0.6 dB.
        const std::int64_t falling = nowMs - std::max(lastMs, holdEnd);
        level.heldDb = std::max(level.levelDb, level.heldDb - fallOver(falling));
    }
}

// A clock that went back counts as no time passing.
std::int64_t stepTo(std::int64_t nowMs) {
    // Returns the time of the step before and stores the new one. Callers take the step once,
    // before the loop over the channels, so that both fall by the same interval.
    const std::int64_t last = levelMeter.lastMs;
    levelMeter.lastMs = std::max(last, nowMs);
    return last;
}

}  // namespace

void meterFrames(const WavHeader& format, const std::uint8_t* frames, std::int64_t count,
                 std::int64_t nowMs) {
    if (!isMeterable(format) || frames == nullptr || count <= 0) {
        meterSilence(nowMs);
        return;
    }
    // A new channel count starts the levels, holds and clip marks afresh. The clock is carried
    // over, except on the first block, which starts at nowMs so that no earlier time counts as
    // falling.
    if (levelMeter.channels != format.channels) {
        const std::int64_t last = levelMeter.channels == 0 ? nowMs : levelMeter.lastMs;
        levelMeter = LevelMeterState{};
        levelMeter.channels = format.channels;
        levelMeter.lastMs = last;
    }
    const BlockPeaks peaks = peaksOf(format, frames, count);
    const std::int64_t last = stepTo(nowMs);
    for (std::size_t c = 0; c < static_cast<std::size_t>(levelMeter.channels); ++c) {
        ChannelLevel& level = levelMeter.channel[c];
        advance(level, decibelsOf(peaks.fraction[c]), last, levelMeter.lastMs);
        // The mark latches: quieter blocks and silence leave it set until it is cleared or the
        // state is replaced.
        level.clipped = level.clipped || peaks.clipped[c];
    }
}

void meterSilence(std::int64_t nowMs) {
    // With nothing metered yet there are no channels to lower, and only the clock moves on.
    const std::int64_t last = stepTo(nowMs);
    for (std::size_t c = 0; c < static_cast<std::size_t>(levelMeter.channels); ++c) {
        advance(levelMeter.channel[c], meterFloorDb, last, levelMeter.lastMs);
    }
}

void clearClipMarks() {
    for (ChannelLevel& level : levelMeter.channel) {
        level.clipped = false;
    }
}

MeterRect levelMeterRect() {
    const int right = mainWindow().clientSize().width - meterRightMargin;
    // The meter hangs on the right edge and gives up width before it would cover the boxes. A
    // client width of 1000 gives columns 754 to 994, 600 gives 496 to 594, and below 562 the
    // rectangle is empty.
    const int left = std::max(meterRowLeft, right - meterMaxWidth);
    if (right - left < meterMinWidth) {
        return {};
    }
    return {left, meterRowTop, right, meterRowBottom};
}

namespace {

// The columns inside a bar's frame and the dB each stands for.
struct Scale {
    int left;   // the first column inside the frame
    int width;  // columns inside the frame

    // The floor maps to left and 0 dB to left + width, one past the last column. A bar lit up to
    // but not including this column is therefore full at 0 dB.
    int columnOf(double db) const {
        const double share = (std::clamp(db, meterFloorDb, 0.0) - meterFloorDb) / -meterFloorDb;
        return left + static_cast<int>(std::lround(share * width));
    }
    // The inverse of columnOf, without its clamp. It divides by width, so it may be called only
    // for a scale with at least one column.
    double decibelsAt(int x) const {
        return meterFloorDb + static_cast<double>(x - left) * -meterFloorDb / width;
    }
};

Colour zoneColour(double db) {
    if (db >= meterRedFromDb) {
        return meterRed;
    }
    return db >= meterYellowFromDb ? meterYellow : meterGreen;
}

void frameBox(Canvas& canvas, int left, int top, int right, int bottom) {
    canvas.selectPen(meterFrameColour);
    canvas.moveTo(left, top);
    canvas.lineTo(right - 1, top);
    canvas.lineTo(right - 1, bottom - 1);
    canvas.lineTo(left, bottom - 1);
    canvas.lineTo(left, top);
}

void column(Canvas& canvas, int x, int top, int bottom, Colour colour) {
    canvas.selectPen(colour);
    canvas.moveTo(x, top);
    canvas.lineTo(x, bottom);
}

void drawBar(Canvas& canvas, const ChannelLevel& level, const Scale& scale, int top, int bottom) {
    frameBox(canvas, scale.left - 1, top, scale.left + scale.width + 1, bottom);
    const int lit = scale.columnOf(level.levelDb);
    // Each lit column takes the colour of its own decibels, so a loud bar runs from green through
    // yellow to red.
    for (int x = scale.left; x < scale.left + scale.width; ++x) {
        column(canvas, x, top + 1, bottom - 1, x < lit ? zoneColour(scale.decibelsAt(x)) : meterUnlit);
    }
    if (level.heldDb > meterFloorDb) {
        // One less than columnOf, to mark the last lit column. The clamp keeps the mark off the
        // frame when the peak is just above the floor.
        const int held = std::clamp(scale.columnOf(level.heldDb) - 1, scale.left,
                                    scale.left + scale.width - 1);
        column(canvas, held, top + 1, bottom - 1, meterHeldColour);
    }
}

void drawClipBox(Canvas& canvas, bool clipped, int left, int top, int right, int bottom) {
    frameBox(canvas, left, top, right, bottom);
    for (int x = left + 1; x < right - 1; ++x) {
        column(canvas, x, top + 1, bottom - 1, clipped ? meterRed : meterUnlit);
    }
}

void drawScaleLabels(Canvas& canvas, const Scale& scale, int top) {
    static constexpr int marks[] = {-40, -20, -6, 0};
    for (int db : marks) {
        const std::string label = std::to_string(db);
        // About half the label's width to the left, so that it sits under its place.
        const int x = scale.columnOf(db) - 3 * static_cast<int>(label.size());
        // Three columns per character shift "-40" by nine; a label that would start left of the
        // bar's frame is moved to it.
        canvas.text(std::max(x, scale.left - 1), top, label, black);
    }
}

}  // namespace

void drawLevelMeter(Canvas& canvas, int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) {
        return;
    }
    canvas.fill(left, top, right, bottom, SystemColour::menu);
    // Before anything was metered the meter shows two empty bars, as a stereo take would.
    const int channels = levelMeter.channels == 0 ? 2 : levelMeter.channels;
    const int height = bottom - top;
    // Labels are dropped before the bars get too thin. For two bars in 28 rows, 16 remain after
    // the labels and at least 10 are needed, so they stay and each bar is 7 high.
    const bool labelled = right - left >= minLabelledWidth &&
                          height - labelHeight >= channels * 4 + (channels - 1) * barGap;
    const int barsHeight = height - (labelled ? labelHeight : 0);
    const int barHeight = std::min(maxBarHeight, (barsHeight - (channels - 1) * barGap) / channels);
    // Below three rows the frame would leave no row inside for the level.
    if (barHeight < 3) {
        return;
    }
    const Colour previous = canvas.selectPen(black);
    const int clipLeft = right - barHeight;
    // Leaves room for the bar's own frame and the gap before the clip box. From 0 to 240 with bars
    // 7 high, the box starts at 233 and the scale covers columns 1 to 229.
    const Scale scale{left + 1, clipLeft - barGap - 1 - (left + 1)};
    for (int c = 0; c < channels; ++c) {
        const int barTop = top + c * (barHeight + barGap);
        const ChannelLevel& level = levelMeter.channel[static_cast<std::size_t>(c)];
        drawBar(canvas, level, scale, barTop, barTop + barHeight);
        drawClipBox(canvas, level.clipped, clipLeft, barTop, right, barTop + barHeight);
    }
    if (labelled) {
        drawScaleLabels(canvas, scale, top + channels * (barHeight + barGap) - barGap);
    }
    canvas.selectPen(previous);
}

void paintLevelMeter() {
    const MeterRect rect = levelMeterRect();
    if (rect.right <= rect.left) {
        return;
    }
    // Without a canvas this paint is skipped; the levels are kept in levelMeter, so the next one
    // shows them.
    if (Canvas* canvas = mainWindow().acquireCanvas()) {
        drawLevelMeter(*canvas, rect.left, rect.top, rect.right, rect.bottom);
        mainWindow().releaseCanvas(*canvas);
    }
}

void resetLevelMeter() { levelMeter = LevelMeterState{}; }

}  // namespace tessarune
