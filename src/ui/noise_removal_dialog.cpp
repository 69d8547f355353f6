/*
 * Edits noiseRemovalParams and runs noise removal with them on the current document. The
 * transition is stored as soon as its button is clicked, while the threshold stays text until
 * typedParams reads it into a copy. OK stores that copy and runs the edit; Preview only hands it
 * on, leaving the stored threshold as it was.
 */
#include "ui/noise_removal_dialog.h"

#include "document/document_table.h"
#include "document/text_buffer.h"
#include "document/typed_numbers.h"
#include "editing/edit_operation.h"
#include "effects/noise_removal.h"
#include "program/edit_reports.h"
#include "ui/effect_preview.h"
#include "ui/number_boxes.h"

namespace tessarune {

namespace {

using namespace noise_removal_dialog;

constexpr DialogId self = dialog::noiseRemoval;

// Showing the dialog already overwrites the stored threshold, so a value accepted earlier does not
// come back.
void load() {
    // A threshold typed for one document rarely suits the next, so each showing starts from
    // the one that fits the current document's sample width.
    noiseRemovalParams.threshold =
        defaultNoiseThreshold(documentTable.currentHeader->bitsPerSample);
    Controls& boxes = dialogs().controlsOf(self);
    boxes.setText(thresholdBox, formatText("%d", noiseRemovalParams.threshold));
    for (ControlId button = transitionFirst; button <= transitionLast; ++button) {
        // Setting every button, not just the chosen one, clears the mark of an earlier showing:
        // transition 1 checks 1039 and unchecks 1038 and 1040.
        boxes.setChecked(button, button - transitionFirst == noiseRemovalParams.transition);
    }
}

void choose(CommandWord word) {
    const ControlId button = commandIdOf(word);
    if (notificationOf(word) == notification::clicked && button >= transitionFirst &&
        button <= transitionLast) {
        // Button 1040 stores 1040 - 1038 = 2; the range test above keeps a click on another
        // control from becoming a transition.
        noiseRemovalParams.transition = static_cast<std::int8_t>(button - transitionFirst);
    }
}

// The settings with the typed threshold, as OK takes them.
NoiseRemovalParams typedParams() {
    NoiseRemovalParams params = noiseRemovalParams;
    params.threshold = typedCount(dialogs().controlsOf(self).text(thresholdBox));
    return params;
}

void accept() {
    noiseRemovalParams = typedParams();
    const ParameterBlock params = toParameters(noiseRemovalParams);
    reportEdit(runEffect(documentTable.currentIndex, opNoiseRemoval, params, params));
}

void preview() {
    const ParameterBlock params = toParameters(typedParams());
    previewEffect(opNoiseRemoval, params, params);
}

}  // namespace

void noiseRemovalDialogProcedure(const DialogMessage& message) {
    handleDialogMessage({.id = self,
                         .load = load,
                         .accept = accept,
                         .canAccept = [] { return holdsWholeNumber(self, thresholdBox); },
                         .control = choose,
                         .preview = preview,
                         .stopPreview = stopEffectPreview},
                        message);
}

}  // namespace tessarune
