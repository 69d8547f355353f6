// Waveform Properties: what the selection (or the whole document when nothing is selected)
// holds and measures, as the lines its dialog shows.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/document_table.h"
#include "formats/sound_statistics.h"
#include "formats/wav_header.h"

namespace tessarune {

// The part of a document measured: its first byte and its length in bytes, whole frames.
struct MeasuredPart {
    std::int32_t startByte = 0;
    std::int32_t bytes = 0;
    bool selection = false;
};

// The selection, or the whole document (as far as memory holds it) when nothing is selected.
MeasuredPart measuredPartOf(const AudioDocument& document);

// Hands the part's bytes to add in pieces of whole frames, in order, as long work of that
// name that can be cancelled; false when the user cancelled.
bool measureInPieces(std::string_view name, const AudioDocument& document,
                     const WavHeader& header, const MeasuredPart& part,
                     const std::function<void(std::span<const std::uint8_t>)>& add);

// The dialog's lines for a part of that format and its figures; the stored attribute block
// is shown when there is one. A level that does not exist (of silence) reads "—".
std::vector<std::string> propertiesLines(const WavHeader& header, const MeasuredPart& part,
                                         const SoundFigures& figures,
                                         const AttributeBlock* storedAttributes);

// Measures the current document's part in pieces, as long work that can be cancelled, and
// keeps its lines for the dialog; false when there is no document or the user cancelled.
bool measureCurrentProperties();

// The lines of the last measurement.
const std::vector<std::string>& measuredProperties();

void resetWaveformProperties();

}  // namespace tessarune
