// Frequency Distribution and Peak Distribution from the Waveform menu: their windows' plots,
// options, readouts and exports, and how they follow the selection.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "document/messages.h"
#include "platform/plot_windows.h"
#include "program/distribution_windows.h"
#include "program/frequency_distribution.h"
#include "program/peak_distribution.h"
#include "support/app_test.h"
#include "view/plot_drawing.h"

namespace tessarune {
namespace {

using testing::Bytes;
using testing::encodeSamples;

constexpr std::uint32_t rate = 44100;

// 16-bit mono frames of a sine at half of full scale.
std::vector<int> sine(double frequency, int frames) {
    std::vector<int> values;
    for (int i = 0; i < frames; ++i) {
        // The phase is worked out from i rather than summed up, so rounding errors don't pile up
        // over a second of frames. The peak of 16384 is half of 32768, and 20 * log10(0.5) is
        // about -6 dB.
        values.push_back(static_cast<int>(
            std::lround(16384 * std::sin(2 * std::numbers::pi * frequency * i / rate))));
    }
    return values;
}

// Looks at the first channel alone. at() throws when nothing has been measured, so a test fails
// there instead of reading from an empty list; among equal levels the lowest bin wins.
std::size_t loudestBin(const Spectrum& spectrum) {
    const std::vector<double>& levels = spectrum.levelsDb.at(0);
    return static_cast<std::size_t>(std::max_element(levels.begin(), levels.end()) -
                                    levels.begin());
}

// Bins lie rate / size apart, so the nearest one is found by rounding: 1000 Hz at 4096 points is
// 92.88, hence bin 93, and 5000 Hz is 464.4, hence bin 464.
std::size_t binOf(double frequency, int size) {
    return static_cast<std::size_t>(std::lround(frequency * size / rate));
}

// The column a frequency has on the logarithmic axis from the first bin's frequency to half
// the rate, worked out here.
int logColumnOf(double frequency, int size) {
    const PlotArea area = plotAreaIn(plotCanvasWidth, plotCanvasHeight);
    const double low = static_cast<double>(rate) / size;
    // At 4096 points low is 10.77 Hz and the axis spans a factor of 2048. For 1000 Hz the fraction
    // is log(92.88) / log(2048), about 0.59. As area.right is one past the plot, the last column
    // is right - 1.
    const double fraction = std::log(frequency / low) / std::log(rate / 2.0 / low);
    return area.left + static_cast<int>(std::lround(fraction * (area.right - 1 - area.left)));
}

// The tests run menu commands on the headless platform and then look at what reached the plot
// window. The measured data itself comes from shownSpectrum() and shownHistogram(), so a plot can
// be checked against the numbers behind it.
class Distributions : public testing::AppTest {
protected:
    testing::HeadlessPlotWindow& spectrumWindow() {
        return platform.plots.window(frequencyDistributionWindow);
    }
    testing::HeadlessPlotWindow& peaksWindow() {
        return platform.plots.window(peakDistributionWindow);
    }

    // The highest row of the colour in any column, and that column.
    static std::pair<int, int> highestPixelOf(const testing::ImageCanvas& canvas, Colour colour) {
        // Starts one row below the canvas, so whatever row is found first wins. Rows count
        // downwards, which makes the smallest the highest. The comparison is strict and keeps the
        // leftmost of equal columns; if the colour is nowhere, the column stays -1.
        std::pair<int, int> best{-1, plotCanvasHeight};
        for (int x = 0; x < plotCanvasWidth; ++x) {
            const std::vector<int> rows = canvas.rowsOf(x, colour);
            if (!rows.empty() && rows.front() < best.second) {
                best = {x, rows.front()};
            }
        }
        return best;
    }

