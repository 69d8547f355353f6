/*
 * Passes each message to handleDialogMessage with the insert silence dialog's id.
 */
#include "effects/insert_silence_dialog.h"

namespace tessarune {

void insertSilenceDialogProcedure(const DialogMessage& message) {
    handleDialogMessage({dialog::insertSilence}, message);
}

}  // namespace tessarune
