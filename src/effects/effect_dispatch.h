// Every effect is an edit operation whose opcode names it and whose range (doc, start,
// count) names the frames it changes in place; the range keeps its length.
#pragma once

#include "document/edit_record.h"

namespace tessarune {

// Applies the operation's effect to its range. Channel-wise effects run for channel 0,
// then for channel 1 of a stereo document. Opcodes without an effect leave the range as it
// is. Called by executeOperation after the range was saved for undo.
void applyEffect(const EditOperation& operation);

// The opcodes applyEffect knows.
bool isEffect(std::int8_t opcode);

}  // namespace tessarune
