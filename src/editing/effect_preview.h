// What an effect would make of the start of a selection, made on a copy: the document, its
// selection, its undo journal and its modified state stay as they are.
#pragma once

#include <cstdint>
#include <vector>

#include "document/edit_record.h"
#include "editing/edit_operation.h"
#include "formats/wav_header.h"

namespace tessarune {

// A preview lasts up to this long.
inline constexpr std::int32_t previewSeconds = 5;

struct PreviewSound {
    WavHeader header;  // the document's
    std::vector<std::uint8_t> frames;
};

// The first up to previewSeconds of document doc's selection, or of the whole document when
// nothing is selected, as the opcode's effect with these parameters would change them; a
// change of frequency gives the first seconds of its result. done with the sound filled;
// otherwise why not, as an edit would say it, and nothing was made.
EditOutcome previewEffect(int doc, std::int8_t opcode, const ParameterBlock& first,
                          const ParameterBlock& second, PreviewSound& sound);

}  // namespace tessarune
