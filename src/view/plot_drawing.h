// Drawing of a plot on a canvas: an area with two axes, linear or logarithmic, their ticks
// and labels, and curves or bars of values; and the way back from a pixel to the values.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/canvas.h"

namespace tessarune {

struct PlotAxis {
    double low = 0.0;
    double high = 1.0;
    // Logarithmic axes hold only positive values.
    bool logarithmic = false;
};

// The pixels of the plotted area, right and bottom exclusive.
struct PlotArea {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The area inside a canvas of that size, with room for the labels left and below.
PlotArea plotAreaIn(int width, int height);

int columnOf(const PlotArea& area, const PlotAxis& axis, double value);
int rowOf(const PlotArea& area, const PlotAxis& axis, double value);
// The values at a pixel of the area; nothing outside it.
std::optional<double> valueAtColumn(const PlotArea& area, const PlotAxis& axis, int x);
std::optional<double> valueAtRow(const PlotArea& area, const PlotAxis& axis, int y);

// Round values within the axis, for grid lines: 1, 2 and 5 times the powers of ten on a
// logarithmic axis (decades only when there are many), a round step on a linear one.
std::vector<double> axisTicks(const PlotAxis& axis);

using TickLabel = std::string (*)(double value);

inline constexpr Colour plotGridColour = 0xD8D8D8;
inline constexpr Colour plotFrameColour = black;

// Clears the canvas and draws the area's frame, the grid and the ticks' labels.
void drawPlotFrame(Canvas& canvas, int width, int height, const PlotArea& area,
                   const PlotAxis& x, TickLabel xLabel, const PlotAxis& y, TickLabel yLabel);
// A line through the points, the highest of those that fall in one column; values past the
// vertical axis are drawn at its edge, points outside the horizontal axis left out.
void drawCurve(Canvas& canvas, const PlotArea& area, const PlotAxis& x, const PlotAxis& y,
               std::span<const double> xs, std::span<const double> ys, Colour colour);
// A bar from the bottom to the sum of the values that fall in each column, as a histogram
// with a bin a column wide; sums at or below the vertical axis's low end draw nothing.
void drawBars(Canvas& canvas, const PlotArea& area, const PlotAxis& x, const PlotAxis& y,
              std::span<const double> xs, std::span<const double> ys, Colour colour);
// The tallest of the bars drawBars draws for these values; 0 when none falls on the axis.
double tallestBar(const PlotArea& area, const PlotAxis& x, std::span<const double> xs,
                  std::span<const double> ys);

}  // namespace tessarune
