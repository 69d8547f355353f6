/*
 * Passes the dialog's messages to the shared handler under its id.
 */
#include "effects/noise_removal_dialog.h"

namespace tessarune {

void noiseRemovalDialogProcedure(const DialogMessage& message) {
    handleDialogMessage({dialog::noiseRemoval}, message);
}

}  // namespace tessarune
