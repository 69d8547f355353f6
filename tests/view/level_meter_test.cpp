/*
 * Feeds small blocks of raw sample bytes, with made-up clock times, to a level meter and checks
 * the state left in the global levelMeter and the pixels drawn from it. Blocks go in through
 * meter() and quiet stretches through meterSilence(), both with a time in milliseconds, so falling
 * levels are tested without waiting. As that state outlives a test, the fixture resets it before
 * and after each one. The drawing tests build on the same fixture and meter first, because
 * drawLevelMeter is handed no samples.
 */
#include "view/level_meter.h"

#include <gtest/gtest.h>

#include "support/image_canvas.h"
#include "support/wav_bytes.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::ImageCanvas;
using testing::samples16;

// blockAlign is the bytes of one frame, so 16-bit stereo gives 2 * 16 / 8 = 4. meter() divides by
// it to count frames, so it must not come out as zero.
WavHeader formatOf(std::uint16_t channels, std::uint16_t bits) {
    WavHeader format;
    format.channels = channels;
    format.bitsPerSample = bits;
    format.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    format.sampleRate = 44100;
    return format;
}

void meter(const WavHeader& format, const Bytes& frames, std::int64_t nowMs) {
    meterFrames(format, frames.data(), static_cast<std::int64_t>(frames.size()) / format.blockAlign,
                nowMs);
}

const WavHeader mono16 = formatOf(1, 16);
const Bytes halfScale16 = samples16({0, 16384, -8000, 100});

class LevelMeter : public ::testing::Test {
protected:
    void SetUp() override { resetLevelMeter(); }
    void TearDown() override { resetLevelMeter(); }
};

TEST_F(LevelMeter, KnownBlocksReadTheirPeakInDecibelsOfFullScale) {
    struct Case {
        const char* name;
        WavHeader format;
        Bytes frames;
        double left;
        double right;
    };
    // Levels are 20 * log10(peak / full scale): 16384 / 32768 gives -6.02 dB and a quarter of full
    // scale -12.04. 8-bit samples are centred on 128, so 192 is 64 / 128, again a half. Samples of
    // 16 come to about -66 dB and read as meterFloorDb. Stereo samples alternate left and right.
    const Case cases[] = {
        {"16-bit half scale", mono16, halfScale16, -6.0206, meterFloorDb},
        {"16-bit negative half scale", mono16, samples16({-16384, 3}), -6.0206, meterFloorDb},
        {"16-bit silence", mono16, samples16({0, 0, 0}), meterFloorDb, meterFloorDb},
        {"16-bit below the floor", mono16, samples16({16, -16}), meterFloorDb, meterFloorDb},
        {"8-bit half scale", formatOf(1, 8), Bytes{128, 192, 100}, -6.0206, meterFloorDb},
        {"8-bit silence", formatOf(1, 8), Bytes{128, 128}, meterFloorDb, meterFloorDb},
        {"16-bit stereo, each channel its own", formatOf(2, 16),
         samples16({16384, 8192, -100, -8192}), -6.0206, -12.0412},
        {"8-bit stereo", formatOf(2, 8), Bytes{128, 64, 160, 128}, -12.0412, -6.0206},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases are metered at time 0, so without a reset a quiet case would still show the
        // louder one before it.
        resetLevelMeter();
        meter(c.format, c.frames, 0);
        ASSERT_EQ(levelMeter.channels, c.format.channels);
        EXPECT_NEAR(levelMeter.channel[0].levelDb, c.left, 0.01);
        EXPECT_NEAR(levelMeter.channel[0].heldDb, c.left, 0.01);
        if (c.format.channels == 2) {
            EXPECT_NEAR(levelMeter.channel[1].levelDb, c.right, 0.01);
        }
    }
}

