/*
 * Keeps two sliders and fadeParams in step, and runs or previews the fade from fadeParams. Both
 * sliders share one path through the code, driven by the entries of sliders. Since slide stores a
 * volume as soon as its slider moves, accept and preview read nothing from the controls.
 */
#include "ui/fade_dialog.h"

#include <array>

#include "document/document_table.h"
#include "document/slider_keys.h"
#include "editing/edit_operation.h"
#include "effects/volume_params.h"
#include "program/edit_reports.h"
#include "ui/effect_preview.h"

namespace tessarune {

namespace {

using namespace fade_dialog;

constexpr DialogId self = dialog::fade;

// A tick mark every eighth of the range.
constexpr int tickEvery = sliderStep;

// The pointer to member lets load and slide treat both volumes alike: for startSlider,
// fadeParams.*slider.volume is fadeParams.startVolume.
struct VolumeSlider {
    ControlId id;
    float FadeParams::*volume;
    // Where the dialog last put the slider: the slider has already taken its own step when a
    // key reaches the dialog, and the dialog's step is taken from here instead.
    int at = 0;
};

std::array<VolumeSlider, 2> sliders{{
    {startSlider, &FadeParams::startVolume},
    {endSlider, &FadeParams::endVolume},
}};

// Every move goes through here, so the remembered position and the shown one change together.
void place(Controls& controls, VolumeSlider& slider, int position) {
    slider.at = position;
    controls.setSliderPosition(slider.id, position);
}

void load() {
    Controls& controls = dialogs().controlsOf(self);
    for (VolumeSlider& slider : sliders) {
        controls.setSliderRange(slider.id, 0, sliderMaximum);
        controls.setSliderTicks(slider.id, tickEvery);
        place(controls, slider, fadeSliderPosition(fadeParams.*slider.volume));
    }
}

void slide(ControlId id, SliderAction action) {
    for (VolumeSlider& slider : sliders) {
        if (slider.id != id) {
            continue;
        }
        Controls& controls = dialogs().controlsOf(self);
        // The new position is worked out from the remembered one and from where the control now
        // stands, then set on the control, which replaces the step it took itself. The volume is
        // read from slider.at, so it has to be stored after this call.
        place(controls, slider,
              sliderPositionAfter(action, slider.at, controls.sliderPosition(slider.id)));
        fadeParams.*slider.volume = fadeVolumeAtPosition(slider.at);
    }
}

void accept() {
    const ParameterBlock params = toParameters(fadeParams);
    reportEdit(runEffect(documentTable.currentIndex, opFade, params, params));
}

void preview() {
    const ParameterBlock params = toParameters(fadeParams);
    previewEffect(opFade, params, params);
}

}  // namespace

void fadeDialogProcedure(const DialogMessage& message) {
    handleDialogMessage({.id = self,
                         .load = load,
                         .accept = accept,
                         .slider = slide,
                         .preview = preview,
                         .stopPreview = stopEffectPreview},
                        message);
}

}  // namespace tessarune
