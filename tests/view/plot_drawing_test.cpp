/*
 * Checks how plots turn values into pixels and back, which round values mark an axis, and what
 * bars and curves leave on a canvas. The drawing tests paint onto an ImageCanvas and then read
 * back which rows of a column hold the drawing colour. Their expected positions come from columnOf
 * and rowOf, so they mean something only while the mapping test holds.
 */
#include "view/plot_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/image_canvas.h"

namespace tessarune {
namespace {

using testing::ImageCanvas;

// Right and bottom are exclusive: the last column is 109 and the last row 59. An axis from 0 to 99
// therefore gives each column one whole value.
constexpr PlotArea area{10, 10, 110, 60};  // 100 columns, 50 rows

TEST(PlotDrawing, PixelsAndValuesMapBothWaysOnEitherAxis) {
    const PlotAxis linear{0.0, 99.0, false};
    const PlotAxis logarithmic{10.0, 10000.0, true};
    EXPECT_EQ(columnOf(area, linear, 0.0), 10);
    EXPECT_EQ(columnOf(area, linear, 99.0), 109);
    EXPECT_EQ(columnOf(area, logarithmic, 100.0), 43);  // a third of the way: 10 + 99 / 3
    EXPECT_EQ(rowOf(area, linear, 99.0), 10);
    EXPECT_EQ(rowOf(area, linear, 0.0), 59);
    EXPECT_NEAR(*valueAtColumn(area, logarithmic, 43), 100.0, 100.0 * 0.03);
    EXPECT_NEAR(*valueAtRow(area, linear, 59), 0.0, 1e-9);
    EXPECT_FALSE(valueAtColumn(area, linear, 9));
    EXPECT_FALSE(valueAtColumn(area, linear, 110));
    EXPECT_FALSE(valueAtRow(area, linear, 60));
}

TEST(PlotDrawing, TicksAreRoundValuesWithinTheAxis) {
    EXPECT_EQ(axisTicks({20.0, 600.0, true}), (std::vector<double>{20, 50, 100, 200, 500}));
    // Seven decades are marked at the powers of ten alone, while the short axis above also has
    // ticks at 2 and 5 times a power.
    EXPECT_EQ(axisTicks({1.0, 1e7, true}),
              (std::vector<double>{1, 10, 100, 1000, 1e4, 1e5, 1e6, 1e7}));
    EXPECT_EQ(axisTicks({-120.0, 0.0, false}),
              (std::vector<double>{-120, -100, -80, -60, -40, -20, 0}));
    EXPECT_EQ(axisTicks({0.0, 22050.0, false}),
              (std::vector<double>{0, 5000, 10000, 15000, 20000}));
}

// Points of one column are gathered wherever they come in the list: a histogram in dBFS
// passes each level twice, once for each sign.
TEST(PlotDrawing, ABarSumsEveryValueOfItsColumnAndLeavesOutWhatIsNotOnTheAxis) {
    ImageCanvas canvas(120, 70);
    const PlotAxis x{0.0, 99.0, false};
    const PlotAxis y{0.0, 49.0, false};
    const std::vector<double> xs{5.0, 7.0, 5.0, std::nan(""), 200.0, 50.0};
    const std::vector<double> ys{10.0, 3.0, 20.0, 40.0, 40.0, 0.0};
    drawBars(canvas, area, x, y, xs, ys, red);
    // Two points share x 5, so the bar stands for 10 + 20 = 30. With 50 rows for 0 to 49 a unit is
    // one row, and the bar runs from row 59 - 30 = 29 down to row 59.
    const std::vector<int> bar = canvas.rowsOf(columnOf(area, x, 5.0), red);
    ASSERT_FALSE(bar.empty());
    EXPECT_EQ(bar.front(), rowOf(area, y, 30.0));
    EXPECT_EQ(bar.back(), area.bottom - 1);
    EXPECT_EQ(canvas.rowsOf(columnOf(area, x, 7.0), red).size(), 4u);  // rows of 0 .. 3
    EXPECT_TRUE(canvas.rowsOf(columnOf(area, x, 50.0), red).empty());  // nothing to show
    for (int column : {area.left - 1, area.right}) {
        EXPECT_TRUE(canvas.rowsOf(column, red).empty());
    }
    // The tallest is the summed column, not the values left out.
    EXPECT_EQ(tallestBar(area, x, xs, ys), 30.0);
    EXPECT_EQ(tallestBar(area, x, std::vector<double>{200.0}, std::vector<double>{5.0}), 0.0);
}

TEST(PlotDrawing, ACurveRunsThroughTheHighestPointOfEachColumn) {
    ImageCanvas canvas(120, 70);
    const PlotAxis x{0.0, 99.0, false};
    const PlotAxis y{-100.0, 0.0, false};
    const std::vector<double> xs{10.0, 10.2, 20.0, 30.0};
    const std::vector<double> ys{-90.0, -10.0, -50.0, -500.0};
    drawCurve(canvas, area, x, y, xs, ys, blue);
    // 10.0 and 10.2 fall in the same column, where the higher value, -10, decides the top.
    EXPECT_EQ(canvas.rowsOf(columnOf(area, x, 10.0), blue).front(), rowOf(area, y, -10.0));
    EXPECT_EQ(canvas.rowsOf(columnOf(area, x, 20.0), blue).front(), rowOf(area, y, -50.0));
    // Below the axis is drawn at its edge.
    EXPECT_EQ(canvas.rowsOf(columnOf(area, x, 30.0), blue).back(), area.bottom - 1);
}

}  // namespace
}  // namespace tessarune
