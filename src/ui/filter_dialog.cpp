/*
 * Edits filterParams through two bound boxes and two pairs of radio buttons, and runs the filter
 * on OK. Radio clicks are stored at once by control, while the typed bounds pass through
 * canAccept, which tries them on a copy. accept reads no box itself, so it relies on canAccept
 * having returned true before it.
 */
#include "ui/filter_dialog.h"

#include <string>
#include <string_view>

#include "document/document_table.h"
#include "document/radio_buttons.h"
#include "editing/edit_operation.h"
#include "effects/change_frequency.h"
#include "document/typed_numbers.h"
#include "effects/filter.h"
#include "effects/silence_and_filter.h"
#include "platform/message_boxes.h"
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

// A bound of 0 is none, shown as an empty box.
std::string boundText(float hz) {
    return hz > 0.0f ? twoDecimalText(hz) : std::string{};
}

void load() {
    boxes().setText(maxBox, boundText(filterParams.maxFrequency));
    boxes().setText(minBox, boundText(filterParams.minFrequency));
    showBoundChoice();
    checkRadioButton(boxes(), isolationButton, lowPassButton, filterParams.method);
}

void control(CommandWord word) {
    const ControlId id = commandIdOf(word);
    // Tests whether there is a value, not what it is: the first button of a pair gives 0, which is
    // a valid choice.
    if (const auto bound = clickedRadioValue(word, maxBoundButton, minBoundButton)) {
        filterParams.boundChoice = static_cast<std::int8_t>(*bound);
    } else if (const auto method = clickedRadioValue(word, isolationButton, lowPassButton)) {
        filterParams.method = static_cast<std::int8_t>(*method);
    } else if (notificationOf(word) == notification::gotFocus && (id == maxBox || id == minBox)) {
        // Going into a bound's box means changing that bound.
        filterParams.boundChoice = id == maxBox ? 0 : 1;
        // Setting the field does not move the mark by itself. Entering minBox sets 1, which marks
        // button 1011 + 1, minBoundButton.
        showBoundChoice();
    }
}

// An empty box is no bound; anything else must be a number.
bool holdsBound(ControlId box) {
    return isBlankText(boxes().text(box)) || holdsRealNumber(self, box);
}

// A band the filter cannot use keeps the dialog open with what was typed, and nothing stored.
bool canAccept() {
    // Both texts are checked before confirmFilter reads them. The maximum comes first, and if it
    // fails the minimum is not looked at.
    if (!holdsBound(maxBox) || !holdsBound(minBox)) {
        return false;
    }
    // The copy already carries the clicked method and bound choice, so the check sees the complete
    // settings.
    FilterParams confirmed = filterParams;
    confirmFilter(confirmed, boxes().text(maxBox), boxes().text(minBox));
    // The check needs the current document's sample rate, so it is made at each OK and its result
    // is not kept.
    const std::uint32_t rate = documentTable.currentHeader->sampleRate;
    if (const FilterFault fault = filterFaultOf(confirmed, rate); fault != FilterFault::none) {
        showWarning(filterFaultText(fault, confirmed, rate), filterDialogTemplate.caption);
        return false;
    }
    filterParams = confirmed;
    return true;
}

void accept() {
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
