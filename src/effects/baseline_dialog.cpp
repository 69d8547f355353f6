/*
 * Forwards the dialog's messages to the shared handler, tagged with volumeBaseline.
 */
#include "effects/baseline_dialog.h"

namespace tessarune {

void baselineDialogProcedure(const DialogMessage& message) {
    handleDialogMessage({dialog::volumeBaseline}, message);
}

}  // namespace tessarune
