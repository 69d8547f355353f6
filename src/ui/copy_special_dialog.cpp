#include "ui/copy_special_dialog.h"

#include "core/document_table.h"
#include "editing/clipboard.h"
#include "ui/radio_buttons.h"

namespace tessarune {

namespace {

constexpr DialogId self = dialog::copySpecial;
constexpr ControlId first = copy_special_dialog::bothChannels;
constexpr ControlId last = copy_special_dialog::rightChannelOnly;

}  // namespace

void copySpecialDialogProcedure(const DialogMessage& message) {
    switch (message.kind) {
        case DialogMessage::Kind::shown:
            checkRadioButton(dialogs().controlsOf(self), first, last, copyChannels);
            break;
        case DialogMessage::Kind::command:
            if (commandIdOf(message.command) == okButton) {
                copySpecial(documentTable.currentIndex);
                dialogs().postClose(self);
            } else if (commandIdOf(message.command) == cancelButton) {
                dialogs().postClose(self);
            } else if (const auto value = clickedRadioValue(message.command, first, last)) {
                copyChannels = static_cast<std::int8_t>(*value);
            }
            break;
        case DialogMessage::Kind::close:
            hideDialog(self);
            break;
    }
}

}  // namespace tessarune
