#include "document/dialog_windows.h"

#include "document/command_ids.h"
#include "platform/main_window.h"

namespace tessarune {

void showDialog(DialogId id) {
    mainWindow().setEnabled(false);
    dialogs().show(id);
}

void hideDialog(DialogId id) {
    // The window is enabled before it takes the focus, because a disabled window generally cannot
    // hold it.
    mainWindow().setEnabled(true);
    dialogs().hide(id);
    mainWindow().takeFocus();
}

void handleDialogMessage(const DialogBehaviour& behaviour, const DialogMessage& message) {
    switch (message.kind) {
        case DialogMessage::Kind::shown:
            if (behaviour.load != nullptr) {
                behaviour.load();
            }
            break;
        case DialogMessage::Kind::command: {
            const ControlId id = commandIdOf(message.command);
            const bool previews = id == previewButton && behaviour.preview != nullptr;
            if ((id == okButton || previews) && behaviour.canAccept != nullptr &&
                !behaviour.canAccept()) {
                break;
            }
            if ((id == okButton || id == cancelButton) && behaviour.stopPreview != nullptr) {
                behaviour.stopPreview();
            }
            if (previews) {
                behaviour.preview();
            } else if (id == okButton || id == cancelButton) {
                if (id == okButton && behaviour.accept != nullptr) {
                    behaviour.accept();
                }
                dialogs().postClose(behaviour.id);
            } else if (behaviour.control != nullptr) {
                behaviour.control(message.command);
            }
            break;
        }
        case DialogMessage::Kind::slider:
            if (behaviour.slider != nullptr) {
                behaviour.slider(message.control, message.action);
            }
            break;
        case DialogMessage::Kind::close:
            if (behaviour.stopPreview != nullptr) {
                behaviour.stopPreview();
            }
            if (behaviour.closing != nullptr) {
                behaviour.closing();
            }
            hideDialog(behaviour.id);
            if (behaviour.refreshWhenClosed) {
                postCommand(command::refreshAll);
            }
            break;
    }
}

}  // namespace tessarune
