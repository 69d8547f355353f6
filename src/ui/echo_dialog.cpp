/*
 * Moves the echo settings between echoParams and the controls, and runs or previews the echo with
 * them. load shows the stored values; slide and control write the slider and the check box back at
 * once, while the typed delay is read by typedParams when an echo is wanted.
 */
#include "ui/echo_dialog.h"

#include "document/document_table.h"
#include "document/slider_keys.h"
#include "document/text_buffer.h"
#include "document/typed_numbers.h"
#include "editing/edit_operation.h"
#include "effects/echo.h"
#include "program/edit_reports.h"
#include "ui/effect_preview.h"
#include "ui/number_boxes.h"

namespace tessarune {

namespace {

using namespace echo_dialog;

constexpr DialogId self = dialog::echo;

// Where the dialog last put the slider: the slider has already taken its own step when a key
// reaches the dialog, and the dialog's step is taken from here instead.
int volumeAt = 0;

void load() {
    Controls& boxes = dialogs().controlsOf(self);
    boxes.setText(delayBox, formatText("%d", echoParams.delayMs));
    boxes.setSliderRange(volumeSlider, 0, sliderMaximum);
    boxes.setSliderTicks(volumeSlider, sliderStep);
    // The position is remembered as it is shown, so the first key step after opening starts from
    // the stored volume.
    volumeAt = repeatVolumePosition(echoParams.repeatVolume);
    boxes.setSliderPosition(volumeSlider, volumeAt);
    boxes.setChecked(linearDecayBox, echoParams.linearDecay != 0);
}

void slide(ControlId slider, SliderAction action) {
    if (slider != volumeSlider) {
        return;
    }
    // Turns the position back into a volume, the reverse of what load does.
    echoParams.repeatVolume = repeatVolumeAtPosition(
        stepSlider(dialogs().controlsOf(self), volumeSlider, action, volumeAt));
}

void control(CommandWord word) {
    if (commandIdOf(word) == linearDecayBox && notificationOf(word) == notification::clicked) {
        // Asks the box for its state instead of flipping the field, so the two cannot drift apart.
        echoParams.linearDecay = dialogs().controlsOf(self).isChecked(linearDecayBox) ? 1 : 0;
    }
}

// The settings with the typed delay, as OK takes them.
EchoParams typedParams() {
    // Works on a copy so that a preview stores nothing: with 200 stored and 350 typed, Preview
    // plays 350 and a Cancel afterwards leaves 200.
    EchoParams params = echoParams;
    params.delayMs = typedCount(dialogs().controlsOf(self).text(delayBox));
    return params;
}

void accept() {
    // Stored before the effect runs, so the delay is kept whatever outcome is reported.
    echoParams = typedParams();
    const ParameterBlock params = toParameters(echoParams);
    reportEdit(runEffect(documentTable.currentIndex, opEcho, params, params));
}

void preview() {
    const ParameterBlock params = toParameters(typedParams());
    previewEffect(opEcho, params, params);
}

}  // namespace

void echoDialogProcedure(const DialogMessage& message) {
    handleDialogMessage({.id = self,
                         .load = load,
                         .accept = accept,
                         .canAccept = [] { return holdsWholeNumber(self, delayBox); },
                         .control = control,
                         .slider = slide,
                         .preview = preview,
                         .stopPreview = stopEffectPreview},
                        message);
}

}  // namespace tessarune
