#include "ui/batch_assemble_dialog.h"

namespace tessarune {

void batchAssembleDialogProcedure(const DialogMessage& message) {
    handleDialogMessage({dialog::batchAssemble}, message);
}

}  // namespace tessarune
