/*
 * Turns values into pixels and back through a fraction of the axis, 0 at its low end and 1 at its
 * high end, which fractionOf and valueAtFraction compute for linear and logarithmic axes alike.
 * Curves and bars first pass through columnPeaks, which reduces the points to at most one value a
 * pixel column. drawPlotFrame clears the whole canvas, so it has to run before drawCurve and
 * drawBars. The functions that select a pen put the previous one back; nothing else is kept
 * between calls.
 */
#include "view/plot_drawing.h"

#include <algorithm>
#include <cmath>

namespace tessarune {

namespace {

// In pixels. Labels of the vertical axis end 6 pixels left of the area, which leaves 58: room for
// 8 characters of digitWidth, 56 pixels, but not for 9.
constexpr int leftMargin = 64;
constexpr int rightMargin = 16;
constexpr int topMargin = 12;
constexpr int bottomMargin = 28;
// A label's height and a digit's width, roughly, for placing them.
constexpr int labelHeight = 14;
constexpr int digitWidth = 7;

// Where a value lies on the axis, 0 at its low end and 1 at its high end; empty for a value a
// logarithmic axis cannot hold.
std::optional<double> fractionOf(const PlotAxis& axis, double value) {
    // An axis without extent puts every value at its low end instead of dividing by zero. The
    // result is not limited to 0 to 1; callers clamp or reject what lies outside.
    if (!axis.logarithmic) {
        return axis.high == axis.low ? 0.0 : (value - axis.low) / (axis.high - axis.low);
    }
    // The negated comparisons are also true for a NaN, which so gives no fraction.
    if (!(value > 0.0) || !(axis.low > 0.0) || axis.high <= axis.low) {
        return std::nullopt;
    }
    // On an axis from 20 to 20000, the value 200 gives log 10 / log 1000, a third.
    return std::log(value / axis.low) / std::log(axis.high / axis.low);
}

// The inverse of fractionOf: a third of the way from 20 to 20000 is 20 * 1000^(1/3), or 200.
double valueAtFraction(const PlotAxis& axis, double fraction) {
    if (axis.logarithmic) {
        return axis.low * std::pow(axis.high / axis.low, fraction);
    }
    return axis.low + fraction * (axis.high - axis.low);
}

// Both first and last are pixels that can be returned, and last may be the smaller, as for rows:
// from 99 to 0, a fraction of 0.25 rounds -24.75 to -25 and gives 74.
int pixelAt(int first, int last, double fraction) {
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    return first + static_cast<int>(std::lround(clamped * (last - first)));
}

// The pixel at x1, y1 stays undrawn, so callers pass a point one past the last pixel they want.
void line(Canvas& canvas, int x0, int y0, int x1, int y1) {
    canvas.moveTo(x0, y0);
    canvas.lineTo(x1, y1);
}

// The highest value, or the sum of the values, in each column of the area, in column order;
// columns without a value are left out.
struct ColumnPeak {
    int column;
    double value;
};

enum class Gathering { highest, sum };

// Gathers into one slot a column, so the result runs from left to right whatever the order of the
// points. Surplus entries of the longer span are ignored.
std::vector<ColumnPeak> columnPeaks(const PlotArea& area, const PlotAxis& x,
                                    std::span<const double> xs, std::span<const double> ys,
                                    Gathering gathering) {
    // The points may come in any order (a histogram in dBFS passes each level twice).
    const auto columns = static_cast<std::size_t>(std::max(area.right - area.left, 0));
    // Optional, so that a column without points differs from one whose value is 0.
    std::vector<std::optional<double>> gathered(columns);
    const std::size_t count = std::min(xs.size(), ys.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::optional<double> at = fractionOf(x, xs[i]);
        // Written so that a NaN is left out too.
        if (!at || !(*at >= 0.0 && *at <= 1.0) || std::isnan(ys[i])) {
            continue;
        }
        std::optional<double>& slot = gathered[static_cast<std::size_t>(
            pixelAt(area.left, area.right - 1, *at) - area.left)];
        if (!slot) {
            slot = ys[i];
        } else {
            // Values 3 and 5 in one column give 8 as a sum and 5 as the highest.
            slot = gathering == Gathering::sum ? *slot + ys[i] : std::max(*slot, ys[i]);
        }
    }
    std::vector<ColumnPeak> peaks;
    for (std::size_t c = 0; c < columns; ++c) {
        if (gathered[c]) {
            peaks.push_back({area.left + static_cast<int>(c), *gathered[c]});
        }
    }
    return peaks;
}

// Needs a positive low end below the high end, which axisTicks checks.
std::vector<double> logarithmicTicks(const PlotAxis& axis) {
    std::vector<double> ticks;
    const bool decadesOnly = axis.high / axis.low > 1e5;
    // Starts at the power of ten at or below the low end. For 20 to 20000 that is 10: 10 itself is
    // dropped, 20 and 50 are kept, and so on up to 20000.
    for (double decade = std::pow(10.0, std::floor(std::log10(axis.low)));
         decade <= axis.high; decade *= 10.0) {
        for (double step : {1.0, 2.0, 5.0}) {
            const double value = decade * step;
            if (value >= axis.low && value <= axis.high && (step == 1.0 || !decadesOnly)) {
                ticks.push_back(value);
            }
        }
    }
    return ticks;
}

std::vector<double> linearTicks(const PlotAxis& axis) {
    const double span = axis.high - axis.low;
    // A span of zero, a negative one or a NaN gets a single tick, and the logarithm below is not
    // reached.
    if (!(span > 0.0)) {
        return {axis.low};
    }
    // About six lines: the round step nearest a sixth of the span.
    const double rough = span / 6.0;
    // The step becomes the first of 1, 2, 5 and 10 times this power that is not below rough. For 0
    // to 100, rough is 16.7 and the power 10, so the step is 20 and there are six ticks.
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (double factor : {2.0, 5.0, 10.0}) {
        if (step < rough) {
            step = power * factor;
        }
    }
    std::vector<double> ticks;
    // The small allowance keeps a tick at the high end that repeated addition has pushed slightly
    // past it.
    for (double value = std::ceil(axis.low / step) * step; value <= axis.high + step * 1e-9;
         value += step) {
        // Turns a rounding remainder near zero, or a negative zero, into a plain 0 for the label.
        ticks.push_back(std::abs(value) < step * 1e-9 ? 0.0 : value);
    }
    return ticks;
}

}  // namespace

// A canvas of 400 by 200 gives columns 64 to 383 and rows 12 to 171. The minimum of two pixels
// each way keeps the divisors in valueAtColumn and valueAtRow above zero, though on a tiny canvas
// the area can reach past its edge.
PlotArea plotAreaIn(int width, int height) {
    return {leftMargin, topMargin, std::max(leftMargin + 2, width - rightMargin),
            std::max(topMargin + 2, height - bottomMargin)};
}

// Values beyond the axis land on its nearer edge, and those a logarithmic axis cannot hold on the
// left one.
int columnOf(const PlotArea& area, const PlotAxis& axis, double value) {
    return pixelAt(area.left, area.right - 1, fractionOf(axis, value).value_or(0.0));
}

// The ends are swapped because rows count downwards: the low end is the bottom row.
int rowOf(const PlotArea& area, const PlotAxis& axis, double value) {
    return pixelAt(area.bottom - 1, area.top, fractionOf(axis, value).value_or(0.0));
}

std::optional<double> valueAtColumn(const PlotArea& area, const PlotAxis& axis, int x) {
    if (x < area.left || x >= area.right) {
        return std::nullopt;
    }
    // Divides by the columns less one, so that the last column gives exactly the fraction 1,
    // matching columnOf.
    return valueAtFraction(axis, static_cast<double>(x - area.left) / (area.right - 1 - area.left));
}

std::optional<double> valueAtRow(const PlotArea& area, const PlotAxis& axis, int y) {
    if (y < area.top || y >= area.bottom) {
        return std::nullopt;
    }
    return valueAtFraction(axis,
                           static_cast<double>(area.bottom - 1 - y) / (area.bottom - 1 - area.top));
}

std::vector<double> axisTicks(const PlotAxis& axis) {
    if (axis.logarithmic) {
        return axis.low > 0.0 && axis.high > axis.low ? logarithmicTicks(axis)
                                                       : std::vector<double>{};
    }
    return linearTicks(axis);
}

void drawPlotFrame(Canvas& canvas, int width, int height, const PlotArea& area,
                   const PlotAxis& x, TickLabel xLabel, const PlotAxis& y, TickLabel yLabel) {
    canvas.fill(0, 0, width, height, SystemColour::window);
    const std::vector<double> xTicks = axisTicks(x);
    const std::vector<double> yTicks = axisTicks(y);
    const Colour previous = canvas.selectPen(plotGridColour);
    for (double tick : xTicks) {
        const int column = columnOf(area, x, tick);
        line(canvas, column, area.top, column, area.bottom);
    }
    for (double tick : yTicks) {
        const int row = rowOf(area, y, tick);
        line(canvas, area.left, row, area.right, row);
    }
    canvas.selectPen(plotFrameColour);
    // The frame lies one pixel outside the area, where curves and bars do not cover it. Each side
    // starts at the corner the previous one left undrawn, so all four corners get drawn.
    line(canvas, area.left - 1, area.top - 1, area.right, area.top - 1);
    line(canvas, area.right, area.top - 1, area.right, area.bottom);
    line(canvas, area.right, area.bottom, area.left - 1, area.bottom);
    line(canvas, area.left - 1, area.bottom, area.left - 1, area.top - 1);
    canvas.selectPen(previous);
    for (double tick : xTicks) {
        const std::string label = xLabel(tick);
        // Half the estimated width, to centre the label under its tick: 10 pixels for three
        // characters.
        const int half = static_cast<int>(label.size()) * digitWidth / 2;
        canvas.text(columnOf(area, x, tick) - half, area.bottom + 4, label, plotFrameColour);
    }
    for (double tick : yTicks) {
        const std::string label = yLabel(tick);
        const int room = static_cast<int>(label.size()) * digitWidth;
        canvas.text(area.left - 6 - room, rowOf(area, y, tick) - labelHeight / 2, label,
                    plotFrameColour);
    }
}

void drawCurve(Canvas& canvas, const PlotArea& area, const PlotAxis& x, const PlotAxis& y,
               std::span<const double> xs, std::span<const double> ys, Colour colour) {
    const std::vector<ColumnPeak> peaks = columnPeaks(area, x, xs, ys, Gathering::highest);
    if (peaks.empty()) {
        return;
    }
    const Colour previous = canvas.selectPen(colour);
    canvas.moveTo(peaks.front().column, rowOf(area, y, peaks.front().value));
    // The first step goes to the point the pen is already at and draws nothing. Columns without a
    // value are bridged by a straight line.
    for (const ColumnPeak& peak : peaks) {
        canvas.lineTo(peak.column, rowOf(area, y, peak.value));
    }
    // The line's end point is not drawn: the last point is a line of its own.
    const ColumnPeak& last = peaks.back();
    canvas.lineTo(last.column + 1, rowOf(area, y, last.value));
    canvas.selectPen(previous);
}

void drawBars(Canvas& canvas, const PlotArea& area, const PlotAxis& x, const PlotAxis& y,
              std::span<const double> xs, std::span<const double> ys, Colour colour) {
    const Colour previous = canvas.selectPen(colour);
    for (const ColumnPeak& peak : columnPeaks(area, x, xs, ys, Gathering::sum)) {
        if (peak.value <= y.low) {
            continue;
        }
        // Ends one row above the top because that pixel is not drawn. A sum barely above the low
        // end still shows as one pixel.
        line(canvas, peak.column, area.bottom - 1, peak.column, rowOf(area, y, peak.value) - 1);
    }
    canvas.selectPen(previous);
}

// Has to be given the same area and horizontal axis as drawBars, since they decide which values
// share a column and are summed.
double tallestBar(const PlotArea& area, const PlotAxis& x, std::span<const double> xs,
                  std::span<const double> ys) {
    double tallest = 0.0;
    for (const ColumnPeak& peak : columnPeaks(area, x, xs, ys, Gathering::sum)) {
        tallest = std::max(tallest, peak.value);
    }
    return tallest;
}

}  // namespace tessarune
