/*
 * Passes each message to the shared dialog handler under the volume dialog's id.
 */
#include "effects/volume_dialog.h"

namespace tessarune {

void volumeDialogProcedure(const DialogMessage& message) {
    handleDialogMessage({dialog::volume}, message);
}

}  // namespace tessarune
