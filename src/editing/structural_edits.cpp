/*
 * Changes the length of a document's samples in place, in whole frames. Removal slides the tail
 * down over the range; insertion goes through openGap, which makes room and slides the tail up,
 * then the caller's fill, then closeGap, which counts the new bytes. Between those two calls
 * dataBytes does not yet include the gap. Larger edits reserve their final size first, so that the
 * removals and insertions after it need no more room. Both removal and closeGap end in
 * refreshAfterResize, which brings the counters and the selection into line.
 */
#include "editing/structural_edits.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "editing/clipboard.h"
#include "formats/little_endian.h"
#include "formats/mixing.h"
#include "formats/resampling.h"
#include "formats/sample_conversion.h"
#include "formats/sample_cursor.h"
#include "platform/progress.h"
#include "view/positions.h"

namespace tessarune {

namespace {

AudioDocument& documentAt(int doc) { return documentTable.documents[static_cast<std::size_t>(doc)]; }
WavHeader& headerAt(int doc) { return documentTable.headers[static_cast<std::size_t>(doc)]; }
std::int32_t blockAlignOf(int doc) { return headerAt(doc).blockAlign; }

}  // namespace

// The two ranges may overlap. Moving 20 MiB down takes pieces at offsets 0, 8 and 16 MiB; moving
// it up takes them at 12, 4 and 0 MiB.
void moveBytesShowingWork(std::uint8_t* to, const std::uint8_t* from, std::size_t bytes) {
    constexpr std::size_t piece = std::size_t{8} << 20;
    if (bytes <= piece) {
        std::memmove(to, from, bytes);
        return;
    }
    // Pieces in the order that never overwrites bytes still to be moved.
    const bool forward = to < from;
    for (std::size_t done = 0; done < bytes; done += piece) {
        const std::size_t n = std::min(piece, bytes - done);
        const std::size_t offset = forward ? done : bytes - done - n;
        std::memmove(to + offset, from + offset, n);
        workShows(static_cast<double>(done + n) / static_cast<double>(bytes));
    }
}

namespace {

// A count of 0 returns at once, so rearrangeFrames and resizeRange can pass empty ranges without
// testing for them.
void removeFrames(int doc, std::int32_t start, std::int32_t count) {
    if (count == 0) {
        return;
    }
    AudioDocument& document = documentAt(doc);
    const std::int32_t ba = blockAlignOf(doc);
    const std::int32_t position = start * ba;
    const std::int32_t length = count * ba;
    // The bytes behind the range; 0 when it reaches the end, and then only the counters change.
    const std::int32_t tail = document.dataBytes - position - length;
    if (tail != 0) {
        moveBytesShowingWork(document.samples.data() + position,
                             document.samples.data() + position + length,
                             static_cast<std::size_t>(tail));
    }
    document.dataBytes -= length;
    document.frameCount -= length / ba;
    refreshAfterResize(doc);
}

// Opens a gap of n frames at start and returns it; null, with nothing changed, when the
// block cannot grow. The caller fills the gap and then calls closeGap.
std::uint8_t* openGap(int doc, std::int32_t start, std::int32_t n) {
    AudioDocument& document = documentAt(doc);
    const std::int32_t ba = blockAlignOf(doc);
    const std::int32_t length = n * ba;
    const std::int32_t position = start * ba;
    if (!growSamples(document, length)) {
        return nullptr;
    }
    const std::int32_t tail = document.dataBytes - position;
    if (tail != 0) {
        moveBytesShowingWork(document.samples.data() + position + length,
                             document.samples.data() + position, static_cast<std::size_t>(tail));
    }
    return document.samples.data() + position;
}

// n must be the count that openGap was given, for only here do the counters take in the gap.
void closeGap(int doc, std::int32_t n) {
    AudioDocument& document = documentAt(doc);
    const std::int32_t ba = blockAlignOf(doc);
    document.dataBytes += n * ba;
    document.frameCount += n;
    refreshAfterResize(doc);
}

}  // namespace

void fillSilence(std::uint8_t* gap, std::int32_t bytes, const WavHeader& header) {
    std::memset(gap, header.bitsPerSample == 16 ? 0x00 : 0x80, static_cast<std::size_t>(bytes));
}

// dataBytes has 32 bits, so a total above 2147483647 is refused before anything grows. The sum is
// taken in 64 bits so that it cannot wrap.
bool growSamples(AudioDocument& document, std::int32_t extra) {
    const std::int64_t need = std::int64_t{document.dataBytes} + extra;
    if (need > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    // Compared with the capacity and not with dataBytes, so room left by earlier removals is used
    // again.
    if (need > document.samples.capacity()) {
        return document.samples.grow(static_cast<std::int32_t>(need));
    }
    return true;
}

// totalBytes is the final size, not an addition. At or below the present size there is nothing to
// do, as the block is not made smaller.
bool reserveSamples(int doc, std::int64_t totalBytes) {
    AudioDocument& document = documentAt(doc);
    const std::int64_t extra = totalBytes - document.dataBytes;
    if (extra <= 0) {
        return true;
    }
    return extra <= std::numeric_limits<std::int32_t>::max() &&
           growSamples(document, static_cast<std::int32_t>(extra));
}

void removeRange(const EditOperation& operation) {
    removeFrames(operation.doc, operation.start, operation.count);
}

void removeSecondRange(const EditOperation& operation) {
    removeFrames(operation.doc2, operation.start2, operation.count2);
}

// source must lie outside the document's own samples, since opening the gap shifts them.
bool insertBytes(const EditOperation& operation, const std::uint8_t* source, std::int32_t n) {
    if (n == 0) {
        return true;
    }
    std::uint8_t* gap = openGap(operation.doc, operation.start, n);
    if (gap == nullptr) {
        return false;
    }
    moveBytesShowingWork(gap, source, static_cast<std::size_t>(n) * blockAlignOf(operation.doc));
    closeGap(operation.doc, n);
    return true;
}

// Expressed as a layout that drops nothing: the document's frames resume at the very frame where
// the silence goes in. operation.count plays no part.
bool insertSilence(const EditOperation& operation, std::int32_t n) {
    const std::int64_t frames = documentAt(operation.doc).frameCount;
    return rearrangeFrames(operation.doc, {0, operation.start, n, operation.start,
                                           frames - operation.start},
                           NewFrames::silence);
}

// Pasting 50 frames over 20 at frame 100 of 1000 gives {0, 100, 50, 120, 880}, which is 1030
// frames in all. A crop is a single kept piece with nothing inserted and nothing after it.
FrameLayout layoutOf(const FrameMove& move, std::int64_t documentFrames) {
    if (move.opcode == opCrop) {
        return {move.start2, move.count2, 0, 0, 0};
    }
    const std::int64_t inserted = move.opcode == opDelete ? 0 : move.count2;
    const std::int64_t resumeAt = move.start + move.count;
    return {0, move.start, inserted, resumeAt, documentFrames - resumeAt};
}

bool rearrangeFrames(int doc, const FrameLayout& layout, NewFrames newFrames,
                     const std::uint8_t* clipData) {
    const AudioDocument& document = documentAt(doc);
    const std::int64_t frames = document.frameCount;
    const std::int64_t keptEnd = layout.keptFirst + layout.keptBefore;
    // Without a piece after the new frames resumeAt means nothing (a crop leaves it 0), so
    // everything beyond the first piece goes at once.
    const std::int64_t afterEnd =
        layout.keptAfter > 0 ? layout.resumeAt + layout.keptAfter : keptEnd;
    // Room for the final size is made while the document is still whole. The removals only lower
    // dataBytes, so openGap later finds its room already there.
    if (!reserveSamples(doc, layout.frames() * blockAlignOf(doc))) {
        return false;
    }
    // From the end to the start, so that each removal leaves the frames before it in place.
    removeFrames(doc, static_cast<std::int32_t>(afterEnd),
                 static_cast<std::int32_t>(frames - afterEnd));
    if (layout.keptAfter > 0) {
        removeFrames(doc, static_cast<std::int32_t>(keptEnd),
                     static_cast<std::int32_t>(layout.resumeAt - keptEnd));
    }
    // The last of the removals, since it shifts all that is left and would make keptEnd and
    // resumeAt wrong. From here on the first kept piece starts at 0.
    removeFrames(doc, 0, static_cast<std::int32_t>(layout.keptFirst));
    if (layout.inserted == 0) {
        return true;
    }
    const auto at = static_cast<std::int32_t>(layout.keptBefore);
    const auto n = static_cast<std::int32_t>(layout.inserted);
    std::uint8_t* gap = openGap(doc, at, n);
    if (gap == nullptr) {
        return false;
    }
    if (newFrames == NewFrames::silence) {
        fillSilence(gap, n * blockAlignOf(doc), headerAt(doc));
    } else if (newFrames == NewFrames::sameLayout) {
        std::memcpy(gap, clipData, static_cast<std::size_t>(n) * blockAlignOf(doc));
    } else {
        const WavHeader& clip = clipboard.clipHeader;
        // Only the channels are converted: the clipboard's bits are given for both sides, so they
        // must already be the document's.
        const ConversionCode code = conversionCodeOf(clip.channels, clip.bitsPerSample,
                                                     headerAt(doc).channels, clip.bitsPerSample);
        convertFrames(gap, clipData, n, code, mixOptions);
    }
    closeGap(doc, n);
    return true;
}

// Writes over existing frames, so the length stays and no refresh is needed. The n frames from
// start on must lie within the document.
void mixClipboard(const EditOperation& operation, const std::uint8_t* clipData, std::int32_t n) {
    if (n == 0) {
        return;
    }
    AudioDocument& document = documentAt(operation.doc);
    const WavHeader& clip = clipboard.clipHeader;
    mixInto(document.samples.data() + operation.start * blockAlignOf(operation.doc), clipData, n,
            formatCodeOf(clip.channels, clip.bitsPerSample), mixOptions);
}

std::int32_t changeFrequencyTargetRate(const ParameterBlock& params) {
    // The record's first byte is its mode; the rate follows, unaligned. Rates no int can hold
    // (and NaN) read as 0, which builds nothing.
    const float rate = loadF32(params.data() + 1);
    // Written as a negation because comparisons with NaN are false, which brings NaN here too. A
    // rate of 0.5 passes, and the cast below then cuts it to 0.
    if (!(rate > 0.0f && rate < 2147483648.0f)) {
        return 0;
    }
    return static_cast<std::int32_t>(rate);
}

bool resizeRange(const EditOperation& operation, const std::uint8_t* saved,
                 std::int32_t newCount) {
    const int doc = operation.doc;
    AudioDocument& document = documentAt(doc);
    const std::int32_t ba = blockAlignOf(doc);
    // A copy of the header that differs only in its rate: the range is taken as recorded at the
    // carried rate and resampled to the document's own.
    WavHeader virtualHeader = headerAt(doc);
    virtualHeader.sampleRate =
        static_cast<std::uint32_t>(changeFrequencyTargetRate(operation.params));
    const std::uint32_t documentRate = headerAt(doc).sampleRate;
    const std::int32_t position = operation.start * ba;

    if (newCount > operation.count) {
        if (!reserveSamples(doc, std::int64_t{document.dataBytes} +
                                     std::int64_t{newCount - operation.count} * ba)) {
            return false;
        }
        // The final size is reserved, so openGap cannot run short here. The saved frames go to the
        // front of the gap, where resample finds its operation.count input frames.
        removeRange(operation);
        std::uint8_t* gap = openGap(doc, operation.start, newCount);
        std::memcpy(gap, saved, static_cast<std::size_t>(operation.count) * ba);
        closeGap(doc, newCount);
        if (resample(document.samples.data() + position, virtualHeader, documentRate, 0,
                     operation.count)) {
            // The resampler had no memory: the range goes back as it was.
            removeFrames(doc, operation.start, newCount);
            (void)insertBytes(operation, saved, operation.count);
            return false;
        }
        return true;
    }
    // resample returns true when it fails. A result no longer than the range needs no growth, and
    // only the surplus is removed afterwards: from 1000 frames to 400, the last 600.
    if (resample(document.samples.data() + position, virtualHeader, documentRate, 0,
                 operation.count)) {
        // A cancelled resampling leaves the range part written.
        std::memcpy(document.samples.data() + position, saved,
                    static_cast<std::size_t>(operation.count) * ba);
        return false;
    }
    removeFrames(doc, operation.start + newCount, operation.count - newCount);
    return true;
}

void refreshAfterResize(int doc) {
    AudioDocument& document = documentAt(doc);
    // Both clamps have to run, so their results are kept in two variables; joined in one || the
    // second could be skipped.
    const bool startMoved = clampSelStart(document);
    const bool endMoved = clampSelEnd(document);
    updateSelLength(document);
    // Only whole documents are edited, so the window is always the whole data.
    document.windowLength = document.dataBytes;
    // Derived from dataBytes, so a caller such as exchangeDocument sets the bytes and the header
    // and leaves the frame count to this line.
    document.frameCount = document.dataBytes / blockAlignOf(doc);
    baselineForBits(document.attributes, headerAt(doc).bitsPerSample);
    if (startMoved || endMoved) {
        showPositions();
    }
}

}  // namespace tessarune