    static std::string readFile(const std::string& path) {
        const Bytes bytes = testing::readFileBytes(path);
        return {bytes.begin(), bytes.end()};
    }
};

TEST_F(Distributions, NeitherCommandAnswersThatTheFeatureIsUnavailable) {
    for (CommandWord id : {command::frequencyDistribution, command::peakDistribution}) {
        SCOPED_TRACE(id);
        run(id);  // nothing open: nothing to measure, and nothing said
        EXPECT_TRUE(platform.messages.empty());
        EXPECT_TRUE(platform.plots.windows.empty());
    }
    openWav("tone.wav", 1, 16, rate, encodeSamples(true, sine(1000, 8192)));
    run(command::frequencyDistribution);
    run(command::peakDistribution);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(spectrumWindow().shown);
    EXPECT_TRUE(peaksWindow().shown);
}

TEST_F(Distributions, TheSpectrumOfASinePeaksAtItsFrequencyAndItsCurveIsDrawnThere) {
    openWav("tone.wav", 1, 16, rate, encodeSamples(true, sine(1000, rate)));
    run(command::frequencyDistribution);

    const testing::HeadlessPlotWindow& window = spectrumWindow();
    EXPECT_EQ(window.title, "Frequency Distribution - tone.wav (whole document)");
    // Option 0 is the FFT size and option 1 the axis. The sizes used in these tests fit 256 <<
    // index: index 0 is 256, index 4 is 4096 and index 8 is 65536.
    EXPECT_EQ(window.choices, (std::vector<int>{4, 0}));  // 4096, logarithmic
    EXPECT_EQ(window.optionChoices[0][4], "4096");
    EXPECT_EQ(shownSpectrum().fftSize, 4096);
    EXPECT_EQ(loudestBin(shownSpectrum()), binOf(1000, 4096));
    const auto [column, row] = highestPixelOf(window.canvas, red);
    EXPECT_NEAR(column, logColumnOf(1000, 4096), 1);
    // -6 dB on an axis from -120 to 0 dB.
    const PlotArea area = plotAreaIn(plotCanvasWidth, plotCanvasHeight);
    // That is 6 of 120 dB, so one twentieth of the way down from the top row. Two rows of slack
    // allow for rounding and for a tone that falls between two bins.
    EXPECT_NEAR(row, area.top + (area.bottom - 1 - area.top) * 6.0 / 120.0, 2.0);
}

TEST_F(Distributions, TheSpectrumFollowsTheSelectionAndTheSamplesWhileOpen) {
    std::vector<int> values = sine(1000, 22050);
    const std::vector<int> high = sine(5000, 22050);
    values.insert(values.end(), high.begin(), high.end());
    openWav("two.wav", 1, 16, rate, encodeSamples(true, values));
    run(command::frequencyDistribution);
    const int drawn = spectrumWindow().drawings;

    // Start and length in frames: the second half, which holds the 5 kHz tone alone. It is
    // refreshAll that brings the window up to date, so it runs before the checks.
    selectFrames(22050, 22050);
    run(command::refreshAll);
    EXPECT_EQ(loudestBin(shownSpectrum()), binOf(5000, 4096));
    EXPECT_EQ(spectrumWindow().title, "Frequency Distribution - two.wav (selection)");
    EXPECT_GT(spectrumWindow().drawings, drawn);

    // Deleting the selection changes the samples: the 5 kHz tone is gone.
    run(command::deleteSelection);
    // What is left is the first half, 22050 frames of 1 kHz. Bin 464 must now lie below -90 dB,
    // which leaves room for little more than rounding noise and what spreads from the remaining
    // tone.
    EXPECT_EQ(loudestBin(shownSpectrum()), binOf(1000, 4096));
    EXPECT_LT(shownSpectrum().levelsDb[0][binOf(5000, 4096)], -90.0);

    // Closed, it follows no longer.
    platform.plots.closeBox(frequencyDistributionWindow);
    // Taken after closing, so that earlier drawings don't count. The title checked below is the
    // one from before closing: had the closed window followed, it would name the selection.
    const int drawnBefore = spectrumWindow().drawings;
    selectFrames(0, 11025);
    run(command::refreshAll);
    EXPECT_EQ(spectrumWindow().drawings, drawnBefore);
    EXPECT_EQ(spectrumWindow().title, "Frequency Distribution - two.wav (whole document)");
}

TEST_F(Distributions, ClosingTheDocumentLeavesTheWindowWithNothingToShow) {
    openWav("tone.wav", 1, 16, rate, encodeSamples(true, sine(1000, 8192)));
    run(command::frequencyDistribution);
    run(command::close);
    EXPECT_TRUE(shownSpectrum().levelsDb.empty());
    EXPECT_EQ(spectrumWindow().title, "Frequency Distribution");
    EXPECT_EQ(spectrumWindow().canvas.texts.back().text, "No sound to measure");
    EXPECT_TRUE(spectrumWindow().canvas.rowsOf(plotCanvasWidth / 2, red).empty());
    platform.plots.pressExport(frequencyDistributionWindow);  // nothing to export
    EXPECT_TRUE(platform.chooserCalls.empty() ||
                platform.chooserCalls.back().title != "Export");
}

TEST_F(Distributions, TheFftSizeAndTheAxisAreTheUsersChoice) {
    openWav("tone.wav", 1, 16, rate, encodeSamples(true, sine(1000, rate)));
    run(command::frequencyDistribution);
    platform.plots.choose(frequencyDistributionWindow, 0, 8);
    EXPECT_EQ(shownSpectrum().fftSize, 65536);
    EXPECT_EQ(shownSpectrum().levelsDb[0].size(), 32769u);
    EXPECT_EQ(loudestBin(shownSpectrum()), binOf(1000, 65536));

    platform.plots.choose(frequencyDistributionWindow, 0, 0);
    platform.plots.choose(frequencyDistributionWindow, 1, 1);  // linear
    EXPECT_EQ(shownSpectrum().fftSize, 256);
    const PlotArea area = plotAreaIn(plotCanvasWidth, plotCanvasHeight);
    // A linear axis from 0 to 22050 Hz puts 1000 Hz at 4.5% of the width. At 256 points bins are
    // 172.3 Hz apart and the nearest is bin 6 at 1033.6 Hz, only 0.15% of the width further on, so
    // one column of slack is enough.
    const int linearColumn =
        area.left + static_cast<int>(std::lround(1000.0 / 22050 * (area.right - 1 - area.left)));
    EXPECT_NEAR(highestPixelOf(spectrumWindow().canvas, red).first, linearColumn, 1);

    // Shown again, the window keeps what was chosen.
    platform.plots.closeBox(frequencyDistributionWindow);
    run(command::frequencyDistribution);
    EXPECT_EQ(spectrumWindow().choices, (std::vector<int>{0, 1}));
    EXPECT_EQ(shownSpectrum().fftSize, 256);
}

TEST_F(Distributions, ThePointerReadsOutFrequencyLevelAndTheNearestNote) {
    openWav("tone.wav", 1, 16, rate, encodeSamples(true, sine(1000, rate)));
    run(command::frequencyDistribution);
    const PlotArea area = plotAreaIn(plotCanvasWidth, plotCanvasHeight);
    platform.plots.movePointer(frequencyDistributionWindow, logColumnOf(440, 4096), area.top);
    const std::string readout = spectrumWindow().readout;
    EXPECT_TRUE(readout.find(" Hz (A4), 0.0 dB; curve ") != std::string::npos) << readout;
    const double hz = std::stod(readout);
    // A column covers a fixed ratio of frequencies on this axis, so the slack is a share of the
    // frequency. Half a semitone is about 2.9%, so a reading within 1% of 440 Hz still belongs to
    // A4.
    EXPECT_NEAR(hz, 440.0, 440.0 * 0.01);
    platform.plots.movePointer(frequencyDistributionWindow, area.left - 1, area.top);
    EXPECT_EQ(spectrumWindow().readout, "");
}

TEST_F(Distributions, ExportWritesTheShownCurveAsCsvAndAFailedWriteSaysSo) {
    openWav("tone.wav", 2, 16, rate, Bytes(4 * 1000, 0));
    run(command::frequencyDistribution);
    const std::string path = directory.file("curve.csv");
    platform.saveResults.push_back(path);
    platform.plots.pressExport(frequencyDistributionWindow);
    EXPECT_EQ(readFile(path), spectrumCsv(shownSpectrum()));
    EXPECT_TRUE(readFile(path).starts_with("Frequency (Hz),Left (dB),Right (dB)\n"));
    ASSERT_FALSE(platform.chooserCalls.empty());
    EXPECT_EQ(platform.chooserCalls.back().initialPath, directory.file("tone-spectrum.csv"));
    EXPECT_TRUE(platform.chooserCalls.back().overwritePrompt);

    platform.saveResults.push_back(directory.file("no such folder/curve.csv"));
    platform.plots.pressExport(frequencyDistributionWindow);
    EXPECT_EQ(platform.messages, std::vector{testing::warning(messages::cannotWrite, "Export")});
}

TEST_F(Distributions, ACancelledMeasurementShowsNoWindow) {
    openWav("tone.wav", 1, 16, rate, encodeSamples(true, sine(1000, rate)));
    // Set after the file is open, so that the measurement is what gets cancelled, not the load.
    // With a second passing at each clock reading the progress shows at once, and its first update
    // cancels.
    platform.clockStepMs = 1000;
    platform.cancelAtUpdate = 1;
    run(command::frequencyDistribution);
    ASSERT_FALSE(platform.progress.empty());
    EXPECT_EQ(platform.progress.back().name, "Frequency Distribution");
    EXPECT_FALSE(platform.plots.isShown(frequencyDistributionWindow));
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(Distributions, ACancelledChangeOfSizeKeepsTheSpectrumAndTheSizeShown) {
    openWav("tone.wav", 1, 16, rate, encodeSamples(true, sine(1000, rate)));
    run(command::frequencyDistribution);
    platform.clockStepMs = 1000;
    platform.cancelAtUpdate = 1;
    platform.plots.choose(frequencyDistributionWindow, 0, 8);
    EXPECT_EQ(shownSpectrum().fftSize, 4096);
    EXPECT_EQ(spectrumWindow().choices[0], 4);
    // Nothing changed since: no new measurement is asked for.
    const std::size_t measured = platform.progress.size();
    run(command::refreshAll);
    EXPECT_EQ(platform.progress.size(), measured);
}

// Values 0 (three times), 1, -128 and 127 (four times, clipped) of an 8-bit sound.
Bytes knownBytes() { return {0x80, 0x80, 0x81, 0x80, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}; }

TEST_F(Distributions, ThePeakDistributionCountsEachValueAndItsClippedSamples) {
    openWav("known.wav", 1, 8, 8000, knownBytes());
    run(command::peakDistribution);
    const testing::HeadlessPlotWindow& window = peaksWindow();
    EXPECT_EQ(window.title, "Peak Distribution - known.wav (whole document)");
    const SampleHistogram& histogram = shownHistogram();
    // A count is found at the value plus 128, which for 8-bit sound is the stored byte: 0x80 at
    // 128, 0xFF at 255. The single -128 does not count as clipped, so the total is 4, not 5.
    EXPECT_EQ(histogram.counts[0][128], 3);
    EXPECT_EQ(histogram.counts[0][129], 1);
    EXPECT_EQ(histogram.counts[0][0], 1);
    EXPECT_EQ(histogram.counts[0][255], 4);
    EXPECT_EQ(histogram.clipped, std::vector<std::int64_t>{4});
    EXPECT_EQ(window.readout, "Clipped samples: 4");
    EXPECT_NE(std::find_if(window.canvas.texts.begin(), window.canvas.texts.end(),
                           [](const testing::DrawnText& t) { return t.text == "Clipped samples: 4"; }),
              window.canvas.texts.end());

    // The bar of the value 127 is the highest, at the right end of a linear axis.
    const PlotArea area = plotAreaIn(plotCanvasWidth, plotCanvasHeight);
    EXPECT_EQ(highestPixelOf(window.canvas, red).first, area.right - 1);
    EXPECT_EQ(window.canvas.rowsOf(area.left + (area.right - 1 - area.left) / 2, red).size(),
              0u);  // between the values' columns nothing is drawn

    platform.plots.movePointer(peakDistributionWindow, area.right - 1, area.top + 50);
    EXPECT_EQ(peaksWindow().readout, "Value 127: 4");
    platform.plots.choose(peakDistributionWindow, 1, 1);  // dBFS
    // In dBFS both signs of a magnitude share a level. Only -128 reaches full scale, so the right
    // end counts 1; the four samples of 127 lie at 20 * log10(127 / 128), about -0.07 dB, and read
    // as -0.1.
    platform.plots.movePointer(peakDistributionWindow, area.right - 1, area.top + 50);
    // 8-bit levels run from -48 dBFS, below the quietest step's -42.1, to full scale.
    EXPECT_EQ(peaksWindow().readout, "0.0 dBFS (\xC2\xB1" "128): 1");
    const int column127 = columnOf(area, {-48.0, 0.0, false}, 20 * std::log10(127.0 / 128));
    platform.plots.movePointer(peakDistributionWindow, column127, area.top + 50);
    EXPECT_EQ(peaksWindow().readout, "-0.1 dBFS (\xC2\xB1" "127): 4");
    platform.plots.movePointer(peakDistributionWindow, area.left, area.top + 50);
    EXPECT_EQ(peaksWindow().readout, "-48.0 dBFS: 0");
}

TEST_F(Distributions, TheLogarithmicCountAxisStillShowsAValueSeenOnceAndNarrowsTheRest) {
    openWav("known.wav", 1, 8, 8000, knownBytes());
    run(command::peakDistribution);
    const PlotArea area = plotAreaIn(plotCanvasWidth, plotCanvasHeight);
    const PlotAxis values{-128, 127, false};
    const auto bar = [&](int value) {
        return static_cast<double>(
            peaksWindow().canvas.rowsOf(columnOf(area, values, value), red).size());
    };
    // Value 0 is seen three times, value 1 once.
    EXPECT_NEAR(bar(0) / bar(1), 3.0, 0.1);
    platform.plots.choose(peakDistributionWindow, 0, 1);
    // A plain logarithm of a count of 1 is 0 and would leave no bar. The ratio has to fall between
    // 1 and the linear 3, with 1.2 and 2.8 as margins.
    EXPECT_GT(bar(1), 0.0);
    EXPECT_GT(bar(0) / bar(1), 1.2);
    EXPECT_LT(bar(0) / bar(1), 2.8);
}

// A 16-bit column holds about a hundred values: its bar and its readout are their sum.
TEST_F(Distributions, ASixteenBitColumnReadsOutTheValuesItHoldsAndTheirTotal) {
    std::vector<int> values;
    for (int v = 1000; v < 1100; ++v) {
        values.push_back(v);
        values.push_back(v);
    }
    openWav("ramp.wav", 1, 16, 8000, encodeSamples(true, values));
    run(command::peakDistribution);
    const PlotArea area = plotAreaIn(plotCanvasWidth, plotCanvasHeight);
    const int column = columnOf(area, {-32768, 32767, false}, 1050);
    platform.plots.movePointer(peakDistributionWindow, column, area.top + 50);
    int first = 0;
    int last = 0;
    long total = 0;
    ASSERT_EQ(std::sscanf(peaksWindow().readout.c_str(), "Values %d to %d: %ld", &first, &last,
                          &total), 3)
        << peaksWindow().readout;
    EXPECT_LE(first, 1050);
    EXPECT_GE(last, 1050);
    // Samples exist only from 1000 to 1099, so the column's range is cut to that. A column reading
    // 980 to 1096 would hold 2 * (1096 - 1000 + 1) = 194.
    EXPECT_EQ(total, 2 * (std::min(last, 1099) - std::max(first, 1000) + 1));
    // The bar's height is the total on an axis up to 1.05 times the tallest bar; the other
    // values fall in the next column, a column holding some 117 values.
    const std::vector<int> rows = peaksWindow().canvas.rowsOf(column, red);
    ASSERT_FALSE(rows.empty());
    // As a column is wider than the hundred values, they reach at most two columns, and 200 -
    // total is the other one's count. With 194 here the other has 6, and the axis ends at 1.05 *
    // 194 = 203.7.
    const double tallest = static_cast<double>(std::max(total, 200 - total));
    EXPECT_EQ(rows.front(), rowOf(area, {0.0, 1.05 * tallest, false}, static_cast<double>(total)));
}

TEST_F(Distributions, ThePeakDistributionExportsItsCountsAndFollowsTheSelection) {
    openWav("known.wav", 1, 8, 8000, knownBytes());
    run(command::peakDistribution);
    selectFrames(0, 4);
    run(command::refreshAll);
    EXPECT_EQ(shownHistogram().counts[0][255], 0);
    EXPECT_EQ(shownHistogram().counts[0][128], 3);
    const std::string path = directory.file("peaks.csv");
    platform.saveResults.push_back(path);
    platform.plots.pressExport(peakDistributionWindow);
    const std::string csv = readFile(path);
    EXPECT_EQ(csv, histogramCsv(shownHistogram()));
    // The leading line break ties the match to whole rows; without it the end of a row such as
    // 10,3 could match too.
    EXPECT_NE(csv.find("\n0,3\n1,1\n"), std::string::npos);
    EXPECT_EQ(platform.chooserCalls.back().initialPath, directory.file("known-peaks.csv"));
}

}  // namespace
}  // namespace tessarune
