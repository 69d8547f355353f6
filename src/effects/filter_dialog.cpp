/*
 * Forwards each message to handleDialogMessage under the filter dialog's id.
 */
#include "effects/filter_dialog.h"

namespace tessarune {

void filterDialogProcedure(const DialogMessage& message) {
    handleDialogMessage({dialog::filter}, message);
}

}  // namespace tessarune
