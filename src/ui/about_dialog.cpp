#include "ui/about_dialog.h"

namespace tessarune {

void aboutDialogProcedure(const DialogMessage& message) {
    // OK and Esc both just close it.
    handleDialogMessage({dialog::about}, message);
}

}  // namespace tessarune
