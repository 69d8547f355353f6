/*
 * Checks where the ruler above the waveform puts its ticks and labels, and how it draws them. The
 * fixture's open() writes sizes, rate, magnification and view position straight into the current
 * document and header, and the tests pass that document to rulerTicks() or drawRuler(). The main
 * test works backwards: valueOf() turns a label's text into a number again, and that number has to
 * lead to the tick's column. displayUnit is a global, so each test sets it before asking for
 * ticks.
 */
#include "view/time_ruler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/headless_platform.h"
#include "view/positions.h"
#include "view/waveform_drawing.h"

namespace tessarune {
namespace {

// The ruler reads only the document's sizes and the header: no samples are needed.
class TimeRuler : public ::testing::Test {
protected:
    void SetUp() override {
        platform.install();
        initDocumentTable();
        resetPositions();
    }
    void TearDown() override { resetPositions(); }

    // Takes frames and stores bytes: dataBytes and viewStart are frames times blockAlign. Both are
    // narrowed to 32 bits, so a case must keep the product within 2,147,483,647, which the longest
    // document reaches exactly. A second call overwrites the document the first one returned.
    AudioDocument& open(std::int64_t frames, std::uint16_t blockAlign, std::uint32_t rate,
                        float magnification, std::int64_t viewFrame) {
        WavHeader& header = *documentTable.currentHeader;
        header.blockAlign = blockAlign;
        header.sampleRate = rate;
        header.byteRate = rate * blockAlign;
        AudioDocument& document = *documentTable.currentDocument;
        document.blockAlign = blockAlign;
        document.frameCount = static_cast<std::int32_t>(frames);
        document.dataBytes = static_cast<std::int32_t>(frames * blockAlign);
        document.magnification = magnification;
        document.viewStart = static_cast<std::int32_t>(viewFrame * blockAlign);
        documentTable.documentCount = 1;
        return document;
    }

