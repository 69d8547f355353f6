/*
 * Checks the spectrogram view from the command that switches it on to the pixels drawn, and the
 * levels it is computed from. The command starts a worker and a timer; until a timer tick finds
 * the worker done, the waveform stays on screen, and a redraw after that shows the image. The
 * fixture's tests follow that order through finishComputation and tell the two views apart by
 * looking for the trace colour. The SpectrogramLevels tests call the computation directly, without
 * a window or a worker.
 */
#include "view/spectrogram_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stop_token>

#include "document/command_ids.h"
#include "support/app_test.h"
#include "view/spectrogram_cache.h"
#include "view/waveform_drawing.h"

namespace tessarune {
namespace {

using testing::ImageCanvas;
using testing::Bytes;
using testing::samples16;

constexpr std::uint32_t rate = 11025;
// Bin 64 of a 1024-point transform at 11025 Hz: 689.06 Hz.
constexpr double toneBin = 64.0;
constexpr int areaTop = waveTop + 4;
constexpr int areaRows = 252 - 4;

// The frequency is given as a bin of the transform, that is, as periods per spectrogramFftSize
// frames. A whole number puts the tone on the centre of a bin: bin 64 of 1024 repeats every 16
// frames.
std::vector<std::int16_t> sine(int frames, double bin, double amplitude) {
    std::vector<std::int16_t> values(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        values[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lround(
            amplitude * std::sin(2.0 * std::numbers::pi * bin * i / spectrogramFftSize)));
    }
    return values;
}

// The weights add up to 1, so the result lies between 0 and 255.
double brightness(Colour colour) {
    return 0.2126 * ((colour >> 16) & 0xFF) + 0.7152 * ((colour >> 8) & 0xFF) +
           0.0722 * (colour & 0xFF);
}

class Spectrogram : public testing::AppTest {
protected:
    ImageCanvas& canvas() { return platform.canvas; }

    void openTone() { openWav("tone.wav", 1, 16, rate, samples16(sine(8192, toneBin, 16000.0))); }

    // The worker finishes, and the timer's next tick finds it done.
    void finishComputation() {
        ASSERT_TRUE(platform.runningTimers.contains(spectrogramTimer));
        waitForSpectrogram();
        ASSERT_TRUE(spectrogramTimerTick());
        EXPECT_FALSE(platform.runningTimers.contains(spectrogramTimer));
        run(command::redrawWaveform);
    }

    int brightestRow(int x) {
        int best = areaTop;
        for (int y = areaTop; y < areaTop + areaRows; ++y) {
            // A tie keeps the upper row, so a column of one colour gives areaTop.
            if (brightness(canvas().pixel(x, y)) > brightness(canvas().pixel(x, best))) {
                best = y;
            }
        }
        return best;
    }

