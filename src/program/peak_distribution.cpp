/*
 * Counts how often each sample value occurs in the current part and shows the counts as bars, one
 * colour per channel. measure fills the shared state and present hands it to the window; opening
 * and following run them in that order. Both options change only how the stored histogram is laid
 * out, so they need a redraw but no new count. Drawing and readout share the level axis and the
 * positions of the values, which lets the readout add up the values that lie in the pointer's
 * column.
 */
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

// The numbers follow the order of the options array below, because the window names an option by
// its number.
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

// After a cancelled count, part is already the new one while histogram and title still belong to
// the earlier one. The two choices stay as they are when the window closes.
struct ShownState {
    PlottedPart part;
    SampleHistogram histogram;
    std::string title{windowName};
    int countChoice = 0;
    int levelChoice = 0;
};

ShownState shown;

bool inDbfs() { return shown.levelChoice == 1; }

// The lowest value is negative and has the greatest magnitude, so its negation is full scale:
// 32768 for -32768, 128 for -128.
double fullScale() { return -static_cast<double>(shown.histogram.lowest); }

// The quietest level a sample other than zero has: one step, -42.1 or -90.3 dBFS.
double quietestDbfs() { return 20.0 * std::log10(1.0 / fullScale()); }

PlotAxis levelAxis() {
    if (inDbfs()) {
        // The axis starts at the multiple of 6 dB below the quietest level: -90.3 gives -96, -42.1
        // gives -48.
        return {std::floor(quietestDbfs() / 6.0) * 6.0, 0.0, false};
    }
    // The highest value is one less than full scale, so a lowest value of -32768 gives an axis up
    // to 32767.
    return {static_cast<double>(shown.histogram.lowest), fullScale() - 1.0, false};
}

// Where each value lies on the level axis: the value itself, or its distance from zero in
// dBFS (zero has no level and is left out).
std::vector<double> levelPositions() {
    // The first channel gives the number of values, so callers must have made sure that the
    // histogram has a channel.
    const std::size_t values = shown.histogram.counts[0].size();
    std::vector<double> positions(values);
    for (std::size_t i = 0; i < values; ++i) {
        const double value = shown.histogram.valueOf(i);
        // In dBFS both signs share a position: 16384 and -16384 at a full scale of 32768 both lie
        // at -6.0. Zero would have a logarithm of minus infinity, so it becomes not-a-number,
        // which readoutAt tests for.
        positions[i] = !inDbfs() ? value
                       : value == 0.0 ? std::nan("")
                                      : 20.0 * std::log10(std::abs(value) / fullScale());
    }
    return positions;
}

// The tallest bar of any channel, at least one.
double tallestOfChannels(const std::vector<double>& positions) {
    const PlotArea area = plotAreaIn(plotCanvasWidth, plotCanvasHeight);
    double tallest = 1.0;
    for (const std::vector<std::int64_t>& counts : shown.histogram.counts) {
        const std::vector<double> heights(counts.begin(), counts.end());
        // Bars are compared rather than single counts, since several values can fall into one
        // column and add up there. The channels share one count axis, so the tallest of them sets
        // it.
        tallest = std::max(tallest, tallestBar(area, levelAxis(), positions, heights));
    }
    return tallest;
}

PlotAxis countAxis(const std::vector<double>& positions) {
    const double top = tallestOfChannels(positions);
    if (shown.countChoice == 1) {
        // The space above the tallest bar is a factor on this axis: 1000 gives a top of 1500. The
        // least top of 10 keeps a full decade in view even when the tallest bar is 1.
        return {logarithmicCountLow, std::max(top * 1.5, 10.0), true};
    }
    return {0.0, top * 1.05, false};
}

// Counts and sample values are whole: a tick between them, such as the logarithmic axis's
// lowest, goes without a label.
std::string numberLabel(double value) {
    // The logarithmic axis's start, 0.5, rounds to 1 and so gets an empty label.
    if (value != std::round(value)) {
        return {};
    }
    char text[24];
    // Large counts are shortened to three digits: 2500000 becomes "2.5e+06".
    if (std::abs(value) >= 1e6) {
        std::snprintf(text, sizeof text, "%.3g", value);
    } else {
        std::snprintf(text, sizeof text, "%.0f", value);
    }
    return text;
}

std::string clippedText() {
    const std::vector<std::int64_t>& clipped = shown.histogram.clipped;
    std::string text = "Clipped samples:";
    for (std::size_t c = 0; c < clipped.size(); ++c) {
        // Two channels read "Clipped samples: left 3, right 0"; otherwise the numbers follow
        // without names, as in "Clipped samples: 3".
        text += clipped.size() == 2 ? (c == 0 ? " left " : ", right ") : " ";
        text += std::to_string(clipped[c]);
    }
    return text;
}

// What the readout shows while the pointer is away from the plot.
std::string restingReadout() { return shown.histogram.counts.empty() ? "" : clippedText(); }

void drawHistogram(Canvas& canvas) {
    const PlotArea area = plotAreaIn(plotCanvasWidth, plotCanvasHeight);
    if (shown.histogram.counts.empty()) {
        canvas.fill(0, 0, plotCanvasWidth, plotCanvasHeight, SystemColour::window);
        canvas.text(area.left, area.top, "No sound to measure", black);
        return;
    }
    // The positions are worked out once, because the count axis needs them before the bars are
    // drawn from the same list.
    const std::vector<double> positions = levelPositions();
    const PlotAxis x = levelAxis();
    const PlotAxis y = countAxis(positions);
    drawPlotFrame(canvas, plotCanvasWidth, plotCanvasHeight, area, x, numberLabel, y,
                  numberLabel);
    // The right channel is drawn first, so that the left one shows where both are.
    for (std::size_t c = shown.histogram.counts.size(); c-- > 0;) {
        const std::vector<std::int64_t>& counts = shown.histogram.counts[c];
        const std::vector<double> heights(counts.begin(), counts.end());
        drawBars(canvas, area, x, y, positions, heights, channelColours[c % 2]);
    }
    // Written last, so that the bars do not cover it.
    canvas.text(area.left + 8, area.top + 4, clippedText(), black);
}

