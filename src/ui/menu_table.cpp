#include "ui/menu_table.h"

#include <array>

namespace tessarune {

namespace {

constexpr MenuItem item(CommandWord command, std::string_view text) {
    return {MenuItem::Kind::command, command, text, {}};
}
constexpr MenuItem separator{MenuItem::Kind::separator, 0, "", {}};

constexpr std::array fileMenu{
    item(102, "New..."),           item(103, "Open..."),    item(104, "Close"),
    item(105, "Close All"),        item(106, "Save"),       item(107, "Save As..."),
    item(108, "Save All"),         separator,               item(109, "Batch Assemble..."),
    item(110, "Batch Extract..."), separator,               item(111, "Exit"),
};

constexpr std::array editMenu{
    item(113, "Undo\tCtrl+Z"),     item(170, "Redo\tCtrl+R"),
    separator,                     item(114, "Cut\tCtrl+X"),
    item(115, "Copy\tCtrl+C"),     item(201, "Copy Special..."),
    item(116, "Paste\tCtrl+V"),    item(117, "Paste Mix\tCtrl+M"),
    item(118, "Paste Subtract"),   item(119, "Delete\tDel"),
    separator,                     item(120, "Crop to Selection"),
    item(121, "Select All\tCtrl+A"),
};

constexpr std::array playMenu{
    item(122, "Play\tP"), item(123, "Pause\tPause"), item(124, "Stop\tS"), separator,
    item(126, "Record\tR"), item(127, "Record Options..."),
};

constexpr std::array quickEffectsMenu{
    item(132, "Fix distortion"),    item(133, "Invert Waveform Heightwise"),
    item(129, "Mute"),              item(134, "Pan Left to Right"),
    item(135, "Pan Right to Left"), item(130, "Quick Fade In"),
    item(131, "Quick Fade Out"),    item(136, "Reverse Waveform"),
    item(137, "Swap Channels"),
};

constexpr std::array effectsMenu{
    MenuItem{MenuItem::Kind::submenu, 0, "Quick Effects", quickEffectsMenu},
    separator,
    item(138, "Adjust Volume Baseline...\tB"),
    item(139, "Change Frequency...\tC"),
    item(140, "Echo...\tE"),
    item(142, "Fade In/Out...\tF"),
    item(141, "Filter...\tCtrl+F"),
    item(143, "Insert Silence...\tCtrl+S"),
    item(144, "Noise Removal...\tN"),
    item(145, "Vibrate...\tCtrl+B"),
    item(146, "Volume...\tV"),
};

constexpr std::array orvantaMenu{
    item(147, "New Waveform..."),          item(148, "Modulate...\tM"),
    item(152, "Waveform Properties...\tW"), item(153, "Edit Waveform..."),
    item(154, "Mix Waveform..."),          item(155, "Subtract Waveform..."),
    item(156, "Frequency Distribution..."), item(157, "Peak Distribution..."),
};

constexpr std::array formatMenu{
    item(158, "Units...\tCtrl+U"),
    item(159, "Mix Options..."),
    separator,
    item(162, "Convert Format..."),
    item(161, "Convert to Mono"),
    item(160, "Convert to Stereo"),
    separator,
    item(163, "Convert to 11025 Hz, 8-bit (Tape/Telephone)"),
    item(164, "Convert to 11025 Hz, 16-bit"),
    item(165, "Convert to 22050 Hz, 8-bit (Radio)"),
    item(166, "Convert to 22050 Hz, 16-bit"),
    item(167, "Convert to 44100 Hz, 8-bit"),
    item(168, "Convert to 44100 Hz, 16-bit (CD)"),
};

// The open documents are appended after these two.
constexpr std::array windowMenu{item(169, "Close All"), separator};

constexpr std::array helpMenu{
    item(203, "Contents\tF1"), item(204, "Index\tShift+F1"), separator,
    item(205, "About Tessarune"),
};

constexpr std::array<Menu, 8> menus{{
    {"File", fileMenu},
    {"Edit", editMenu},
    {"Play/Record", playMenu},
    {"Effects", effectsMenu},
    {"Orvanta", orvantaMenu},
    {"Format", formatMenu},
    {"Window", windowMenu},
    {"Help", helpMenu},
}};

static_assert(menus[windowMenuPosition].items.size() == windowMenuFixedItems);

}  // namespace

std::span<const Menu> menuBar() { return menus; }

}  // namespace tessarune