    testing::HeadlessPlatform platform;
};

// The value a label names, in the unit's count (milliseconds for a time).
double valueOf(const std::string& label) {
    if (displayUnit != DisplayUnit::time) {
        return std::stod(label);
    }
    // A ruler label may leave out the hours and the milliseconds: fields of sixty, then a
    // fraction of a second.
    double value = 0;
    std::size_t at = 0;
    // Each colon folds in one more field of sixty: 1:02:03.5 goes 1, then 62, then 62 * 60 + 3.5 =
    // 3723.5 seconds, returned as 3,723,500.
    while (true) {
        const std::size_t colon = label.find(':', at);
        if (colon == std::string::npos) {
            return (value * 60 + std::stod(label.substr(at))) * 1000;
        }
        value = value * 60 + std::stod(label.substr(at, colon - at));
        at = colon + 1;
    }
}

// Divides out the power of ten: 500 leaves 5 and passes, 60,000 leaves 6 and fails. A step of 0
// ends as 0 / 0, which equals nothing, so the result is false.
bool isOneTwoOrFiveOfATen(double step) {
    const double power = std::pow(10.0, std::floor(std::log10(step)));
    const double mantissa = step / power;
    return std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 ||
           std::abs(mantissa - 5) < 1e-9;
}

TEST_F(TimeRuler, LabelsNeverMeetAndSitWhereTheirValueIs) {
    struct Case {
        const char* name;
        DisplayUnit unit;
        std::int64_t frames;
        std::uint16_t blockAlign;
        std::uint32_t rate;
        float magnification;
        std::int64_t viewFrame;
    };
    constexpr std::int64_t tenMinutes = 44100LL * 600;
    constexpr std::int64_t anHour = 44100LL * 3600;
    // A magnification of 632.0f / frames puts the whole document in 632 columns. The far-in case
    // starts 700 frames before the end, where sample labels have eight digits and need the most
    // room.
    const Case cases[] = {
        {"samples at eight pixels a frame", DisplayUnit::samples, 2000, 4, 44100, 8.0f, 0},
        {"samples at one pixel a frame, far in", DisplayUnit::samples, tenMinutes, 4, 44100, 1.0f,
         tenMinutes - 700},
        {"samples of ten minutes at Fit", DisplayUnit::samples, tenMinutes, 4, 44100,
         632.0f / tenMinutes, 0},
        {"bytes at an eighth", DisplayUnit::bytes, 100'000, 4, 44100, 0.125f, 5'000},
        {"milliseconds at eight pixels a frame", DisplayUnit::milliseconds, 20'000, 1, 11025, 8.0f, 100},
        {"milliseconds of an hour at Fit", DisplayUnit::milliseconds, anHour, 4, 44100,
         632.0f / anHour, 0},
        {"a time at eight pixels a frame", DisplayUnit::time, 20'000, 4, 44100, 8.0f, 0},
        {"a time at one pixel a frame", DisplayUnit::time, tenMinutes, 4, 44100, 1.0f, 44100 * 61},
        {"a time of ten minutes at Fit", DisplayUnit::time, tenMinutes, 4, 44100,
         632.0f / tenMinutes, 0},
        {"a time of an hour at Fit", DisplayUnit::time, anHour, 4, 44100, 632.0f / anHour, 0},
        {"the longest document at Fit", DisplayUnit::time, 2'147'483'647, 1, 11025,
         632.0f / 2'147'483'647, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        displayUnit = c.unit;
        const AudioDocument& document =
            open(c.frames, c.blockAlign, c.rate, c.magnification, c.viewFrame);
        // What one frame is worth in the unit: 4 for bytes of a 4-byte frame, about 0.0907 for
        // milliseconds at 11025 Hz.
        const double perFrame = c.unit == DisplayUnit::samples ? 1.0
                                : c.unit == DisplayUnit::bytes ? c.blockAlign
                                                               : 1000.0 / c.rate;

        const std::vector<RulerTick> ticks = rulerTicks(document, waveformColumns());

        const RulerTick* previous = nullptr;
        double step = 0;
        int labels = 0;
        for (const RulerTick& tick : ticks) {
            ASSERT_GE(tick.column, 0);
            ASSERT_LT(tick.column, waveformColumns());
            if (!tick.labelled) {
                continue;
            }
            ++labels;
            const double value = valueOf(tick.label);
            // From label to frame, to distance from the view's first frame, to columns. In the
            // bytes case a label of 20800 would mean frame 5200, 200 past the view's start, so
            // column 25.
            EXPECT_EQ(tick.column, static_cast<int>(std::floor(
                                       (value / perFrame - c.viewFrame) * c.magnification)))
                << tick.label;
            if (previous != nullptr) {
                // A label runs rightwards from its tick, so the room needed depends on the
                // previous label's length, not on this one's.
                const int room = static_cast<int>(previous->label.size()) * rulerCharacterWidth +
                                 rulerLabelGap;
                EXPECT_GE(tick.column - previous->column, room)
                    << previous->label << " meets " << tick.label;
                const double gap = value - valueOf(previous->label);
                // step stays 0 until two labels have been seen; the first gap sets it and later
                // gaps are held to it.
                if (step != 0) {
                    EXPECT_DOUBLE_EQ(gap, step) << "steps are even";
                }
                step = gap;
            }
            previous = &tick;
        }
        EXPECT_GE(labels, 2) << "a ruler says where the view is";
        // Times stepping by ten seconds or more are excused, because clock steps such as a minute
        // (60,000 milliseconds) are not 1, 2 or 5 times a power of ten.
        if (c.unit != DisplayUnit::time || step < 10'000) {
            EXPECT_TRUE(isOneTwoOrFiveOfATen(step)) << step;
        }
    }
}

// With 632 columns for 600 seconds, a minute takes about 63 columns. 10:00 would fall on column
// 632, one past the last, so the labels end at 9:00.
TEST_F(TimeRuler, ATimeStepsLikeAClockAndLeavesOutWhatItNeedsNot) {
    displayUnit = DisplayUnit::time;
    constexpr std::int64_t tenMinutes = 44100LL * 600;
    const AudioDocument& document = open(tenMinutes, 4, 44100, 632.0f / tenMinutes, 0);
    const std::vector<RulerTick> ticks = rulerTicks(document, waveformColumns());
    std::vector<std::string> labels;
    for (const RulerTick& tick : ticks) {
        if (tick.labelled) {
            labels.push_back(tick.label);
        }
    }
    // Under an hour, no hours; whole minutes, no milliseconds.
    EXPECT_EQ(labels, (std::vector<std::string>{"0:00", "1:00", "2:00", "3:00", "4:00", "5:00",
                                                "6:00", "7:00", "8:00", "9:00"}));
}

TEST_F(TimeRuler, IsDrawnInItsStripAboveTheWaveform) {
    displayUnit = DisplayUnit::samples;
    const AudioDocument& document = open(2000, 4, 44100, 1.0f, 0);
    testing::ImageCanvas& canvas = platform.canvas;
    // Starting from the window colour lets the test tell the ruler's own background, the menu
    // colour, from pixels it left alone.
    canvas.fill(0, 0, 640, 480, SystemColour::window);
    drawRuler(document, canvas);
    const int bottom = rulerTop + rulerHeight - 1;
    EXPECT_EQ(canvas.pixel(300, bottom), black);  // its lower edge
    EXPECT_EQ(canvas.pixel(4, bottom - 8), black);  // the tick of 0, labelled
    EXPECT_EQ(canvas.pixel(5, bottom - 8), testing::menuColour);
    const testing::DrawnText zero{6, rulerTop + 1, "0", black};
    EXPECT_NE(std::find(canvas.texts.begin(), canvas.texts.end(), zero), canvas.texts.end());
    EXPECT_EQ(canvas.pixel(4, waveTop), testing::windowColour) << "the waveform area is not touched";
}

}  // namespace
}  // namespace tessarune
