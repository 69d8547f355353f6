#include "editing/clipboard.h"

#include <cstring>

#include "core/document_table.h"
#include "editing/edit_messages.h"
#include "formats/little_endian.h"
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
    for (std::int32_t position = channel * sampleBytes; position < bytes; position += stride) {
        if (isWide(layout)) {
            storeU16(frames + position, 0);
        } else {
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
    if (document.selLength > clipboardCapacity) {
        showWarning(messages::selectionTooLongForClipboard, messages::clipboardCaption);
        return false;
    }
    if (document.selStart + document.selLength > document.windowLength) {
        showWarning(messages::documentTooLargeToEdit, messages::memoryError);
        return false;
    }
    clipboard.clipHeader = documentTable.headers[static_cast<std::size_t>(doc)];
    clipboard.clipLength = document.selLength;
    std::memcpy(clipboard.clipData.get(), document.samples.data() + document.selStart,
                static_cast<std::size_t>(document.selLength));
    return true;
}

void copySpecial(int doc) {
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
    silenceChannel(clipboard.clipData.get(), clipboard.clipLength, layout, silenced);
}

void invertSamples(std::uint8_t* buffer, const WavHeader& header, std::int32_t frames) {
    const FormatCode layout = formatCodeOf(header.channels, header.bitsPerSample);
    const std::int64_t samples =
        std::int64_t{frames} * (isStereo(layout) ? 2 : 1);
    if (isWide(layout)) {
        for (std::int64_t i = 0; i < samples; ++i) {
            const int v = loadI16(buffer + 2 * i);
            storeU16(buffer + 2 * i, static_cast<std::uint16_t>(v == -32768 ? 32767 : -v));
        }
    } else {
        for (std::int64_t i = 0; i < samples; ++i) {
            const int u = buffer[i];
            buffer[i] = static_cast<std::uint8_t>(u == 0 ? 255 : 256 - u);
        }
    }
}

void resetClipboard() {
    if (!clipboard.clipData) {
        clipboard.clipData = std::make_unique<std::uint8_t[]>(clipboardCapacity);
    }
    clipboard.clipHeader = WavHeader{};
    clipboard.clipLength = 0;
    copyChannels = 0;
}

}  // namespace tessarune
