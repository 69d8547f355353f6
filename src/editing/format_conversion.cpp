#include "editing/format_conversion.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "document/document_table.h"
#include "document/messages.h"
#include "editing/edit_messages.h"
#include "editing/structural_edits.h"
#include "editing/undo_journal.h"
#include "formats/format_list.h"
#include "formats/resampling.h"
#include "formats/sample_conversion.h"
#include "platform/message_boxes.h"
#include "platform/progress.h"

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

constexpr std::string_view conversionTitle = "Convert Format";

// The conversions rewrite the samples in place: Cancel puts back this copy of them, and of
// every field a conversion changes.
class Original {
public:
    // False when there is no memory for the copy; the conversion then cannot be cancelled.
    bool take(int doc) {
        const AudioDocument& document = documentAt(doc);
        if (document.dataBytes > 0 && !samples_.allocate(document.dataBytes)) {
            return false;
        }
        if (document.dataBytes > 0) {
            std::memcpy(samples_.data(), document.samples.data(),
                        static_cast<std::size_t>(document.dataBytes));
        }
        header_ = headerAt(doc);
        frameCount_ = document.frameCount;
        dataBytes_ = document.dataBytes;
        selStart_ = document.selStart;
        selEnd_ = document.selEnd;
        selLength_ = document.selLength;
        blockAlign_ = document.blockAlign;
        viewStart_ = document.viewStart;
        windowLength_ = document.windowLength;
        formatIndex_ = document.formatIndex;
        attributes_ = document.attributes;
        return true;
    }

    void putBack(int doc) const {
        AudioDocument& document = documentAt(doc);
        if (dataBytes_ > 0) {
            std::memcpy(document.samples.data(), samples_.data(),
                        static_cast<std::size_t>(dataBytes_));
        }
        headerAt(doc) = header_;
        document.frameCount = frameCount_;
        document.dataBytes = dataBytes_;
        document.selStart = selStart_;
        document.selEnd = selEnd_;
        document.selLength = selLength_;
        document.blockAlign = blockAlign_;
        document.viewStart = viewStart_;
        document.windowLength = windowLength_;
        document.formatIndex = formatIndex_;
        document.attributes = attributes_;
    }

private:
    SampleBlock samples_;
    WavHeader header_{};
    std::int32_t frameCount_ = 0;
    std::int32_t dataBytes_ = 0;
    std::int32_t selStart_ = 0;
    std::int32_t selEnd_ = 0;
    std::int32_t selLength_ = 0;
    std::uint16_t blockAlign_ = 0;
    std::int32_t viewStart_ = 0;
    std::int32_t windowLength_ = 0;
    std::int8_t formatIndex_ = 0;
    AttributeBlock attributes_{};
};

Cancelling cancellingWith(bool originalTaken) {
    return originalTaken ? Cancelling::offered : Cancelling::impossible;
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

std::int32_t roundedDown(std::int32_t position, std::int32_t blockAlign) {
    return position - position % blockAlign;
}

// The positions keep their byte offsets, but a larger frame need not divide them any more, and
// a position inside a frame would read it from the wrong byte.
void alignPositions(AudioDocument& document) {
    const std::int32_t ba = document.blockAlign;
    document.selStart = roundedDown(document.selStart, ba);
    document.selEnd = roundedDown(document.selEnd, ba);
    document.viewStart = roundedDown(document.viewStart, ba);
}

// The layout step of both conversions, once the block holds layoutPeakBytes. Each of its
// two steps that changes anything has its share of the work.
void changeLayout(int doc, FormatCode fromCode, FormatCode toCode) {
    AudioDocument& document = documentAt(doc);
    WavHeader& header = headerAt(doc);
    const std::int32_t frames = document.dataBytes / header.blockAlign;
    const bool bitsChange = isWide(fromCode) != isWide(toCode);
    const bool channelsChange = isStereo(fromCode) != isStereo(toCode);
    const double bitsShare = !bitsChange ? 0.0 : channelsChange ? 0.5 : 1.0;
    {
        const WorkPart bits(0.0, bitsShare);
        changeBitDepth(document.samples.data(), header, frames, fromCode, toCode);
    }
    {
        const WorkPart channels(bitsShare, 1.0);
        changeChannels(document.samples.data(), header, frames, afterBitDepth(fromCode, toCode),
                       toCode);
    }
    document.blockAlign = header.blockAlign;
    header.byteRate = header.blockAlign * header.sampleRate;
    document.dataBytes = frames * header.blockAlign;
    document.formatIndex = static_cast<std::int8_t>(formatIndexOf(header));
    alignPositions(document);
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
    Original original;
    const LongWork work(conversionTitle, cancellingWith(original.take(doc)));
    changeLayout(doc, fromCode, toCode);
    if (work.cancelled()) {
        original.putBack(doc);
        return false;
    }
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
    Original original;
    const LongWork work(conversionTitle, cancellingWith(original.take(doc)));
    const double resampleShare = oldRate != newRate ? 0.5 : 0.0;
    bool resampled = false;
    {
        const WorkPart rate(0.0, resampleShare);
        resampled = !resample(document.samples.data(), header, newRate, 0, frames);
    }
    if (!resampled && !work.cancelled()) {
        showWarning(messages::outOfMemoryForSamples, messages::memoryError);
        return false;
    }
    if (resampled) {
        header.byteRate = header.blockAlign * newRate;
        document.dataBytes = static_cast<std::int32_t>(resampledBytes);
        header.sampleRate = newRate;
        const WorkPart layout(resampleShare, 1.0);
        changeLayout(doc, fromCode, toCode);
    }
    if (work.cancelled()) {
        original.putBack(doc);
        return false;
    }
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
