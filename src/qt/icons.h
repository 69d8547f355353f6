// The program's icons, drawn in code: the window icon and the toolbar's transport and
// property buttons, by icon resource number.
#pragma once

#include <QIcon>

namespace tessarune::qt {

inline constexpr int programIcon = 300;
inline constexpr int playIcon = 301;
inline constexpr int pauseIcon = 302;
inline constexpr int stopIcon = 303;
inline constexpr int recordIcon = 304;
inline constexpr int waveformPropertiesIcon = 308;
inline constexpr int mixOptionsIcon = 309;

// The icon at 16, 24, 32 and 48 pixels on a transparent background; a null icon for a
// number that has no picture. Needs a QGuiApplication.
QIcon iconForResource(int resource);

}  // namespace tessarune::qt
