#include "ui/volume_dialog.h"

#include "document/document_table.h"
#include "document/slider_keys.h"
#include "document/text_buffer.h"
#include "editing/edit_operation.h"
#include "effects/volume_params.h"
#include "program/edit_reports.h"
#include "ui/number_boxes.h"
#include "ui/effect_preview.h"

namespace tessarune {

namespace {

using namespace volume_dialog;

constexpr DialogId self = dialog::volume;

// Where the dialog last put the slider: its keys step from there, not from the one position
// the slider itself moved.
int shownPosition = 0;

Controls& box() {
    return dialogs().controlsOf(self);
}

// Where the slider shows a factor. A factor the slider itself gave goes back to that very
// position: stored as a float it can fall a hair below it, and the truncation would then lose
// a position each time the dialog is shown again.
int positionOf(float factor) {
    const int position = volumeSliderPosition(factor);
    const bool cameFromNext =
        position < sliderMaximum && volumeFactorAtPosition(position + 1) == factor;
    return cameFromNext ? position + 1 : position;
}

void placeSlider(int position) {
    shownPosition = position;
    box().setSliderPosition(volumeSlider, position);
}

void showFactor() {
    box().setText(factorBox, formatText("%.5f", static_cast<double>(volumeParams.factor)));
}

void load() {
    Controls& controls = box();
    showFactor();
    controls.setSliderRange(volumeSlider, 0, sliderMaximum);
    placeSlider(positionOf(volumeParams.factor));
    controls.setChecked(allowDistortion, volumeParams.smartFix == 0);
    controls.setChecked(smartFixDistortion, volumeParams.smartFix == 1);
}

void slide(ControlId slider, SliderAction action) {
    if (slider != volumeSlider) {
        return;
    }
    placeSlider(sliderPositionAfter(action, shownPosition, box().sliderPosition(volumeSlider)));
    volumeParams.factor = volumeFactorAtPosition(shownPosition);
    showFactor();
}

void control(CommandWord command) {
    const ControlId id = commandIdOf(command);
    const std::uint16_t code = notificationOf(command);
    if (id == factorBox && code == notification::lostFocus) {
        // Kept as typed until OK; the slider shows factors beyond its ends at the nearer end.
        volumeParams.factor = typedVolumeFactor(box().text(factorBox));
        placeSlider(positionOf(volumeParams.factor));
    } else if (code == notification::clicked && id == allowDistortion) {
        volumeParams.smartFix = 0;
    } else if (code == notification::clicked && id == smartFixDistortion) {
        volumeParams.smartFix = 1;
    }
}

// The settings with the typed factor, as OK takes them.
VolumeParams typedParams() {
    VolumeParams params = volumeParams;
    params.factor = acceptedVolumeFactor(box().text(factorBox));
    return params;
}

void accept() {
    volumeParams = typedParams();
    const ParameterBlock params = toParameters(volumeParams);
    reportEdit(runEffect(documentTable.currentIndex, opVolume, params, params));
}

void preview() {
    const ParameterBlock params = toParameters(typedParams());
    previewEffect(opVolume, params, params);
}

}  // namespace

void volumeDialogProcedure(const DialogMessage& message) {
    handleDialogMessage({.id = self,
                         .load = load,
                         .accept = accept,
                         .canAccept = [] { return holdsRealNumber(self, factorBox); },
                         .control = control,
                         .slider = slide,
                         .preview = preview,
                         .stopPreview = stopEffectPreview},
                        message);
}

}  // namespace tessarune
