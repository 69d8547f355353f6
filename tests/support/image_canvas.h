// A canvas over an RGB pixel buffer, as the window's client area is one: tests read its
// pixels. Text is recorded rather than rendered.
#pragma once

#include <string>
#include <vector>

#include "platform/canvas.h"

namespace tessarune::testing {

inline constexpr Colour windowColour = 0xFFFFFF;
inline constexpr Colour menuColour = 0xF0F0F0;

struct DrawnText {
    int x;
    int y;
    std::string text;
    Colour colour;

    bool operator==(const DrawnText&) const = default;
};

class ImageCanvas final : public Canvas {
public:
    ImageCanvas(int width, int height);
    void resize(int width, int height);

    void fill(int left, int top, int right, int bottom, SystemColour colour) override;
    Colour selectPen(Colour pen) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void text(int x, int y, std::string_view text, Colour colour) override;
    void invert(int left, int top, int width, int height) override;

    Colour pixel(int x, int y) const;
    // The rows of column x that hold colour, top to bottom.
    std::vector<int> rowsOf(int x, Colour colour) const;

    std::vector<DrawnText> texts;

private:
    void plot(int x, int y, Colour colour);

    int width_;
    int height_;
    std::vector<Colour> pixels_;
    Colour pen_ = 0;
    int x_ = 0;
    int y_ = 0;
};

}  // namespace tessarune::testing
