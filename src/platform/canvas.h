// A drawing surface over the main window's client area: solid pens, lines, transparent text,
// fills with the window's two system colours, an inverting rectangle and blocks of pixels.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tessarune {

using Colour = std::uint32_t;  // 0xRRGGBB
inline constexpr Colour black = 0x000000;
inline constexpr Colour red = 0xFF0000;
inline constexpr Colour blue = 0x0000FF;

enum class SystemColour { window, menu };

class Canvas {
public:
    virtual ~Canvas() = default;
    // Right and bottom are exclusive.
    virtual void fill(int left, int top, int right, int bottom, SystemColour colour) = 0;
    // Returns the pen that was selected, for restoring it.
    virtual Colour selectPen(Colour pen) = 0;
    virtual void moveTo(int x, int y) = 0;
    // A line from the current point to (x, y), the end point itself not drawn; (x, y) becomes
    // the current point.
    virtual void lineTo(int x, int y) = 0;
    // Transparent text, its top-left corner at (x, y).
    virtual void text(int x, int y, std::string_view text, Colour colour) = 0;
    // Inverts every pixel of the rectangle; inverting twice restores it.
    virtual void invert(int left, int top, int width, int height) = 0;
    // A block of width x height pixels, row after row, its top-left corner at (left, top);
    // what falls outside the surface is left out.
    virtual void drawPixels(int left, int top, int width, int height,
                            std::span<const Colour> pixels) = 0;
};

}  // namespace tessarune
