// The effect dialogs' sliders run from 0 to 16384 and step by an eighth of that, whatever
// step the slider itself took.
#pragma once

#include <algorithm>

#include "platform/controls.h"

namespace tessarune {

inline constexpr int sliderMaximum = 16384;
inline constexpr int sliderStep = 2048;

// Where a slider goes for an action: a line or page key moves `from` by one step, Home and
// End go to the ends, and a drag or the end of a track keeps the slider's own position.
// Always within 0..16384.
constexpr int sliderPositionAfter(SliderAction action, int from, int own) {
    int position = own;
    switch (action) {
        case SliderAction::lineUp:
        case SliderAction::pageUp:
            position = from - sliderStep;
            break;
        case SliderAction::lineDown:
        case SliderAction::pageDown:
            position = from + sliderStep;
            break;
        case SliderAction::top:
            position = 0;
            break;
        case SliderAction::bottom:
            position = sliderMaximum;
            break;
        case SliderAction::thumbTrack:
        case SliderAction::thumbPosition:
        case SliderAction::endTrack:
            break;
    }
    return std::clamp(position, 0, sliderMaximum);
}

// Moves the slider for the action, from the position the dialog last gave it (`placed`,
// updated), and returns the new position.
inline int stepSlider(Controls& controls, ControlId slider, SliderAction action, int& placed) {
    placed = sliderPositionAfter(action, placed, controls.sliderPosition(slider));
    controls.setSliderPosition(slider, placed);
    return placed;
}

}  // namespace tessarune
