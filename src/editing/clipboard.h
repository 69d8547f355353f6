// The program's own clipboard for samples: one run of frames with the header that describes
// their layout. Pastes convert it in place to the target document's format, and it keeps the
// converted form.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>

#include "document/sample_block.h"
#include "formats/wav_header.h"

namespace tessarune {

// The clipboard holds any selection memory allows, as a document can.
inline constexpr std::int32_t clipboardLimit = std::numeric_limits<std::int32_t>::max();

struct ClipboardBuffer {
    WavHeader clipHeader{};      // channels, sampleRate, byteRate, blockAlign, bits are used
    std::int32_t clipLength = 0;  // sample bytes held, a multiple of blockAlign; 0: empty
    SampleBlock clipData;         // at least clipLength bytes
};

extern ClipboardBuffer clipboard;

// Which channels Copy Special copies: 0 both, 1 left only, 2 right only.
extern std::int8_t copyChannels;

// Fills the clipboard from the document's selection. An empty selection leaves it as it was;
// so does one the memory cannot hold, which is refused with a message: false then.
bool copySelection(int doc);
// The same for a selection whose bytes `fill` puts into the fresh block, such as one read
// from a file; a fill that fails (and says why) leaves the clipboard as it was too.
bool copySelectionBy(int doc, const std::function<bool(std::uint8_t* into)>& fill);

// Room for bytes in the clipboard, its contents kept, before a conversion in place; false,
// with nothing changed, when the memory cannot be had or bytes pass the limit.
[[nodiscard]] bool reserveClipboard(std::int64_t bytes);
// The frames the clipboard holds once brought to sampleRate, as a paste resamples it.
std::int64_t clipboardFramesAt(std::uint32_t sampleRate);

// Copy, then the channel not chosen by copyChannels becomes silence.
void copySpecial(int doc);

// An empty clipboard, and copyChannels 0.
void resetClipboard();

}  // namespace tessarune
