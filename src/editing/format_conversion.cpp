#include "editing/format_conversion.h"

#include <algorithm>
#include <limits>

#include "document/document_table.h"
#include "document/messages.h"
#include "editing/edit_messages.h"
#include "editing/marker_moves.h"
#include "editing/structural_edits.h"
#include "editing/undo_journal.h"
#include "formats/format_list.h"
#include "formats/resampling.h"
#include "formats/sample_conversion.h"
#include "platform/message_boxes.h"

namespace tessarune {

namespace {

AudioDocument& documentAt(int doc) {
    return documentTable.documents[static_cast<std::size_t>(doc)];
}
WavHeader& headerAt(int doc) {
    return documentTable.headers[static_cast<std::size_t>(doc)];
}

bool isLayout(FormatCode code) {
    return code >= mono8 && code <= stereo16;
}

bool isLayoutOf(int doc, FormatCode code) {
    const WavHeader& header = headerAt(doc);
    return code == formatCodeOf(header.channels, header.bitsPerSample);
}

// A rate the header can carry with the layout's byteRate, as a loaded file's must.
bool isHeldRate(std::uint32_t rate, FormatCode layout) {
    return rate != 0 && std::uint64_t{rate} * static_cast<std::uint64_t>(frameBytes(layout)) <=
                            std::numeric_limits<std::int32_t>::max();
}

// The layout between the two steps: bit depth changes before the channels do.
FormatCode afterBitDepth(FormatCode fromCode, FormatCode toCode) {
    return static_cast<FormatCode>((fromCode & 1) | (toCode & 2));
}

// 8-bit stereo to 16-bit mono passes through 16-bit stereo, larger than either end.
std::int64_t layoutPeakBytes(std::int64_t frames, FormatCode fromCode, FormatCode toCode) {
    return frames * std::max(frameBytes(afterBitDepth(fromCode, toCode)), frameBytes(toCode));
}

// Only the start of such a document is in memory; converting it would lose the rest.
bool isWholeInMemory(int doc) {
    if (isPartlyLoaded(documentAt(doc))) {
        showWarning(messages::documentTooLargeToEdit, messages::memoryError);
        return false;
    }
    return true;
}

bool holds(int doc, std::int64_t bytes) {
    if (bytes > std::numeric_limits<std::int32_t>::max()) {
        showWarning(messages::resultTooLarge, messages::memoryError);
        return false;
    }
    if (reserveSamples(doc, bytes)) {
        return true;
    }
    showWarning(messages::outOfMemoryForSamples, messages::memoryError);
    return false;
}

void changeBitDepth(std::uint8_t* samples, WavHeader& header, std::int32_t frames,
                    FormatCode fromCode, FormatCode toCode) {
    if (!isWide(fromCode) && isWide(toCode)) {
        widenInPlace(samples, header, 0, frames);
        header.blockAlign = static_cast<std::uint16_t>(header.blockAlign * 2);
        header.bitsPerSample = 16;
    } else if (isWide(fromCode) && !isWide(toCode)) {
        narrowInPlace(samples, header, 0, frames);
        header.blockAlign = static_cast<std::uint16_t>(header.blockAlign / 2);
        header.bitsPerSample = 8;
    }
}

void changeChannels(std::uint8_t* samples, WavHeader& header, std::int32_t frames,
                    FormatCode fromCode, FormatCode toCode) {
    if (isStereo(fromCode) == isStereo(toCode)) {
        return;
    }
    WavHeader target = header;
    if (isStereo(toCode)) {
        target.blockAlign = static_cast<std::uint16_t>(header.blockAlign * 2);
        target.channels = 2;
    } else {
        target.blockAlign = static_cast<std::uint16_t>(header.blockAlign / 2);
        target.channels = 1;
    }
    convertChannels(samples, header, target, 0, frames);
    header = target;
}

// The view and the selection in frames, so that they stay at the same time of the sound
// through a conversion whatever its frame size and rate.
struct FramePositions {
    std::int64_t selStart;
    std::int64_t selEnd;
    std::int64_t viewStart;
    bool selected;
    std::uint32_t rate;
};

FramePositions framePositionsOf(int doc) {
    const AudioDocument& document = documentAt(doc);
    const std::int32_t ba = headerAt(doc).blockAlign;
    return {document.selStart / ba, document.selEnd / ba, document.viewStart / ba,
            document.selLength != 0, headerAt(doc).sampleRate};
}

void placePositions(int doc, const FramePositions& before) {
    AudioDocument& document = documentAt(doc);
    const std::int32_t ba = headerAt(doc).blockAlign;
    const std::int64_t frames = document.dataBytes / ba;
    const auto scaled = [&](std::int64_t frame) -> std::int64_t {
        return scaleFloor(frame, before.rate, static_cast<std::int32_t>(headerAt(doc).sampleRate));
    };
    const auto place = [&](std::int64_t frame) {
        const std::int64_t lastFrame = std::max<std::int64_t>(frames - 1, 0);
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(scaled(frame), 0, lastFrame) * ba);
    };
    document.selStart = place(before.selStart);
    // The end frame's own span scales too: the selection ends where its last frame ended.
    const std::int64_t endFrame =
        std::clamp<std::int64_t>(scaled(before.selEnd + 1), 1, std::max<std::int64_t>(frames, 1)) - 1;
    document.selEnd = before.selected
                          ? std::max(document.selStart, static_cast<std::int32_t>(endFrame * ba))
                          : document.selStart;
    document.selLength = before.selected ? document.selEnd - document.selStart + ba : 0;
    document.viewStart = place(before.viewStart);
}

// The layout step of both conversions, once the block holds layoutPeakBytes.
void changeLayout(int doc, FormatCode fromCode, FormatCode toCode) {
    AudioDocument& document = documentAt(doc);
    WavHeader& header = headerAt(doc);
    const std::int32_t frames = document.dataBytes / header.blockAlign;
    changeBitDepth(document.samples.data(), header, frames, fromCode, toCode);
    changeChannels(document.samples.data(), header, frames, afterBitDepth(fromCode, toCode),
                   toCode);
    document.blockAlign = header.blockAlign;
    header.byteRate = header.blockAlign * header.sampleRate;
    document.dataBytes = frames * header.blockAlign;
    document.formatIndex = static_cast<std::int8_t>(formatIndexOf(header));
    refreshAfterResize(doc);
}

}  // namespace

