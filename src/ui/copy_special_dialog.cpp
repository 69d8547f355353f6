/*
 * Lets the user pick which channels to copy and, on OK, copies from the current document. The
 * choice lives in copyChannels, which the load hook shows and a click overwrites.
 */
#include "ui/copy_special_dialog.h"

#include "document/document_table.h"
#include "document/radio_buttons.h"
#include "editing/clipboard.h"

namespace tessarune {

namespace {

constexpr DialogId self = dialog::copySpecial;
// The three ids must stay consecutive, as copyChannels is the place counted from here: 0 for both,
// 2 for right.
constexpr ControlId first = copy_special_dialog::bothChannels;
constexpr ControlId last = copy_special_dialog::rightChannelOnly;

}  // namespace

void copySpecialDialogProcedure(const DialogMessage& message) {
    // The lambdas capture nothing and use namespace-scope names, so one constant table serves
    // every message.
    static constexpr DialogBehaviour behaviour{
        .id = self,
        .load = [] { checkRadioButton(dialogs().controlsOf(self), first, last, copyChannels); },
        .accept = [] { copySpecial(documentTable.currentIndex); },
        // A click stores the choice at once: it outlives a Cancel.
        .control =
            [](CommandWord command) {
                if (const auto value = clickedRadioValue(command, first, last)) {
                    copyChannels = static_cast<std::int8_t>(*value);
                }
            },
        .refreshWhenClosed = false,
    };
    handleDialogMessage(behaviour, message);
}

}  // namespace tessarune
