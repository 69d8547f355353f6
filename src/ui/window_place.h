// Where the main window opens when no place was kept from an earlier run.
#pragma once

#include <string_view>

#include "platform/main_window.h"

namespace tessarune {

// The name under which the window's size and place are kept, as the front end writes them.
inline constexpr std::string_view windowPlaceSetting = "window/place";

// About two thirds of the screen's free area, at least 1000 x 600, never beyond that area.
ClientSize startingWindowSize(ClientSize available);

}  // namespace tessarune
