// Positions as the user sees them: the display unit of the three position boxes, the
// selection's invariants, the scrollbar and the magnification combo box. All of it works on
// the current document of the table.
#pragma once

#include <array>
#include <cstdint>

#include "document/document_table.h"

namespace tessarune {

enum class DisplayUnit : std::int32_t { samples = 0, bytes = 1, milliseconds = 2 };

// The unit of the position boxes; outlives document switches.
extern DisplayUnit displayUnit;

// Pixels per frame, by entry of the magnification combo box ("8" ... "1/8").
inline constexpr std::array<float, 7> magnificationFactors{8.0f, 4.0f,  2.0f,  1.0f,
                                                           0.5f, 0.25f, 0.125f};

// Conversions through the current document's header.
std::int32_t bytesToUnit(std::int32_t bytes);
std::int32_t unitToBytes(std::int32_t value);

// Writes the selection's start, length and end into the three boxes, in displayUnit.
void showPositions();

// Each returns whether the value had to be moved (also when it already sat on the limit).
bool clampSelStart(AudioDocument& document);
bool clampSelEnd(AudioDocument& document);
void updateSelLength(AudioDocument& document);
// Orders, clamps and re-measures the selection; rewrites the boxes when something moved or
// when forced.
void normalizeSelection(AudioDocument& document, bool force);

void updateScrollbar();
void showMagnification();

// The units combo box reported a choice: it becomes displayUnit.
void applyChosenUnit();
// The magnification combo box reported a choice: it becomes the current document's.
void applyChosenMagnification();

// displayUnit back to samples, as at start-up.
void resetPositions();

}  // namespace tessarune
