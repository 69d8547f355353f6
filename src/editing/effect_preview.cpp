/*
 * Builds a short sound from a document's samples without writing to the document. previewEffect
 * refuses what cannot be previewed, turns the selection into a frame range and takes one of two
 * paths. A change of frequency streams that range through a resampler until enough output exists,
 * while other effects run on a copy of its first frames. Both paths fill the caller's PreviewSound
 * and read the header previewEffect has put there, so it must be set first.
 */
#include "editing/effect_preview.h"

#include <algorithm>
#include <new>
#include <span>

#include "document/document_table.h"
#include "editing/structural_edits.h"
#include "effects/effect_table.h"
#include "formats/resampling.h"

namespace tessarune {

namespace {

// The frames an effect works on, as runEffect takes them: the selection, or the whole
// document when nothing is selected.
struct FrameSpan {
    std::int32_t start;
    std::int32_t count;
};

// Byte positions become frames by whole division, so blockAlign must not be zero: at 4 bytes a
// frame, selStart 4000 and selLength 800 give start 1000 and count 200.
FrameSpan rangeOf(const AudioDocument& document, std::int32_t blockAlign) {
    if (document.selLength == 0) {
        return {0, document.dataBytes / blockAlign};
    }
    return {document.selStart / blockAlign, document.selLength / blockAlign};
}

// A view into the document's own block, not a copy, so it holds only while that block stays put.
// The caller keeps frames within range.count; nothing here checks it.
std::span<const std::uint8_t> bytesOf(const AudioDocument& document, FrameSpan range,
                                      std::int32_t blockAlign, std::int64_t frames) {
    return {document.samples.data() + std::int64_t{range.start} * blockAlign,
            static_cast<std::size_t>(frames * blockAlign)};
}

// The change of frequency's own resampling, fed the range in slices only until the preview's
// length of its result is made: the frames come out as the whole change makes them.
void previewFrequencyChange(const AudioDocument& document, FrameSpan range,
                            const ParameterBlock& params, PreviewSound& sound) {
    const WavHeader& header = sound.header;
    WavHeader virtualHeader = header;
    // The range is treated as if recorded at the target rate, then resampled to the document's
    // rate: a target of 22050 in a 44100 document gives about twice the frames.
    virtualHeader.sampleRate = static_cast<std::uint32_t>(changeFrequencyTargetRate(params));
    // Counted in bytes, as sound.frames is: 5 seconds at 44100 with 4-byte frames is 882000.
    const std::int64_t wanted = std::int64_t{previewSeconds} * header.sampleRate * header.blockAlign;
    constexpr std::int64_t sliceFrames = std::int64_t{1} << 14;
    ResamplingStream stream;
    stream.begin(virtualHeader, header.sampleRate, range.count);
    const std::span<const std::uint8_t> all = bytesOf(document, range, header.blockAlign, range.count);
    for (std::int64_t fed = 0;
         fed < range.count && static_cast<std::int64_t>(sound.frames.size()) < wanted;) {
        const std::int64_t count = std::min<std::int64_t>(sliceFrames, range.count - fed);
        stream.feed(all.subspan(static_cast<std::size_t>(fed * header.blockAlign),
                                static_cast<std::size_t>(count * header.blockAlign)),
                    sound.frames);
        fed += count;
    }
    // The last slice fed can overshoot. The cut falls between frames, since wanted is a multiple
    // of blockAlign.
    if (static_cast<std::int64_t>(sound.frames.size()) > wanted) {
        sound.frames.resize(static_cast<std::size_t>(wanted));
    }
}

// Any other effect on a copy of the range's first seconds.
bool previewOnCopy(int doc, std::int8_t opcode, FrameSpan range, const ParameterBlock& first,
                   const ParameterBlock& second, PreviewSound& sound) {
    const AudioDocument& document = documentTable.documents[static_cast<std::size_t>(doc)];
    const WavHeader& header = sound.header;
    const std::int64_t frames =
        std::min<std::int64_t>(range.count, std::int64_t{previewSeconds} * header.sampleRate);
    const std::span<const std::uint8_t> start = bytesOf(document, range, header.blockAlign, frames);
    sound.frames.assign(start.begin(), start.end());
    EditOperation operation;
    operation.opcode = opcode;
    operation.doc = doc;
    operation.start = range.start;
    // The count is the whole range's, not the copy's: for a 60-second selection the operation
    // still describes all 60, and only the buffer's length shows that 5 are present.
    operation.count = range.count;
    operation.doc2 = doc;
    operation.start2 = range.start;
    operation.count2 = range.count;
    operation.params = first;
    operation.params2 = second;
    return applyEffectToStart(operation, sound.frames);
}

}  // namespace

EditOutcome previewEffect(int doc, std::int8_t opcode, const ParameterBlock& first,
                          const ParameterBlock& second, PreviewSound& sound) {
    const AudioDocument& document = documentTable.documents[static_cast<std::size_t>(doc)];
    sound.header = documentTable.headers[static_cast<std::size_t>(doc)];
    // Cleared before the checks, so a refusal cannot leave an earlier preview's frames behind.
    sound.frames.clear();
    const bool changesFrequency = opcode == opChangeFrequency;
    // A target rate below 1 is turned away before it is cast to unsigned and used as a sample
    // rate.
    if (document.dataBytes == 0 || (!changesFrequency && !isEffect(opcode)) ||
        (changesFrequency && changeFrequencyTargetRate(first) < 1)) {
        return EditOutcome::nothingToDo;
    }
    if (isPartlyLoaded(document)) {
        return EditOutcome::partlyLoaded;
    }
    const FrameSpan range = rangeOf(document, sound.header.blockAlign);
    try {
        if (changesFrequency) {
            previewFrequencyChange(document, range, first, sound);
        } else if (!previewOnCopy(doc, opcode, range, first, second, sound)) {
            sound.frames.clear();
            return EditOutcome::nothingToDo;
        }
    } catch (const std::bad_alloc&) {
        sound.frames = {};
        return EditOutcome::outOfMemory;
    }
    // A selection shorter than one frame divides down to a count of 0 and ends here with no
    // frames.
    return sound.frames.empty() ? EditOutcome::nothingToDo : EditOutcome::done;
}

}  // namespace tessarune
