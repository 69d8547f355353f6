/*
 * Checks a dialog's number box and sends the user back to it when the check fails. Both public
 * checks share one routine and differ only in the test they hand it.
 */
#include "ui/number_boxes.h"

#include <string>
#include <string_view>

#include "document/dialog_windows.h"
#include "document/typed_numbers.h"
#include "platform/message_boxes.h"
#include "ui/dialog_table.h"

namespace tessarune {

namespace {

constexpr std::string_view typeANumber = "Please type a number.";

bool holdsNumber(DialogId dialog, ControlId box, bool (*beginsWithNumber)(std::string_view)) {
    Controls& controls = dialogs().controlsOf(dialog);
    if (beginsWithNumber(controls.text(box))) {
        return true;
    }
    showWarning(typeANumber, dialogCaption(dialog));
    // The focus moves only after the warning, so the user returns to the box that needs the
    // number.
    controls.setFocus(box);
    return false;
}

}  // namespace

bool holdsWholeNumber(DialogId dialog, ControlId box) {
    return holdsNumber(dialog, box, beginsWithWholeNumber);
}

bool holdsRealNumber(DialogId dialog, ControlId box) {
    return holdsNumber(dialog, box, beginsWithRealNumber);
}

}  // namespace tessarune