TEST_F(LevelMeter, TheLevelRisesAtOnceFallsSmoothlyAndTheHeldPeakHoldsThenFollows) {
    meter(mono16, halfScale16, 0);
    const double half = levelMeter.channel[0].levelDb;
    // The level falls 20 dB a second: 500 ms take 10 dB and 1500 ms take 30. The block's own peak,
    // about -50 dB, is lower than the falling level and so does not show.
    meter(mono16, samples16({100, -100}), 500);  // a quieter block
    EXPECT_NEAR(levelMeter.channel[0].levelDb, half - 10.0, 1e-9);
    EXPECT_NEAR(levelMeter.channel[0].heldDb, half, 1e-9);
    meterSilence(1500);
    EXPECT_NEAR(levelMeter.channel[0].levelDb, half - 30.0, 1e-9);
    EXPECT_NEAR(levelMeter.channel[0].heldDb, half, 1e-9);  // still held
    // The held peak waits 1500 ms from the loud block and then falls at the same rate, so 500 ms
    // later it is 10 dB down.
    meterSilence(2000);
    EXPECT_NEAR(levelMeter.channel[0].heldDb, half - 10.0, 1e-9);  // following since 1500
    meterSilence(10'000);
    EXPECT_EQ(levelMeter.channel[0].levelDb, meterFloorDb);
    EXPECT_EQ(levelMeter.channel[0].heldDb, meterFloorDb);
    meter(mono16, halfScale16, 10'040);  // loud again: up at once
    EXPECT_NEAR(levelMeter.channel[0].levelDb, half, 1e-9);
    EXPECT_NEAR(levelMeter.channel[0].heldDb, half, 1e-9);
}

TEST_F(LevelMeter, AClockThatGoesBackMakesNothingFall) {
    meter(mono16, halfScale16, 1000);
    meterSilence(400);
    EXPECT_NEAR(levelMeter.channel[0].levelDb, -6.0206, 0.01);
}

TEST_F(LevelMeter, AFullScaleSampleMarksItsChannelClippedUntilCleared) {
    struct Case {
        const char* name;
        WavHeader format;
        Bytes frames;  // the right channel holds the sample tried
        bool clipped;
    };
    const WavHeader stereo8 = formatOf(2, 8);
    const WavHeader stereo16 = formatOf(2, 16);
    // Just the two end codes of each width count as clipped: -32767 does not, though its size
    // equals that of 32767. The left channel stays silent to show that the mark belongs to one
    // channel.
    const Case cases[] = {
        {"8-bit 0", stereo8, Bytes{128, 0}, true},
        {"8-bit 255", stereo8, Bytes{128, 255}, true},
        {"8-bit 1", stereo8, Bytes{128, 1}, false},
        {"8-bit 254", stereo8, Bytes{128, 254}, false},
        {"16-bit -32768", stereo16, samples16({0, -32768}), true},
        {"16-bit 32767", stereo16, samples16({0, 32767}), true},
        {"16-bit -32767", stereo16, samples16({0, -32767}), false},
        {"16-bit 32766", stereo16, samples16({0, 32766}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetLevelMeter();
        meter(c.format, c.frames, 0);
        EXPECT_FALSE(levelMeter.channel[0].clipped);
        EXPECT_EQ(levelMeter.channel[1].clipped, c.clipped);
        meterSilence(60'000);
        meter(c.format, Bytes(c.format.blockAlign, c.format.bitsPerSample == 8 ? 128 : 0), 60'040);
        EXPECT_EQ(levelMeter.channel[1].clipped, c.clipped);  // stays through quiet and time
    }
    clearClipMarks();
    EXPECT_FALSE(levelMeter.channel[1].clipped);
    meter(stereo16, samples16({32767, 0}), 0);
    resetLevelMeter();
    EXPECT_FALSE(levelMeter.channel[0].clipped);
}

TEST_F(LevelMeter, AFormatItCannotReadChangesNothing) {
    meter(mono16, halfScale16, 0);
    // Both blocks hold full-scale samples, so reading either would raise the level to about 0 dB
    // and set the clip mark.
    meter(formatOf(1, 24), Bytes{0xFF, 0xFF, 0x7F}, 0);
    meter(formatOf(3, 16), samples16({32767, 32767, 32767}), 0);
    EXPECT_EQ(levelMeter.channels, 1);
    EXPECT_NEAR(levelMeter.channel[0].levelDb, -6.0206, 0.01);
    EXPECT_FALSE(levelMeter.channel[0].clipped);
}

// A mono meter 200 wide: the bar's inside runs from column 1 to about 187, the clip box takes
// the last ten columns.
class LevelMeterDrawing : public LevelMeter {
protected:
    ImageCanvas canvas{200, 28};
    static constexpr int barRow = 5;

    void draw() { drawLevelMeter(canvas, 0, 0, 200, 28); }
    // The column at that share of the scale.
    static int at(double share) { return 1 + static_cast<int>(share * 186); }
};

TEST_F(LevelMeterDrawing, AHalfScaleBarLightsNineTenthsOfTheScaleInItsZones) {
    meter(mono16, halfScale16, 0);
    draw();
    // On a scale of 60 dB, -6.02 dB lies at 1 - 6.02 / 60 = 0.90 and -12 dB at 0.80; the columns
    // tried lie a little to either side of both.
    EXPECT_EQ(canvas.pixel(at(0.1), barRow), meterGreen);
    EXPECT_EQ(canvas.pixel(at(0.78), barRow), meterGreen);   // below -12 dBFS
    EXPECT_EQ(canvas.pixel(at(0.82), barRow), meterYellow);  // above
    EXPECT_EQ(canvas.pixel(at(0.88), barRow), meterYellow);
    EXPECT_EQ(canvas.pixel(at(0.92), barRow), meterUnlit);
    EXPECT_EQ(canvas.pixel(at(0.99), barRow), meterUnlit);
    EXPECT_EQ(canvas.pixel(195, barRow), meterUnlit);  // no clip
    EXPECT_EQ(canvas.pixel(0, barRow), meterFrameColour);
    EXPECT_FALSE(canvas.texts.empty());  // the scale's labels under the bar
    EXPECT_GE(canvas.texts.front().y, 10);
}

TEST_F(LevelMeterDrawing, TheHeldPeakStaysWhereTheLevelWasAndAClipLightsTheBox) {
    meter(mono16, samples16({32767}), 0);
    // One second is less than the hold time, so the held peak is still at the right end while the
    // level stands at 1 - 20 / 60 = 0.67.
    meterSilence(1000);  // the level falls 20 dB, to a third of the scale from the top
    draw();
    EXPECT_EQ(canvas.pixel(at(0.64), barRow), meterGreen);
    EXPECT_EQ(canvas.pixel(at(0.7), barRow), meterUnlit);
    EXPECT_EQ(canvas.pixel(at(1.0) - 1, barRow), meterHeldColour);
    EXPECT_EQ(canvas.pixel(195, barRow), meterRed);
}

TEST_F(LevelMeterDrawing, StereoDrawsTwoBarsAndSilenceLightsNothing) {
    meter(formatOf(2, 16), samples16({16384, 0}), 0);
    draw();
    // The second bar starts at row 7 + 2 = 9, so this is three rows into it, as row 3 is into the
    // first.
    const int secondRow = 7 + 2 + 3;  // bars of 7 rows, 2 apart
    EXPECT_EQ(canvas.pixel(at(0.5), 3), meterGreen);
    EXPECT_EQ(canvas.pixel(at(0.5), secondRow), meterUnlit);
    EXPECT_EQ(canvas.pixel(at(0.01), secondRow), meterUnlit);
}

}  // namespace
}  // namespace tessarune
