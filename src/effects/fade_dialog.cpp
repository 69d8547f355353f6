/*
 * Hands each message to handleDialogMessage along with the fade dialog's id.
 */
#include "effects/fade_dialog.h"

namespace tessarune {

void fadeDialogProcedure(const DialogMessage& message) {
    handleDialogMessage({dialog::fade}, message);
}

}  // namespace tessarune
