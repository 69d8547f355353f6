/*
 * Routes the echo dialog's messages to handleDialogMessage under its own dialog id.
 */
#include "effects/echo_dialog.h"

namespace tessarune {

void echoDialogProcedure(const DialogMessage& message) {
    handleDialogMessage({dialog::echo}, message);
}

}  // namespace tessarune
