/*
 * Shows and applies the modulation part of waveformSettings, the session's shared waveform. A
 * clicked radio button changes the stored kind at once, while the depth stays text until OK or
 * Preview reads it through typedParams. OK stores that result before running the edit on the
 * current document; Preview passes on a copy, so a depth merely tried out is not stored.
 */
#include "ui/modulate_dialog.h"

#include <algorithm>
#include <cmath>

#include "document/document_table.h"
#include "document/radio_buttons.h"
#include "document/text_buffer.h"
#include "document/typed_numbers.h"
#include "editing/edit_operation.h"
#include "effects/waveform_generator.h"
#include "program/edit_reports.h"
#include "ui/effect_preview.h"
#include "ui/number_boxes.h"

namespace tessarune {

namespace {

using namespace modulate_dialog;

constexpr DialogId self = dialog::modulate;

void load() {
    Controls& boxes = dialogs().controlsOf(self);
    checkRadioButton(boxes, tremoloButton, ringButton,
                     static_cast<int>(waveformSettings.modulation));
    boxes.setText(depthBox, formatText("%g", waveformSettings.depthHundredths / 100.0));
}

void control(CommandWord word) {
    if (const std::optional<int> kind = clickedRadioValue(word, tremoloButton, ringButton)) {
        waveformSettings.modulation = static_cast<ModulationKind>(*kind);
    }
}

// The settings with the typed depth, limited to 0 to 100 %, as OK takes them.
WaveformParams typedParams() {
    WaveformParams params = waveformSettings;
    const double depth =
        std::clamp(typedRealNumber(dialogs().controlsOf(self).text(depthBox)), 0.0, 100.0);
    // Rounding matters because the product can fall just short: 0.29 * 100.0 is slightly below 29,
    // and a plain cast would give 28. The clamp comes first, so the largest value is 10000, which
    // fits 16 bits.
    params.depthHundredths = static_cast<std::int16_t>(std::lround(depth * 100.0));
    return params;
}

void accept() {
    waveformSettings = typedParams();
    const auto [first, second] = toParameters(waveformSettings);
    reportEdit(runEffect(documentTable.currentIndex, opModulate, first, second));
}

void preview() {
    const auto [first, second] = toParameters(typedParams());
    previewEffect(opModulate, first, second);
}

}  // namespace

void modulateDialogProcedure(const DialogMessage& message) {
    handleDialogMessage({.id = self,
                         .load = load,
                         .accept = accept,
                         .canAccept = [] { return holdsRealNumber(self, depthBox); },
                         .control = control,
                         .preview = preview,
                         .stopPreview = stopEffectPreview},
                        message);
}

}  // namespace tessarune
