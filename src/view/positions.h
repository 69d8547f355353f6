// Positions as the user sees them: the display unit of the three position boxes, the
// selection's invariants, the scrollbar and the magnification combo box. All of it works on
// the current document of the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/document_table.h"
#include "formats/wav_header.h"

namespace tessarune {

enum class DisplayUnit : std::int32_t { samples = 0, bytes = 1, milliseconds = 2, time = 3 };

// "Samples", "Bytes", "Milliseconds", "Time (h:mm:ss.mmm)".
inline constexpr std::size_t displayUnitCount = 4;

// The unit of the position boxes; outlives document switches.
extern DisplayUnit displayUnit;

// Conversions through the current document's header; the time unit counts milliseconds.
std::int32_t bytesToUnit(std::int32_t bytes);
std::int32_t unitToBytes(std::int32_t value);

// A position or length as the boxes show it: a number, or h:mm:ss.mmm in the time unit.
std::string unitText(std::int32_t bytes);
// The same with the unit named, as the status bar and "Size:" show it: "1200 samples",
// "4800 bytes", "27 ms", "0:00:00.027".
std::string unitLabel(std::int32_t bytes);
// What a box's text gives in bytes: the leading number of the text in the counting units
// (0 without one), the time in the time unit; nothing for text that is not a time.
std::optional<std::int32_t> typedUnitBytes(std::string_view text);

// Lengths of a sound to be made, typed in displayUnit, in frames of header's format: samples
// as they are, bytes to whole frames (the part of a frame dropped), milliseconds and times to
// the nearest frame. Nothing for a negative length or text that is not a time.
std::optional<std::int64_t> typedUnitFrames(std::string_view text, const WavHeader& header);
// frames of header's format as a length box shows them in displayUnit.
std::string framesUnitText(std::int64_t frames, const WavHeader& header);
// The unit's word after a length box: "samples", "bytes", "ms" or "h:mm:ss.mmm".
std::string_view unitWord();

// Writes the selection's start, length and end into the three boxes, in displayUnit.
void showPositions();

// Each returns whether the value had to be moved (also when it already sat on the limit).
bool clampSelStart(AudioDocument& document);
bool clampSelEnd(AudioDocument& document);
void updateSelLength(AudioDocument& document);
// Nothing selected, the cursor at the frame of that byte position, kept within the data.
void placeCursor(AudioDocument& document, std::int32_t position);
// Orders, clamps and re-measures the selection; rewrites the boxes when something moved or
// when forced.
void normalizeSelection(AudioDocument& document, bool force);

// The columns of the waveform area (the client width less its margins), drawn at x = 4 to
// waveformColumns() + 3.
int waveformColumns();
// The frames the waveform area shows, in part at least, at the document's magnification.
std::int64_t framesInView(const AudioDocument& document);

void updateScrollbar();
// Fills the magnification combo box with the Magnify list of the current document (when its
// length changed) and selects the document's entry: its level, "Fit", or none for a
// magnification not in the list.
void showMagnification();

// The units combo box reported a choice: it becomes displayUnit.
void applyChosenUnit();

// displayUnit back to samples, as at start-up; the Magnify list to be filled again.
void resetPositions();

}  // namespace tessarune
