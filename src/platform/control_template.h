// How a child control is described before it exists: its kind, id, text and place. The main
// window's controls are placed in client pixels, a dialog's in dialog units.
#pragma once

#include <span>
#include <string_view>

#include "platform/controls.h"

namespace tessarune {

enum class ControlKind {
    button,
    defaultButton,  // pressed by Enter
    iconButton,
    radioButton,    // checks itself when clicked, unchecking the others of its group
    checkBox,
    groupBox,
    label,
    icon,           // a picture of the icon resource
    numberEdit,     // an edit box that takes digits only
    positionEdit,   // an edit box that takes digits, colons and points: a count or a time
    edit,
    dropDownList,
    listBox,
    slider,         // horizontal
    horizontalScrollbar,
    drawingArea,    // a picture the program draws through a canvas
};

struct ControlTemplate {
    ControlKind kind;
    ControlId id;  // 0 for labels and group boxes nobody reads
    std::string_view text;
    int x;
    int y;
    int width;
    int height;    // 0 for a drop-down list: its own height
    int icon = 0;  // icon resource of an icon button
    int group = 0; // radio buttons of one group share a number
};

// A dialog with its caption and size in dialog units; OK is id 1, Cancel id 2.
using DialogId = int;

struct DialogTemplate {
    DialogId id;
    std::string_view caption;
    int width;
    int height;
    std::span<const ControlTemplate> controls;
};

}  // namespace tessarune
