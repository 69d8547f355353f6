/*
 * Forwards dialog messages to handleDialogMessage together with the convertFormat identifier.
 */
#include "editing/convert_format_dialog.h"

namespace tessarune {

void convertFormatDialogProcedure(const DialogMessage& message) {
    handleDialogMessage({dialog::convertFormat}, message);
}

}  // namespace tessarune
