// The status bar: the current document's format and length, the selection and what the
// pointer is over, positions in the display unit.
#pragma once

#include <cstdint>

namespace tessarune {

// The format and length fields, and the selection's.
void showDocumentStatus();
// "Start: …  Length: …  End: …", or "Cursor: …" for a selection of no length.
void showSelectionStatus();

enum class PointerOver { nothing, waveform, overview };
// The pointer over the waveform area (or the ruler above it) or the overview strip, at that
// byte position of the current document; nothing empties the field.
void showPointerStatus(PointerOver over, std::int32_t position);

}  // namespace tessarune
