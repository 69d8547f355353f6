// A canvas over its own pixel buffer, as the window's client area is one: tests read its
// pixels. Text is recorded rather than rendered.
#pragma once

#include <string>
#include <vector>

#include "platform/pixel_canvas.h"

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

class ImageCanvas final : public PixelCanvas {
public:
    ImageCanvas(int width, int height);
    void resize(int width, int height);

    void text(int x, int y, std::string_view text, Colour colour) override;

    Colour pixel(int x, int y) const;
    // The rows of column x that hold colour, top to bottom.
    std::vector<int> rowsOf(int x, Colour colour) const;

    std::vector<DrawnText> texts;

private:
    std::vector<std::uint32_t> pixels_;
};

}  // namespace tessarune::testing
