// What the Frequency Distribution and Peak Distribution windows share: which part of which
// document a plot shows, so that it follows the selection and the samples while open, and
// the export of a plot's figures as a CSV file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "program/waveform_properties.h"

namespace tessarune {

// The plot windows' numbers.
inline constexpr int frequencyDistributionWindow = 1;
inline constexpr int peakDistributionWindow = 2;

// The part of the current document a plot shows, as the selection and revision were.
struct PlottedPart {
    const AudioDocument* document = nullptr;
    std::int32_t selStart = 0;
    std::int32_t selLength = 0;
    std::uint64_t revision = 0;

    bool operator==(const PlottedPart&) const = default;
};

// The current document's part now; no document when none is open.
PlottedPart currentPlottedPart();

// "Frequency Distribution - name.wav (selection)".
std::string plotTitle(std::string_view name, const AudioDocument& document,
                      const MeasuredPart& part);

// Asks for a CSV file, proposing the document's name with the suffix ("-spectrum.csv"), and
// writes the text there; a failed write says so and leaves any old file as it was.
void exportCsv(const std::string& csv, std::string_view suffix);

// Recomputes the open distribution windows whose part changed: after every command, and
// when the user has finished a selection with the mouse.
void followDistributionWindows();

void resetDistributionWindows();

}  // namespace tessarune
