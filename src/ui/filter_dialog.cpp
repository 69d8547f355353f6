/*
 * Connects the filter dialog's boxes and radio buttons with the shared filterParams. load shows
 * the stored values, control keeps the two choices up to date as the user clicks or moves between
 * the boxes, and accept takes in the typed bounds and runs the filter. Since the parameters are
 * shared, choices made before a Cancel show up again on the next load.
 */
#include "ui/filter_dialog.h"

#include <string_view>

#include "document/document_table.h"
#include "document/radio_buttons.h"
#include "editing/edit_operation.h"
#include "effects/change_frequency.h"
#include "effects/silence_and_filter.h"
#include "program/edit_reports.h"
#include "ui/number_boxes.h"

namespace tessarune {

namespace {

using namespace filter_dialog;

constexpr DialogId self = dialog::filter;

Controls& boxes() {
    return dialogs().controlsOf(self);
}

void showBoundChoice() {
    checkRadioButton(boxes(), maxBoundButton, minBoundButton, filterParams.boundChoice);
}

void load() {
    boxes().setText(maxBox, twoDecimalText(filterParams.maxFrequency));
    boxes().setText(minBox, twoDecimalText(filterParams.minFrequency));
    showBoundChoice();
    checkRadioButton(boxes(), isolationButton, lowPassButton, filterParams.method);
}

void control(CommandWord word) {
    const ControlId id = commandIdOf(word);
    // The test asks whether a button of the group was clicked, not what its value is, so the first
    // button's 0 is stored too. Values count up from the first button: 1012 gives 1.
    if (const auto bound = clickedRadioValue(word, maxBoundButton, minBoundButton)) {
        filterParams.boundChoice = static_cast<std::int8_t>(*bound);
    } else if (const auto method = clickedRadioValue(word, isolationButton, lowPassButton)) {
        filterParams.method = static_cast<std::int8_t>(*method);
    } else if (notificationOf(word) == notification::gotFocus && (id == maxBox || id == minBox)) {
        // Going into a bound's box means changing that bound.
        filterParams.boundChoice = id == maxBox ? 0 : 1;
        // Focus changed only the parameter, so the buttons have to be set to match it.
        showBoundChoice();
    }
}

bool canAccept() {
    return holdsRealNumber(self, maxBox) && holdsRealNumber(self, minBox);
}

void accept() {
    // Comes before toParameters, which packs filterParams as they stand at that moment. A document
    // must be open, as its header supplies the sample rate.
    confirmFilter(filterParams, boxes().text(maxBox), boxes().text(minBox),
                  documentTable.currentHeader->sampleRate);
    const ParameterBlock params = toParameters(filterParams);
    reportEdit(runEffect(documentTable.currentIndex, opFilter, params, params));
}

}  // namespace

void filterDialogProcedure(const DialogMessage& message) {
    handleDialogMessage(
        {.id = self, .load = load, .accept = accept, .canAccept = canAccept, .control = control},
        message);
}

}  // namespace tessarune
