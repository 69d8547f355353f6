/*
 * Shows a dialog with the main window disabled; hiding enables that window again before giving it
 * the focus.
 */
#include "core/dialog_windows.h"

#include "platform/dialogs.h"
#include "platform/main_window.h"

namespace tessarune {

void showDialog(DialogId id) {
    mainWindow().setEnabled(false);
    dialogs().show(id);
}

void hideDialog(DialogId id) {
    mainWindow().setEnabled(true);
    dialogs().hide(id);
    mainWindow().takeFocus();
}

}  // namespace tessarune
