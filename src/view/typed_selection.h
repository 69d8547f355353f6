// The selection typed into the Start, Length and End boxes and applied with the
// "Update Selection" button.
#pragma once

#include <optional>

#include "platform/controls.h"

namespace tessarune {

// A box reported a change of its text: it counts as edited only when it has the focus, so
// that the program's own writes into the boxes are not taken for the user's.
void noteBoxEdited(ControlId box);

// Takes the edited boxes' values into the current document's selection: a typed length wins
// over a typed end, and a typed start alone keeps the selection's length. An edited box whose
// text is not a time, in the time unit, changes nothing and is returned, for the caller to say.
std::optional<ControlId> applyTypedSelection();

void resetTypedSelection();

}  // namespace tessarune