bool convertLayout(int doc, FormatCode fromCode, FormatCode toCode) {
    if (!isLayoutOf(doc, fromCode) || !isLayout(toCode) ||
        !isHeldRate(headerAt(doc).sampleRate, toCode) || !isWholeInMemory(doc)) {
        return false;
    }
    const std::int32_t frames = documentAt(doc).dataBytes / headerAt(doc).blockAlign;
    if (!holds(doc, layoutPeakBytes(frames, fromCode, toCode))) {
        return false;
    }
    const FramePositions before = framePositionsOf(doc);
    changeLayout(doc, fromCode, toCode);
    placePositions(doc, before);
    return true;
}

bool convertFormat(int doc, std::uint32_t oldRate, FormatCode fromCode, std::uint32_t newRate,
                   FormatCode toCode) {
    WavHeader& header = headerAt(doc);
    if (oldRate != header.sampleRate || !isLayoutOf(doc, fromCode) || !isLayout(toCode) ||
        !isHeldRate(newRate, toCode) || !isWholeInMemory(doc)) {
        return false;
    }
    AudioDocument& document = documentAt(doc);
    const std::int32_t frames = document.dataBytes / header.blockAlign;
    const std::int64_t newFrames = scaleFloor(frames, oldRate, newRate);
    const std::int64_t resampledBytes = newFrames * header.blockAlign;
    // Growing between the steps could fail with the rate already changed.
    if (!holds(doc, std::max(resampledBytes, layoutPeakBytes(newFrames, fromCode, toCode)))) {
        return false;
    }
    const FramePositions before = framePositionsOf(doc);
    if (resample(document.samples.data(), header, newRate, 0, frames)) {
        showWarning(messages::outOfMemoryForSamples, messages::memoryError);
        return false;
    }
    header.byteRate = header.blockAlign * newRate;
    document.dataBytes = static_cast<std::int32_t>(resampledBytes);
    header.sampleRate = newRate;
    rescaleMarkers(document.markers, oldRate, newRate, static_cast<std::int32_t>(newFrames));
    changeLayout(doc, fromCode, toCode);
    placePositions(doc, before);
    return true;
}

bool convertToListedFormat(int formatIndex) {
    if (formatIndex < 0 || formatIndex >= static_cast<int>(formatList.size()) ||
        documentTable.documentCount == 0) {
        return false;
    }
    const int doc = documentTable.currentIndex;
    const WavHeader current = *documentTable.currentHeader;
    WavHeader chosen = headerTemplate;
    formatFromIndex(chosen, formatIndex);
    if (!convertFormat(doc, current.sampleRate,
                       formatCodeOf(current.channels, current.bitsPerSample), chosen.sampleRate,
                       formatCodeOf(chosen.channels, chosen.bitsPerSample))) {
        return false;
    }
    forgetDocument(doc);
    markChanged(documentAt(doc));
    return true;
}

}  // namespace tessarune
