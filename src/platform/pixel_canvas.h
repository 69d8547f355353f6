// A canvas over rows of 32-bit pixels (0xFFRRGGBB, the top byte kept opaque), as the main
// window's client area is one. Drawing text is left to the owner, who has the fonts.
#pragma once

#include <cstdint>

#include "platform/canvas.h"

namespace tessarune {

class PixelCanvas : public Canvas {
public:
    PixelCanvas(Colour windowColour, Colour menuColour);

    // The buffer to draw into from now on; stride is in pixels.
    void retarget(std::uint32_t* pixels, int width, int height, int stride);
    void setSystemColours(Colour windowColour, Colour menuColour);

    void fill(int left, int top, int right, int bottom, SystemColour colour) override;
    Colour selectPen(Colour pen) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void invert(int left, int top, int width, int height) override;
    void drawPixels(int left, int top, int width, int height,
                    std::span<const Colour> pixels) override;

protected:
    int width() const { return width_; }
    int height() const { return height_; }

private:
    void plot(int x, int y, Colour colour);

    std::uint32_t* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    Colour windowColour_;
    Colour menuColour_;
    Colour pen_ = black;
    int x_ = 0;
    int y_ = 0;
};

}  // namespace tessarune
