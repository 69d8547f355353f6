// A main window for the benchmarks: the terminal's services have none, and the view's
// drawing needs one, on a canvas of the bench's own.
#pragma once

#include "platform/main_window.h"
#include "platform/timers.h"

namespace tessarune::bench {

inline constexpr int clientWidth = 640;
inline constexpr int clientHeight = 480;

template <typename CanvasType>
class DrawableWindow final : public MainWindow {
public:
    bool createControl(const ControlTemplate&) override { return true; }
    void show() override {}
    void setEnabled(bool) override {}
    void takeFocus() override {}
    void setTitle(std::string_view) override {}
    void setStatusText(StatusField, std::string_view) override {}
    void appendWindowMenuItem(CommandWord, std::string_view) override {}
    void deleteWindowMenuItem(int) override {}
    void redrawMenuBar() override {}
    void showRecentFiles(std::span<const RecentFileItem>) override {}
    void setMenuItemEnabled(CommandWord, bool) override {}
    ClientSize clientSize() override { return {clientWidth, clientHeight}; }
    Canvas* acquireCanvas() override { return &canvas; }
    void releaseCanvas(Canvas&) override {}
    void postClose() override {}
    void popUpMenu(int, int, std::span<const PopupItem>) override {}

    CanvasType canvas;
};

// The terminal has no timers; a bench that waits itself needs none.
class NoTimers final : public Timers {
public:
    void startTimer(int, int) override {}
    void stopTimer(int) override {}
};

}  // namespace tessarune::bench
