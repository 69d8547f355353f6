#include "ui/about_dialog.h"

#include "core/command_ids.h"
#include "platform/commands.h"

namespace tessarune {

void aboutDialogProcedure(const DialogMessage& message) {
    switch (message.kind) {
        case DialogMessage::Kind::shown:
            break;
        case DialogMessage::Kind::command:
            if (const auto id = commandIdOf(message.command);
                id == okButton || id == cancelButton) {
                dialogs().postClose(dialog::about);
            }
            break;
        case DialogMessage::Kind::close:
            hideDialog(dialog::about);
            postCommand(command::refreshAll);
            break;
    }
}

}  // namespace tessarune