    // The left channel's trace, plain or inverted by the selection.
    bool showsTrace(int x) {
        for (Colour trace : {red, red ^ 0xFFFFFF}) {
            for (int row : canvas().rowsOf(x, trace)) {
                if (row >= areaTop && row < areaTop + areaRows) {
                    return true;
                }
            }
        }
        return false;
    }
};

// Low frequencies lie at the bottom, so the expected row is counted up from the last one, with
// half a bin added to reach the middle of the tone's bin. Two rows of tolerance cover the
// rounding.
TEST_F(Spectrogram, ASineShowsItsRowBrighterThanTheOthers) {
    struct Case {
        const char* name;
        bool logarithmic;
        double fractionUp;  // of the area's height, where the tone's bin lies
    };
    const Case cases[] = {
        {"linear", false, (toneBin + 0.5) / spectrogramBins},
        {"logarithmic", true, std::log(toneBin + 0.5) / std::log(double{spectrogramBins})},
    };
    openTone();
    run(command::spectrogram);
    finishComputation();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Changing the scale needs a redraw but no new computation, as the image is only laid out
        // differently.
        spectrogramLogFrequency = c.logarithmic;
        run(command::redrawWaveform);
        const int expected = areaTop + areaRows - 1 - static_cast<int>(c.fractionUp * areaRows);
        for (int x : {20, 300}) {
            const int row = brightestRow(x);
            EXPECT_NEAR(row, expected, 2) << "column " << x;
            EXPECT_GT(brightness(canvas().pixel(x, row)), brightness(canvas().pixel(x, areaTop)) + 100);
            EXPECT_FALSE(showsTrace(x));
        }
    }
}

TEST_F(Spectrogram, TheWaveformShowsUntilTheImageIsComputedAndAgainWhenToggledBack) {
    openTone();
    run(command::spectrogram);
    EXPECT_TRUE(showsTrace(20));
    finishComputation();
    EXPECT_FALSE(showsTrace(20));
    run(command::spectrogram);
    EXPECT_TRUE(showsTrace(20));
    EXPECT_FALSE(current().showsSpectrogram);
}

TEST_F(Spectrogram, AnEditMakesTheImageStale) {
    openTone();
    run(command::spectrogram);
    finishComputation();
    const int toneRow = brightestRow(100);
    run(command::selectAll);
    run(command::mute);
    // Computed again for the silence; the waveform meanwhile.
    EXPECT_TRUE(platform.runningTimers.contains(spectrogramTimer));
    EXPECT_TRUE(showsTrace(100));
    finishComputation();
    // The selection made for muting would invert the pixel compared below.
    selectFrames(0, 0);
    run(command::redrawWaveform);
    EXPECT_EQ(canvas().pixel(100, toneRow), spectrogramColour(0));
}

TEST_F(Spectrogram, TheSelectionShowsInvertedOverTheImage) {
    openTone();
    run(command::spectrogram);
    finishComputation();
    const Colour before = canvas().pixel(100, areaTop + 10);
    const Colour outside = canvas().pixel(300, areaTop + 10);
    selectFrames(0, 2000);  // about a quarter of the area at Fit
    run(command::redrawWaveform);
    // Column 100 lies inside the selected quarter and column 300 outside it. Inverting flips every
    // colour bit of the image pixel.
    EXPECT_EQ(canvas().pixel(100, areaTop + 10), before ^ 0xFFFFFF);
    EXPECT_EQ(canvas().pixel(300, areaTop + 10), outside);
}

TEST(SpectrogramLevels, AFullScaleSineReadsFullScaleAtItsBinAndTheFloorFarFromIt) {
    const Bytes bytes = samples16(sine(4096, toneBin, 32767.0));
    // A token without a source never asks to stop, so the computation runs to its end.
    const SpectrogramImage image = computeSpectrogram(bytes, 1, 16, std::stop_token{});
    ASSERT_FALSE(image.levels.empty());
    const SpectrogramLevel& finest = image.levels.front();
    EXPECT_EQ(finest.hop, spectrogramMinHop);
    EXPECT_EQ(finest.columns, 4096 / spectrogramMinHop);
    // Taken from the middle, where the transform has signal on both sides and not the edge of the
    // data.
    const std::uint8_t* middle = finest.column(finest.columns / 2, 0, 1);
    EXPECT_GE(middle[64], 254);
    EXPECT_EQ(middle[300], 0);
    // The levels get coarser until a single column stands for the whole sound.
    EXPECT_EQ(image.levels.back().columns, 1);
    resetSpectrogramCache();
}

// Amplitudes are mapped by their decibels, from -100 at 0 to full scale at 255: 80 / 100 * 255 =
// 204. Silence has no finite level and gives 0, and anything above full scale stays at 255.
TEST(SpectrogramLevels, BytesSpanTheFloorToFullScale) {
    EXPECT_EQ(spectrogramByte(1.0), 255);
    EXPECT_EQ(spectrogramByte(0.1), 204);  // -20 dB: 80 of 100 dB
    EXPECT_EQ(spectrogramByte(1e-5), 0);
    EXPECT_EQ(spectrogramByte(0.0), 0);
    EXPECT_EQ(spectrogramByte(2.0), 255);
}

}  // namespace
}  // namespace tessarune
