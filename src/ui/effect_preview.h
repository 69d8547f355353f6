// The effect dialogs' Preview button: the start of the selection as the dialog's settings
// would change it, played while the dialog stays open; the document stays as it is.
#pragma once

#include <cstdint>

#include "document/edit_record.h"

namespace tessarune {

// Stops a preview that plays, then plays the new one; a preview that cannot be made says
// why, as the edit would.
void previewEffect(std::int8_t opcode, const ParameterBlock& first, const ParameterBlock& second);
// Stops a preview that plays, and nothing else.
void stopEffectPreview();

}  // namespace tessarune
