/*
 * Fills, grows and empties the one shared sample clipboard. copySelection passes copySelectionBy a
 * fill that copies from memory; copySelectionBy fills a separate block and only then replaces
 * data, header and length together, so that they match. copySpecial runs after such a copy and
 * silences a channel in the clipboard, not in the document.
 */
#include "editing/clipboard.h"

#include <cstring>

#include "document/document_table.h"
#include "editing/edit_messages.h"
#include "formats/little_endian.h"
#include "formats/resampling.h"
#include "formats/sample_cursor.h"
#include "platform/message_boxes.h"

namespace tessarune {

ClipboardBuffer clipboard;
std::int8_t copyChannels = 0;

namespace {

// Overwrites one channel of every stereo frame with silence.
void silenceChannel(std::uint8_t* frames, std::int32_t bytes, FormatCode layout, int channel) {
    const int sampleBytes = isWide(layout) ? 2 : 1;
    const int stride = frameBytes(layout);
    // In 16-bit stereo, channel 1 starts at byte 2 and moves on by a frame of 4 bytes: 2, 6, 10.
    for (std::int32_t position = channel * sampleBytes; position < bytes; position += stride) {
        if (isWide(layout)) {
            storeU16(frames + position, 0);
        } else {
            // 8-bit WAV samples are unsigned with their midpoint at 0x80; a 0 would be the lowest
            // level, not silence.
            frames[position] = 0x80;
        }
    }
}

}  // namespace

bool copySelection(int doc) {
    const AudioDocument& document = documentTable.documents[static_cast<std::size_t>(doc)];
    if (document.selLength == 0) {
        return true;
    }
    // Added in 64 bits because the sum of two int32 values can overflow.
    if (std::int64_t{document.selStart} + document.selLength > document.windowLength) {
        showWarning(messages::documentTooLargeToEdit, messages::memoryError);
        return false;
    }
    return copySelectionBy(doc, [&document](std::uint8_t* into) {
        std::memcpy(into, document.samples.data() + document.selStart,
                    static_cast<std::size_t>(document.selLength));
        return true;
    });
}

bool copySelectionBy(int doc, const std::function<bool(std::uint8_t* into)>& fill) {
    const AudioDocument& document = documentTable.documents[static_cast<std::size_t>(doc)];
    if (document.selLength == 0) {
        return true;
    }
    // A fresh block, so that the old contents stay when it cannot be had.
    SampleBlock copied;
    if (!copied.allocate(document.selLength)) {
        showWarning(messages::outOfMemoryForSamples, messages::clipboardCaption);
        return false;
    }
    if (!fill(copied.data())) {
        return false;
    }
    clipboard.clipData = std::move(copied);
    clipboard.clipHeader = documentTable.headers[static_cast<std::size_t>(doc)];
    clipboard.clipLength = document.selLength;
    return true;
}

bool reserveClipboard(std::int64_t bytes) {
    // The limit is tested first, so that no larger value reaches the narrowing cast.
    return bytes <= clipboardLimit && clipboard.clipData.grow(static_cast<std::int32_t>(bytes));
}

std::int64_t clipboardFramesAt(std::uint32_t sampleRate) {
    const WavHeader& clip = clipboard.clipHeader;
    // 1000 frames at 44100 Hz become 500 at 22050 Hz. The header's blockAlign must not be 0 here.
    return scaleFloor(clipboard.clipLength / clip.blockAlign, clip.sampleRate, sampleRate);
}

void copySpecial(int doc) {
    // An empty selection is ruled out first: copySelection returns true for it with the old
    // contents kept, and those would then lose a channel.
    if (documentTable.documents[static_cast<std::size_t>(doc)].selLength == 0 ||
        !copySelection(doc)) {
        return;
    }
    const FormatCode layout =
        formatCodeOf(clipboard.clipHeader.channels, clipboard.clipHeader.bitsPerSample);
    if (!isStereo(layout) || copyChannels == 0) {
        return;
    }
    // Left only silences the right channel, and the other way round.
    const int silenced = copyChannels == 1 ? 1 : 0;
    silenceChannel(clipboard.clipData.data(), clipboard.clipLength, layout, silenced);
}

void resetClipboard() {
    clipboard.clipData.release();
    clipboard.clipHeader = WavHeader{};
    clipboard.clipLength = 0;
    copyChannels = 0;
}

}  // namespace tessarune
