// Windows that each show a plot beside the main window: a canvas of their own, a few lists
// of options, a line of text that reads out what lies under the pointer, and Export.
#pragma once

#include <span>
#include <string_view>

#include "platform/canvas.h"

namespace tessarune {

// The plot's canvas, in pixels.
inline constexpr int plotCanvasWidth = 640;
inline constexpr int plotCanvasHeight = 360;

struct PlotOption {
    std::string_view label;
    std::span<const std::string_view> choices;
};

struct PlotWindowLayout {
    std::string_view title;
    std::span<const PlotOption> options;
};

struct PlotMessage {
    enum class Kind {
        optionChosen,  // the user chose `choice` in list `option`
        pointerMoved,  // to (x, y) of the canvas
        pointerLeft,   // the pointer left the canvas
        exportPressed,
        closed,        // the user closed the window
    };
    Kind kind;
    int option = 0;
    int choice = 0;
    int x = 0;
    int y = 0;
};

using PlotProcedure = void (*)(int window, const PlotMessage& message);

class PlotWindows {
public:
    virtual ~PlotWindows() = default;
    // Shows the window, created from the layout on first use, or brings it to the front. Its
    // messages go to procedure, with its number. What follows applies to shown windows.
    virtual void show(int window, const PlotWindowLayout& layout, PlotProcedure procedure) = 0;
    virtual bool isShown(int window) = 0;
    virtual void setTitle(int window, std::string_view title) = 0;
    // Shows `choice` chosen in list `option`, without a message.
    virtual void setChoice(int window, int option, int choice) = 0;
    virtual void setReadout(int window, std::string_view text) = 0;
    // A canvas over the window's plot; released, it is shown. Null when the window was
    // never shown.
    virtual Canvas* acquireCanvas(int window) = 0;
    virtual void releaseCanvas(int window, Canvas& canvas) = 0;
};

void installPlotWindows(PlotWindows* windows);
PlotWindows& plotWindows();
// Null where no windows can be shown, as in the batch tool.
PlotWindows* installedPlotWindows();

}  // namespace tessarune
