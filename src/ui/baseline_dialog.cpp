/*
 * Connects the baseline dialog's controls to baselineParams and to the volume baseline effect.
 * Loading fills the controls from that record, and a click on a radio button changes its mode. OK
 * and Preview both build their parameters through typedParams, but only OK writes the typed number
 * back.
 */
#include "ui/baseline_dialog.h"

#include "document/document_table.h"
#include "document/text_buffer.h"
#include "document/typed_numbers.h"
#include "editing/edit_operation.h"
#include "effects/volume_baseline.h"
#include "program/edit_reports.h"
#include "ui/effect_preview.h"
#include "ui/number_boxes.h"

namespace tessarune {

namespace {

using namespace baseline_dialog;

constexpr DialogId self = dialog::volumeBaseline;

void load() {
    Controls& controls = dialogs().controlsOf(self);
    controls.setText(valueBox, formatText("%d", static_cast<int>(baselineParams.baselineValue)));
    controls.setChecked(automatic, baselineParams.useExactValue == 0);
    controls.setChecked(exactValue, baselineParams.useExactValue == 1);
}

void choose(CommandWord command) {
    // The buttons' other notifications must not change the stored mode.
    if (notificationOf(command) != notification::clicked) {
        return;
    }
    if (commandIdOf(command) == automatic) {
        baselineParams.useExactValue = 0;
    } else if (commandIdOf(command) == exactValue) {
        baselineParams.useExactValue = 1;
    }
}

// The automatic mode does not use the typed value.
bool canAccept() {
    return baselineParams.useExactValue != 1 || holdsWholeNumber(self, valueBox);
}

// The settings with the typed value, as OK takes them.
BaselineParams typedParams() {
    // Works on a copy, so that a preview followed by Cancel leaves the stored number as it was.
    BaselineParams params = baselineParams;
    params.baselineValue = typedCount(dialogs().controlsOf(self).text(valueBox));
    return params;
}

void accept() {
    // Stored in the automatic mode too: it is shown again next time.
    baselineParams = typedParams();
    // Built after the store above, so the effect runs with the number just typed.
    const ParameterBlock params = toParameters(baselineParams);
    reportEdit(runEffect(documentTable.currentIndex, opVolumeBaseline, params, params));
}

void preview() {
    const ParameterBlock params = toParameters(typedParams());
    previewEffect(opVolumeBaseline, params, params);
}

}  // namespace

// The handlers are listed afresh for each message; what lasts between messages is in
// baselineParams and the controls.
void baselineDialogProcedure(const DialogMessage& message) {
    handleDialogMessage(
        {.id = self,
         .load = load,
         .accept = accept,
         .canAccept = canAccept,
         .control = choose,
         .preview = preview,
         .stopPreview = stopEffectPreview},
        message);
}

}  // namespace tessarune
