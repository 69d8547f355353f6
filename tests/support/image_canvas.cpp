/*
 * Keeps drawn pixels in memory and drawn text in a list, so tests can inspect both.
 */
#include "support/image_canvas.h"

namespace tessarune::testing {

ImageCanvas::ImageCanvas(int width, int height) : PixelCanvas(windowColour, menuColour) {
    resize(width, height);
}

void ImageCanvas::resize(int width, int height) {
    pixels_.assign(static_cast<std::size_t>(width * height), 0);
    // Assigning may move the buffer, so the base canvas must be pointed at it again. Rows are
    // stored without padding.
    retarget(pixels_.data(), width, height, width);
}

void ImageCanvas::text(int x, int y, std::string_view text, Colour colour) {
    texts.push_back({x, y, std::string(text), colour});
}

Colour ImageCanvas::pixel(int x, int y) const {
    // Drops the top byte, so only the colour bits are compared. The coordinates must lie inside
    // the canvas.
    return pixels_[static_cast<std::size_t>(y * width() + x)] & 0xFFFFFF;
}

std::vector<int> ImageCanvas::rowsOf(int x, Colour colour) const {
    std::vector<int> rows;
    for (int y = 0; y < height(); ++y) {
        if (pixel(x, y) == colour) {
            rows.push_back(y);
        }
    }
    return rows;
}

}  // namespace tessarune::testing
