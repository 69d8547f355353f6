// A main window for the benchmarks: the terminal's, but the view's drawing needs a canvas,
// one of the bench's own.
#pragma once

#include "cli/terminal_platform.h"
#include "platform/main_window.h"
#include "platform/timers.h"

namespace tessarune::bench {

inline constexpr int clientWidth = 640;
inline constexpr int clientHeight = 480;

template <typename CanvasType>
class DrawableWindow final : public TerminalMainWindow {
public:
    ClientSize clientSize() override { return {clientWidth, clientHeight}; }
    Canvas* acquireCanvas() override { return &canvas; }

    CanvasType canvas;
};

// The terminal has no timers; a bench that waits itself needs none.
class NoTimers final : public Timers {
public:
    void startTimer(int, int) override {}
    void stopTimer(int) override {}
};

}  // namespace tessarune::bench