void redraw() {
    PlotWindows& windows = plotWindows();
    if (Canvas* canvas = windows.acquireCanvas(peakDistributionWindow)) {
        drawHistogram(*canvas);
        windows.releaseCanvas(peakDistributionWindow, *canvas);
    }
}

// The values the pointer's column shows and how often they occur, per channel, as its bar
// sums them: "Value 127: 4", "Values 1200 to 1316: 4210, 3900", or in dBFS a level's values
// of both signs together: "-24.4 dBFS (±1950 to ±2010): 37, 40".
std::string readoutAt(int x) {
    if (shown.histogram.counts.empty()) {
        return {};
    }
    const PlotArea area = plotAreaIn(plotCanvasWidth, plotCanvasHeight);
    const PlotAxis axis = levelAxis();
    const std::optional<double> at = valueAtColumn(area, axis, x);
    if (!at) {
        return {};
    }
    const std::vector<double> positions = levelPositions();
    std::vector<std::int64_t> sums(shown.histogram.counts.size());
    std::int32_t lowest = 0;
    std::int32_t highest = 0;
    bool found = false;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // columnOf decides which values belong to the pointer's column. Not-a-number is tested
        // first, since a value without a level has no column.
        if (std::isnan(positions[i]) || columnOf(area, axis, positions[i]) != x) {
            continue;
        }
        const std::int32_t value = shown.histogram.valueOf(i);
        // In dBFS a column holds both signs, so the range is told in magnitudes: -1950 and 1950
        // both count as 1950.
        const std::int32_t shownValue = inDbfs() ? std::abs(value) : value;
        // The first value found sets both ends; comparing it with the initial 0 would stretch the
        // range to zero.
        lowest = found ? std::min(lowest, shownValue) : shownValue;
        highest = found ? std::max(highest, shownValue) : shownValue;
        found = true;
        for (std::size_t c = 0; c < sums.size(); ++c) {
            sums[c] += shown.histogram.counts[c][i];
        }
    }
    char text[96];
    const char* sign = inDbfs() ? "\xC2\xB1" : "";
    // When values lie further apart than columns, a column can hold none. The readout then names
    // the level or the nearest whole value at the pointer, followed by sums of 0.
    if (!found) {
        if (inDbfs()) {
            std::snprintf(text, sizeof text, "%.1f dBFS:", *at);
        } else {
            std::snprintf(text, sizeof text, "Value %ld:", std::lround(*at));
        }
    } else if (inDbfs() && lowest == highest) {
        std::snprintf(text, sizeof text, "%.1f dBFS (%s%d):", *at, sign, lowest);
    } else if (inDbfs()) {
        std::snprintf(text, sizeof text, "%.1f dBFS (%s%d to %s%d):", *at, sign, lowest, sign,
                      highest);
    } else if (lowest == highest) {
        std::snprintf(text, sizeof text, "Value %d:", lowest);
    } else {
        std::snprintf(text, sizeof text, "Values %d to %d:", lowest, highest);
    }
    std::string readout = text;
    const char* separator = " ";
    // A space comes before the first sum and a comma before later ones, in channel order.
    for (std::int64_t sum : sums) {
        readout += separator + std::to_string(sum);
        separator = ", ";
    }
    return readout;
}

// Counts the current part; false when the user cancelled, the shown histogram then as it was.
bool measure() {
    const PlottedPart part = currentPlottedPart();
    // Stored before counting, so that after a cancelled count followPeakDistribution does not
    // start again until the part changes.
    shown.part = part;
    // Having no document counts as measured: the caller then presents an empty plot under the
    // plain window name.
    if (part.document == nullptr) {
        shown.histogram = {};
        shown.title = windowName;
        return true;
    }
    const WavHeader& header = *documentTable.currentHeader;
    const MeasuredPart measured = measuredPartOf(*part.document);
    HistogramCounter counter(header);
    // The counter works apart from shown, whose histogram and title are replaced only after the
    // whole part has gone through.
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
    // The number of clipped samples replaces a readout that belonged to the former histogram.
    windows.setReadout(peakDistributionWindow, restingReadout());
    redraw();
}

void procedure(int, const PlotMessage& message) {
    switch (message.kind) {
        case PlotMessage::Kind::optionChosen:
            if (message.option == countOption) {
                // A choice other than 1 counts as the first entry of its list, here and for the
                // levels below.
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
            plotWindows().setReadout(peakDistributionWindow, restingReadout());
            break;
        case PlotMessage::Kind::exportPressed:
            // Without a channel there is nothing to write, so no export is started.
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
    // The choices outlive a closed window, so a window shown again has to be told them.
    windows.setChoice(peakDistributionWindow, countOption, shown.countChoice);
    windows.setChoice(peakDistributionWindow, levelOption, shown.levelChoice);
    present();
}

void followPeakDistribution() {
    // The order matters: a closed window costs no counting, and measure, which changes the state,
    // runs only when the part differs from the last one tried.
    if (plotWindows().isShown(peakDistributionWindow) && currentPlottedPart() != shown.part &&
        measure()) {
        present();
    }
}

// The reference is to the shared state, so its content changes with the next completed count.
const SampleHistogram& shownHistogram() { return shown.histogram; }

// Both options go back to their first entries as well, linear count and sample values.
void resetPeakDistribution() { shown = {}; }

}  // namespace tessarune
