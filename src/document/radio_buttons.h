// Radio buttons of a dialog numbered in a row: first + value is the button of a setting.
#pragma once

#include <optional>

#include "platform/controls.h"

namespace tessarune {

// Checks the button of value in first..last and unchecks the rest of the row; a value outside
// the row leaves every button unchecked.
inline void checkRadioButton(Controls& buttons, ControlId first, ControlId last, int value) {
    for (ControlId id = first; id <= last; ++id) {
        buttons.setChecked(id, id - first == value);
    }
}

// The value of the button in first..last that the user clicked. Other notifications of a
// radio button (a double click, focus) choose nothing.
inline std::optional<int> clickedRadioValue(CommandWord word, ControlId first, ControlId last) {
    const ControlId id = commandIdOf(word);
    if (notificationOf(word) != notification::clicked || id < first || id > last) {
        return std::nullopt;
    }
    return id - first;
}

}  // namespace tessarune
