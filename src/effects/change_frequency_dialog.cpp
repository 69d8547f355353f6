/*
 * Forwards the dialog's messages to the shared handler, tagged with changeFrequency.
 */
#include "effects/change_frequency_dialog.h"

namespace tessarune {

void changeFrequencyDialogProcedure(const DialogMessage& message) {
    handleDialogMessage({dialog::changeFrequency}, message);
}

}  // namespace tessarune
