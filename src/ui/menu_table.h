// The main window's menu bar: every menu with its items in order, each item's text carrying
// its key after a tab.
#pragma once

#include <span>
#include <string_view>

#include "platform/commands.h"

namespace tessarune {

struct MenuItem {
    // recentFiles: where the File menu lists the files last opened or saved.
    enum class Kind { command, separator, submenu, recentFiles };
    Kind kind;
    CommandWord command = 0;
    std::string_view text;
    std::span<const MenuItem> submenu = {};
};

struct Menu {
    std::string_view title;
    std::span<const MenuItem> items;
};

// File, Edit, View, Play/Record, Effects, Waveform, Format, Window, Help.
std::span<const Menu> menuBar();

// The Window menu's place in the bar; its document entries follow its fixed items.
inline constexpr int windowMenuPosition = 7;
inline constexpr int windowMenuFixedItems = 2;

}  // namespace tessarune
