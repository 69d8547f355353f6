/*
 * Draws into a borrowed pixel buffer that retarget sets and that must outlive its use here. Each
 * drawing method clips to the current width and height, which start at zero, so nothing is written
 * before the first retarget. Lines go pixel by pixel through plot, while the rectangle methods
 * clip once and then walk whole rows. The pen and its position carry over from call to call.
 */
#include "platform/pixel_canvas.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tessarune {

namespace {
constexpr std::uint32_t opaque = 0xFF000000;
// The top byte is zero, so an exclusive or with it leaves a pixel opaque.
constexpr std::uint32_t white = 0x00FFFFFF;
}  // namespace

PixelCanvas::PixelCanvas(Colour windowColour, Colour menuColour)
    : windowColour_(windowColour), menuColour_(menuColour) {}

void PixelCanvas::retarget(std::uint32_t* pixels, int width, int height, int stride) {
    pixels_ = pixels;
    width_ = width;
    height_ = height;
    stride_ = stride;
}

void PixelCanvas::setSystemColours(Colour windowColour, Colour menuColour) {
    windowColour_ = windowColour;
    menuColour_ = menuColour;
}

void PixelCanvas::plot(int x, int y, Colour colour) {
    if (x >= 0 && x < width_ && y >= 0 && y < height_) {
        pixels_[static_cast<std::size_t>(y) * stride_ + x] = opaque | colour;
    }
}

void PixelCanvas::fill(int left, int top, int right, int bottom, SystemColour colour) {
    const std::uint32_t value =
        opaque | (colour == SystemColour::window ? windowColour_ : menuColour_);
    left = std::max(left, 0);
    right = std::min(right, width_);
    for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y) {
        std::uint32_t* row = pixels_ + static_cast<std::size_t>(y) * stride_;
        // The right edge is exclusive; a right below left gives an empty range, not a backward
        // one.
        std::fill(row + left, row + std::max(left, right), value);
    }
}

Colour PixelCanvas::selectPen(Colour pen) { return std::exchange(pen_, pen); }

void PixelCanvas::moveTo(int x, int y) {
    x_ = x;
    y_ = y;
}

// Bresenham's line, leaving out the end point as the windowing system's lines do.
void PixelCanvas::lineTo(int x, int y) {
    int cx = x_;
    int cy = y_;
    const int dx = std::abs(x - cx);
    const int dy = -std::abs(y - cy);
    const int sx = cx < x ? 1 : -1;
    const int sy = cy < y ? 1 : -1;
    // From (0, 0) to (3, 1) the error starts at 2, and (0, 0), (1, 0) and (2, 1) are plotted.
    int error = dx + dy;
    while (cx != x || cy != y) {
        plot(cx, cy, pen_);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            cx += sx;
        }
        if (twice <= dx) {
            error += dx;
            cy += sy;
        }
    }
    // The next line starts on the point left out here, so joined lines plot it once.
    x_ = x;
    y_ = y;
}

void PixelCanvas::drawPixels(int left, int top, int width, int height,
                             std::span<const Colour> pixels) {
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * height) {
        return;
    }
    const int from = std::max(left, 0);
    const int to = std::min(left + width, width_);
    for (int y = std::max(top, 0); y < std::min(top + height, height_); ++y) {
        std::uint32_t* row = pixels_ + static_cast<std::size_t>(y) * stride_;
        const Colour* source = pixels.data() + static_cast<std::size_t>(y - top) * width;
        for (int x = from; x < to; ++x) {
            // Indexed from the unclipped left: with left at -2, column 0 takes source[2].
            row[x] = opaque | source[x - left];
        }
    }
}

// An exclusive or with white: inverting the same rectangle twice restores it.
void PixelCanvas::invert(int left, int top, int width, int height) {
    // Taken before left is clamped: left -3 and width 10 must end at 7, not 10.
    const int right = std::min(left + width, width_);
    left = std::max(left, 0);
    for (int y = std::max(top, 0); y < std::min(top + height, height_); ++y) {
        std::uint32_t* row = pixels_ + static_cast<std::size_t>(y) * stride_;
        for (int x = left; x < right; ++x) {
            row[x] ^= white;
        }
    }
}

}  // namespace tessarune
