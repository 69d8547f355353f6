#include "ui/new_file_dialog.h"

#include "core/document_lifecycle.h"
#include "core/document_table.h"

namespace tessarune {

namespace {

constexpr DialogId self = dialog::newWaveFile;

}  // namespace

void newFileDialogProcedure(const DialogMessage& message) {
    switch (message.kind) {
        case DialogMessage::Kind::shown:
            // A document in none of the standard formats (-1) leaves the list without a choice.
            dialogs().controlsOf(self).selectItem(new_file_dialog::formatList,
                                                  documentTable.currentDocument->formatIndex);
            break;
        case DialogMessage::Kind::command:
            if (commandIdOf(message.command) == okButton) {
                // No choice (-1) makes the 44100 Hz 16-bit stereo default.
                newDocument(dialogs().controlsOf(self).currentItem(new_file_dialog::formatList));
                dialogs().postClose(self);
            } else if (commandIdOf(message.command) == cancelButton) {
                dialogs().postClose(self);
            }
            break;
        case DialogMessage::Kind::close:
            hideDialog(self);
            break;
    }
}

}  // namespace tessarune
