#include "ui/vibrate_dialog.h"

#include "document/document_table.h"
#include "document/slider_keys.h"
#include "document/text_buffer.h"
#include "editing/edit_operation.h"
#include "effects/vibrate.h"
#include "program/edit_reports.h"
#include "ui/effect_preview.h"
#include "ui/number_boxes.h"

namespace tessarune {

namespace {

using namespace vibrate_dialog;

constexpr DialogId self = dialog::vibrate;

// Where the dialog last put the slider: the slider has already taken its own step when a key
// reaches the dialog, and the dialog's step is taken from here instead.
int volumeAt = 0;

// One entry per open document, in table order, so that an entry's index is its document's;
// refilled at every showing, as documents open and close in between.
void fillSourceList(Controls& boxes) {
    boxes.clearItems(sourceList);
    for (int index = 0; index < documentTable.documentCount; ++index) {
        const char* name =
            fileNameOfPath(documentTable.documents[static_cast<std::size_t>(index)].path.data());
        boxes.addItem(sourceList, name != nullptr ? name : "");
    }
    // The current document is the source until another is chosen, and the list says so.
    boxes.selectItem(sourceList, documentTable.documentCount > 0 ? documentTable.currentIndex : -1);
}

void load() {
    Controls& boxes = dialogs().controlsOf(self);
    boxes.setSliderRange(volumeSlider, 0, sliderMaximum);
    boxes.setSliderTicks(volumeSlider, sliderStep);
    volumeAt = vibrateVolumePosition(vibrateParams.volume);
    boxes.setSliderPosition(volumeSlider, volumeAt);
    fillSourceList(boxes);
    boxes.setText(frequencyBox, formatText("%.2f", static_cast<double>(vibrateParams.frequency)));
}

void slide(ControlId slider, SliderAction action) {
    if (slider != volumeSlider) {
        return;
    }
    vibrateParams.volume = vibrateVolumeAtPosition(
        stepSlider(dialogs().controlsOf(self), volumeSlider, action, volumeAt));
}

// The settings with the typed frequency and the chosen source, as OK takes them.
VibrateParams typedParams() {
    Controls& boxes = dialogs().controlsOf(self);
    VibrateParams params = vibrateParams;
    confirmVibrate(params, boxes.text(frequencyBox), boxes.currentItem(sourceList),
                   documentTable.currentIndex);
    return params;
}

void accept() {
    vibrateParams = typedParams();
    const ParameterBlock params = toParameters(vibrateParams);
    reportEdit(runEffect(documentTable.currentIndex, opVibrate, params, params));
}

void preview() {
    const ParameterBlock params = toParameters(typedParams());
    previewEffect(opVibrate, params, params);
}

}  // namespace

void vibrateDialogProcedure(const DialogMessage& message) {
    handleDialogMessage({.id = self,
                         .load = load,
                         .accept = accept,
                         .canAccept = [] { return holdsRealNumber(self, frequencyBox); },
                         .slider = slide,
                         .preview = preview,
                         .stopPreview = stopEffectPreview},
                        message);
}

}  // namespace tessarune
