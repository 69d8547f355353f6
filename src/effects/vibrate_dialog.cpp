/*
 * Hands each of the dialog's messages to the shared handler under dialog::vibrate.
 */
#include "effects/vibrate_dialog.h"

namespace tessarune {

void vibrateDialogProcedure(const DialogMessage& message) {
    handleDialogMessage({dialog::vibrate}, message);
}

}  // namespace tessarune
