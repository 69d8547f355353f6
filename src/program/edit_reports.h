// Tells the user why an edit was refused: the one place that turns an edit's outcome into a
// message, for the menu, the dialogs and the batch tool alike.
#pragma once

#include "editing/edit_operation.h"

namespace tessarune {

// Shows the reason of a refused edit; false then. An edit done, cancelled by the user, or with
// nothing to do, says nothing. One too large to undo is done only when the user agrees.
bool reportEdit(EditOutcome outcome);

}  // namespace tessarune
