// The program's own clipboard for samples: one run of frames with the header that describes
// their layout. Pastes convert it in place to the target document's format, and it keeps the
// converted form.
#pragma once

#include <cstdint>
#include <memory>

#include "formats/wav_header.h"

namespace tessarune {

inline constexpr std::int32_t clipboardCapacity = 1'048'576;

struct ClipboardBuffer {
    WavHeader clipHeader{};      // channels, sampleRate, byteRate, blockAlign, bits are used
    std::int32_t clipLength = 0;  // sample bytes held, a multiple of blockAlign; 0: empty
    std::unique_ptr<std::uint8_t[]> clipData;  // clipboardCapacity bytes
};

extern ClipboardBuffer clipboard;

// Which channels Copy Special copies: 0 both, 1 left only, 2 right only.
extern std::int8_t copyChannels;

// Fills the clipboard from the document's selection. An empty selection leaves it as it was;
// so does one longer than the clipboard, which is refused with a message: false then.
bool copySelection(int doc);
// Copy, then the channel not chosen by copyChannels becomes silence.
void copySpecial(int doc);

// An empty clipboard with its buffer, and copyChannels 0.
void resetClipboard();

}  // namespace tessarune
