#include "program/peak_distribution.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "platform/plot_windows.h"
#include "program/distribution_windows.h"
#include "view/plot_drawing.h"

namespace tessarune {

namespace {

constexpr std::string_view windowName = "Peak Distribution";

enum Option { countOption, levelOption };

constexpr std::array<std::string_view, 2> countChoices{"Linear count", "Logarithmic count"};
constexpr std::array<std::string_view, 2> levelChoices{"Sample values", "dBFS"};
constexpr std::array<PlotOption, 2> options{{
    {"Count axis", countChoices},
    {"Levels", levelChoices},
}};
constexpr PlotWindowLayout layout{windowName, options};

constexpr std::array<Colour, 2> channelColours{red, blue};
// A logarithmic count axis starts below one, so that a value seen once still has a bar.
constexpr double logarithmicCountLow = 0.5;

struct ShownState {
    PlottedPart part;
    SampleHistogram histogram;
    std::string title{windowName};
    int countChoice = 0;
    int levelChoice = 0;
};

ShownState shown;

bool inDbfs() { return shown.levelChoice == 1; }

double fullScale() { return -static_cast<double>(shown.histogram.lowest); }

// The quietest level a sample other than zero has: one step, -42.1 or -90.3 dBFS.
double quietestDbfs() { return 20.0 * std::log10(1.0 / fullScale()); }

PlotAxis levelAxis() {
    if (inDbfs()) {
        return {std::floor(quietestDbfs() / 6.0) * 6.0, 0.0, false};
    }
    return {static_cast<double>(shown.histogram.lowest), fullScale() - 1.0, false};
}

std::int64_t largestCount() {
    std::int64_t largest = 1;
    for (const std::vector<std::int64_t>& counts : shown.histogram.counts) {
        largest = std::max(largest, *std::max_element(counts.begin(), counts.end()));
    }
    return largest;
}

PlotAxis countAxis() {
    const auto top = static_cast<double>(largestCount());
    if (shown.countChoice == 1) {
        return {logarithmicCountLow, std::max(top * 1.5, 10.0), true};
    }
    return {0.0, top * 1.05, false};
}

std::string numberLabel(double value) {
    char text[24];
    if (std::abs(value) >= 1e6) {
        std::snprintf(text, sizeof text, "%.3g", value);
    } else {
        std::snprintf(text, sizeof text, "%.0f", value);
    }
    return text;
}

// Where each value lies on the level axis: the value itself, or its distance from zero in
// dBFS (zero has no level and is left out).
std::vector<double> levelPositions() {
    const std::size_t values = shown.histogram.counts[0].size();
    std::vector<double> positions(values);
    for (std::size_t i = 0; i < values; ++i) {
        const double value = shown.histogram.valueOf(i);
        positions[i] = !inDbfs() ? value
                       : value == 0.0 ? std::nan("")
                                      : 20.0 * std::log10(std::abs(value) / fullScale());
    }
    return positions;
}

std::string clippedText() {
    const std::vector<std::int64_t>& clipped = shown.histogram.clipped;
    std::string text = "Clipped samples:";
    for (std::size_t c = 0; c < clipped.size(); ++c) {
        text += clipped.size() == 2 ? (c == 0 ? " left " : ", right ") : " ";
        text += std::to_string(clipped[c]);
    }
    return text;
}

void drawHistogram(Canvas& canvas) {
    const PlotArea area = plotAreaIn(plotCanvasWidth, plotCanvasHeight);
    if (shown.histogram.counts.empty()) {
        canvas.fill(0, 0, plotCanvasWidth, plotCanvasHeight, SystemColour::window);
        canvas.text(area.left, area.top, "No sound to measure", black);
        return;
    }
    const PlotAxis x = levelAxis();
    const PlotAxis y = countAxis();
    drawPlotFrame(canvas, plotCanvasWidth, plotCanvasHeight, area, x, numberLabel, y,
                  numberLabel);
    const std::vector<double> positions = levelPositions();
    // The right channel is drawn first, so that the left one shows where both are.
    for (std::size_t c = shown.histogram.counts.size(); c-- > 0;) {
        const std::vector<std::int64_t>& counts = shown.histogram.counts[c];
        const std::vector<double> heights(counts.begin(), counts.end());
        drawBars(canvas, area, x, y, positions, heights, channelColours[c % 2]);
    }
    canvas.text(area.left + 8, area.top + 4, clippedText(), black);
}

void redraw() {
    PlotWindows& windows = plotWindows();
    if (Canvas* canvas = windows.acquireCanvas(peakDistributionWindow)) {
        drawHistogram(*canvas);
        windows.releaseCanvas(peakDistributionWindow, *canvas);
    }
}

// How often the value under the pointer occurs, per channel: "Value -1234: 17, 20", or in
// dBFS both signs of the level's value together: "-28.5 dBFS (±1234): 37, 40".
std::string readoutAt(int x) {
    if (shown.histogram.counts.empty()) {
        return {};
    }
    const PlotArea area = plotAreaIn(plotCanvasWidth, plotCanvasHeight);
    const std::optional<double> at = valueAtColumn(area, levelAxis(), x);
    if (!at) {
        return {};
    }
    const auto highest = static_cast<std::int32_t>(fullScale()) - 1;
    char text[96];
    std::int32_t value = 0;
    if (inDbfs()) {
        value = std::clamp(static_cast<std::int32_t>(std::lround(fullScale() *
                                                                 std::pow(10.0, *at / 20.0))),
                           1, highest);
        std::snprintf(text, sizeof text, "%.1f dBFS (\xC2\xB1%d):",
                      20.0 * std::log10(value / fullScale()), value);
    } else {
        value = std::clamp(static_cast<std::int32_t>(std::lround(*at)), shown.histogram.lowest,
                           highest);
        std::snprintf(text, sizeof text, "Value %d:", value);
    }
    std::string readout = text;
    const char* separator = " ";
    for (const std::vector<std::int64_t>& counts : shown.histogram.counts) {
        std::int64_t count = counts[static_cast<std::size_t>(value - shown.histogram.lowest)];
        if (inDbfs()) {
            count += counts[static_cast<std::size_t>(-value - shown.histogram.lowest)];
        }
        readout += separator + std::to_string(count);
        separator = ", ";
    }
    return readout;
}

// Counts the current part; false when the user cancelled, the shown histogram then as it was.
bool measure() {
    const PlottedPart part = currentPlottedPart();
    shown.part = part;
    if (part.document == nullptr) {
        shown.histogram = {};
        shown.title = windowName;
        return true;
    }
    const WavHeader& header = *documentTable.currentHeader;
    const MeasuredPart measured = measuredPartOf(*part.document);
    HistogramCounter counter(header);
    if (!measureInPieces(windowName, *part.document, header, measured,
                         [&](std::span<const std::uint8_t> bytes) { counter.add(bytes); })) {
        return false;
    }
    shown.histogram = counter.finish();
    shown.title = plotTitle(windowName, *part.document, measured);
    return true;
}

void present() {
    PlotWindows& windows = plotWindows();
    windows.setTitle(peakDistributionWindow, shown.title);
    windows.setReadout(peakDistributionWindow, shown.histogram.counts.empty() ? "" : clippedText());
    redraw();
}

void procedure(int, const PlotMessage& message) {
    switch (message.kind) {
        case PlotMessage::Kind::optionChosen:
            if (message.option == countOption) {
                shown.countChoice = message.choice == 1 ? 1 : 0;
            } else {
                shown.levelChoice = message.choice == 1 ? 1 : 0;
            }
            redraw();
            break;
        case PlotMessage::Kind::pointerMoved:
            plotWindows().setReadout(peakDistributionWindow, readoutAt(message.x));
            break;
        case PlotMessage::Kind::pointerLeft:
            plotWindows().setReadout(peakDistributionWindow,
                                     shown.histogram.counts.empty() ? "" : clippedText());
            break;
        case PlotMessage::Kind::exportPressed:
            if (!shown.histogram.counts.empty()) {
                exportCsv(histogramCsv(shown.histogram), "-peaks.csv");
            }
            break;
        case PlotMessage::Kind::closed:
            break;
    }
}

}  // namespace

void openPeakDistribution() {
    // A cancelled count shows nothing.
    if (documentTable.documentCount == 0 || !measure()) {
        return;
    }
    PlotWindows& windows = plotWindows();
    windows.show(peakDistributionWindow, layout, procedure);
    windows.setChoice(peakDistributionWindow, countOption, shown.countChoice);
    windows.setChoice(peakDistributionWindow, levelOption, shown.levelChoice);
    present();
}

void followPeakDistribution() {
    if (plotWindows().isShown(peakDistributionWindow) && currentPlottedPart() != shown.part &&
        measure()) {
        present();
    }
}

const SampleHistogram& shownHistogram() { return shown.histogram; }

void resetPeakDistribution() { shown = {}; }

}  // namespace tessarune
