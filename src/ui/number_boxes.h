// The number boxes of the effect dialogs. A box whose text holds no number at all would be
// read as 0, so OK asks for one instead.
#pragma once

#include "platform/control_template.h"
#include "platform/controls.h"

namespace tessarune {

// True when the dialog's box begins with a whole (or a decimal) number as the dialogs read
// it. Otherwise the user is told, with the dialog's caption, and the focus is put in the box
// to type one: false, and OK is refused.
bool holdsWholeNumber(DialogId dialog, ControlId box);
bool holdsRealNumber(DialogId dialog, ControlId box);

}  // namespace tessarune
