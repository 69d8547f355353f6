#include "support/image_canvas.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tessarune::testing {

ImageCanvas::ImageCanvas(int width, int height) { resize(width, height); }

void ImageCanvas::resize(int width, int height) {
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width * height), 0);
}

void ImageCanvas::plot(int x, int y, Colour colour) {
    if (x >= 0 && x < width_ && y >= 0 && y < height_) {
        pixels_[static_cast<std::size_t>(y * width_ + x)] = colour;
    }
}

void ImageCanvas::fill(int left, int top, int right, int bottom, SystemColour colour) {
    const Colour value = colour == SystemColour::window ? windowColour : menuColour;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            plot(x, y, value);
        }
    }
}

Colour ImageCanvas::selectPen(Colour pen) { return std::exchange(pen_, pen); }

void ImageCanvas::moveTo(int x, int y) {
    x_ = x;
    y_ = y;
}

// Bresenham's line, leaving out the end point as the windowing system's lines do.
void ImageCanvas::lineTo(int x, int y) {
    int cx = x_;
    int cy = y_;
    const int dx = std::abs(x - cx);
    const int dy = -std::abs(y - cy);
    const int sx = cx < x ? 1 : -1;
    const int sy = cy < y ? 1 : -1;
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
    x_ = x;
    y_ = y;
}

void ImageCanvas::text(int x, int y, std::string_view text, Colour colour) {
    texts.push_back({x, y, std::string(text), colour});
}

void ImageCanvas::invert(int left, int top, int width, int height) {
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            if (x >= 0 && x < width_ && y >= 0 && y < height_) {
                pixels_[static_cast<std::size_t>(y * width_ + x)] ^= 0xFFFFFF;
            }
        }
    }
}

Colour ImageCanvas::pixel(int x, int y) const {
    return pixels_[static_cast<std::size_t>(y * width_ + x)];
}

std::vector<int> ImageCanvas::rowsOf(int x, Colour colour) const {
    std::vector<int> rows;
    for (int y = 0; y < height_; ++y) {
        if (pixel(x, y) == colour) {
            rows.push_back(y);
        }
    }
    return rows;
}

}  // namespace tessarune::testing
