#include "editing/format_conversion.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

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
#include "platform/progress.h"

namespace tessarune {

std::int64_t cancellableConversionBytes = startupCancellableConversionBytes;

void resetFormatConversion() {
    cancellableConversionBytes = startupCancellableConversionBytes;
}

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

// 8-bit stereo to 16-bit mono passes through 16-bit stereo, larger than either end.
std::int64_t layoutPeakBytes(std::int64_t frames, FormatCode fromCode, FormatCode toCode) {
    return frames * std::max(frameBytes(afterBitDepth(fromCode, toCode)), frameBytes(toCode));
}

constexpr std::string_view conversionTitle = "Convert Format";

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
    document.viewStart = place(before.viewStart);
}


// The steps of a conversion, from source into target on a header of their own: the rate, then
// the bit depth, then the channels, each that changes anything with its share of the work.
// Target and source are one block when the conversion runs in place; another target holds
// the result only, and the first step reads the source from where it is. False when the
// resampler had no memory or the work was cancelled; the frames are then left part done.
class Steps {
  public:
    Steps(std::uint8_t* target, const std::uint8_t* source, const WavHeader& header,
          std::int32_t frames)
        : target_(target), from_(source), header_(header), frames_(frames) {}

    bool run(std::uint32_t newRate, FormatCode fromCode, FormatCode toCode) {
        const bool rateChanges = newRate != header_.sampleRate;
        const bool bitsChange = isWide(fromCode) != isWide(toCode);
        const bool channelsChange = isStereo(fromCode) != isStereo(toCode);
        const int steps = int{rateChanges} + int{bitsChange} + int{channelsChange};
        int done = 0;
        const auto share = [&done, steps] {
            const double from = steps == 0 ? 0.0 : static_cast<double>(done) / steps;
            ++done;
            return WorkShare(from, steps == 0 ? 1.0 : static_cast<double>(done) / steps);
        };
        if (rateChanges) {
            const WorkShare part = share();
            if (!changeRate(newRate)) {
                return false;
            }
        }
        if (bitsChange) {
            const WorkShare part = share();
            WavHeader target = header_;
            target.bitsPerSample = isWide(toCode) ? 16 : 8;
            target.blockAlign = static_cast<std::uint16_t>(isWide(toCode) ? header_.blockAlign * 2
                                                                          : header_.blockAlign / 2);
            changeLayoutTo(target);
        }
        if (channelsChange && !workCancelled()) {
            const WorkShare part = share();
            WavHeader target = header_;
            target.channels = isStereo(toCode) ? 2 : 1;
            target.blockAlign = static_cast<std::uint16_t>(
                isStereo(toCode) ? header_.blockAlign * 2 : header_.blockAlign / 2);
            changeLayoutTo(target);
        }
        if (from_ != target_ && frames_ > 0) {
            std::memcpy(target_, from_, static_cast<std::size_t>(frames_) * header_.blockAlign);
        }
        return !workCancelled();
    }

    const WavHeader& header() const { return header_; }
    std::int32_t frames() const { return frames_; }

  private:
    bool changeRate(std::uint32_t newRate) {
        const std::int32_t newFrames = scaleFloor(frames_, header_.sampleRate, newRate);
        const bool unfinished = from_ == target_
                                    ? resample(target_, header_, newRate, 0, frames_)
                                    : resampleInto(target_, from_, header_, newRate, frames_);
        if (unfinished) {
            return false;
        }
        from_ = target_;
        frames_ = newFrames;
        header_.sampleRate = newRate;
        return true;
    }

    // One layout step, in place as the in-place routines do it, or from the source into the
    // target, which the same conversion of frames does alike.
    void changeLayoutTo(const WavHeader& target) {
        if (from_ == target_) {
            if (target.channels == header_.channels) {
                changeBitDepth(target_, header_, frames_,
                               formatCodeOf(header_.channels, header_.bitsPerSample),
                               formatCodeOf(target.channels, target.bitsPerSample));
            } else {
                convertChannels(target_, header_, target, 0, frames_);
            }
        } else {
            convertFrames(target_, from_, frames_,
                          conversionCodeOf(header_.channels, header_.bitsPerSample, target.channels,
                                           target.bitsPerSample),
                          mixOptions);
            from_ = target_;
        }
        header_ = target;
    }

    std::uint8_t* target_;
    const std::uint8_t* from_;
    WavHeader header_;
    std::int32_t frames_;
};

// The bytes the block must hold: the largest of the steps' results.
std::int64_t conversionPeakBytes(int doc, std::uint32_t newRate, FormatCode fromCode,
                                 FormatCode toCode) {
    const WavHeader& header = headerAt(doc);
    const std::int64_t newFrames =
        scaleFloor(documentAt(doc).dataBytes / header.blockAlign, header.sampleRate, newRate);
    return std::max(newFrames * header.blockAlign, layoutPeakBytes(newFrames, fromCode, toCode));
}

DocumentFormat documentFormatOf(int doc) {
    const AudioDocument& document = documentAt(doc);
    return {headerAt(doc), document.dataBytes, document.selStart, document.selEnd,
            document.selLength, document.viewStart};
}

// Where the result is built: in a block of its own, which an undoable conversion needs
// because the old block is kept, or wherever is cheapest.
enum class Placement { apart, cheapest };

// Converts document doc; with Placement::apart the old block comes back in `old`. Otherwise
// the result goes into a block of its own where the user can cancel a long conversion, and in
// place in the document's grown block when it is short or there is no memory for another.
EditOutcome convertDocument(int doc, std::uint32_t newRate, FormatCode fromCode, FormatCode toCode,
                            Placement placement, SampleBlock& old) {
    AudioDocument& document = documentAt(doc);
    WavHeader& header = headerAt(doc);
    const std::int32_t frames = document.dataBytes / header.blockAlign;
    const std::uint32_t oldRate = header.sampleRate;
    const FramePositions before = framePositionsOf(doc);
    const std::int64_t peakBytes = conversionPeakBytes(doc, newRate, fromCode, toCode);
    const std::int32_t blockBytes = static_cast<std::int32_t>(std::max<std::int64_t>(peakBytes, 1));
    SampleBlock converted;
    const bool wantsApart =
        placement == Placement::apart ||
        (workCanBeCancelled() && document.dataBytes + peakBytes >= cancellableConversionBytes);
    const bool apart = wantsApart && converted.allocate(blockBytes);
    if (!apart && (placement == Placement::apart || !reserveSamples(doc, peakBytes))) {
        return EditOutcome::outOfMemory;
    }
    std::uint8_t* target = apart ? converted.data() : document.samples.data();
    Steps steps(target, document.samples.data(), header, frames);
    {
        const bool cancellable = apart && workCanBeCancelled();
        const LongWork work(conversionTitle,
                            cancellable ? Cancelling::offered : Cancelling::impossible);
        if (!steps.run(newRate, fromCode, toCode)) {
            return work.cancelled() ? EditOutcome::cancelled : EditOutcome::outOfMemory;
        }
    }
    if (apart) {
        old = std::move(document.samples);
        document.samples = std::move(converted);
    }
    header = steps.header();
    header.byteRate = header.blockAlign * header.sampleRate;
    document.blockAlign = header.blockAlign;
    document.dataBytes = steps.frames() * header.blockAlign;
    document.formatIndex = static_cast<std::int8_t>(formatIndexOf(header));
    rescaleMarkers(document.markers, oldRate, newRate, steps.frames());
    placePositions(doc, before);
    refreshAfterResize(doc);
    return EditOutcome::done;
}

std::uint32_t rateOf(const ParameterBlock& params) {
    std::uint32_t rate = 0;
    std::memcpy(&rate, params.data(), sizeof rate);
    return rate;
}

EditOutcome startConversion(int doc, std::uint32_t newRate, FormatCode toCode) {
    initOperation(opConvertFormat, doc, 0, documentAt(doc).frameCount, doc, 0, 0);
    pendingOperation.params = {};
    std::memcpy(pendingOperation.params.data(), &newRate, sizeof newRate);
    pendingOperation.params[4] = static_cast<std::uint8_t>(toCode);
    pendingOperation.params2 = pendingOperation.params;
    return executeOperation();
}

// The converted document with its old block, format, positions and markers as one journal
// entry, which undo exchanges with the document's.
void journalConversion(EditOperation& operation, SampleBlock&& old) {
    AudioDocument& document = documentAt(operation.doc);
    operation.savedData = std::move(old);
    operation.count2 = document.frameCount;
    // A new edit ends every redo, of every document.
    dropUndoneEntries();
    operation.ownsSavedData = 1;
    undoJournal.bytesHeld += operation.savedData.capacity();
    operation.revisionBefore = document.revision;
    markChanged(document);
    operation.revisionAfter = document.revision;
    EditOperation& entry = journalOperation(std::move(operation));
    entry.opcode = static_cast<std::int8_t>(-entry.opcode);
}

}  // namespace

EditOutcome performConversion(EditOperation& operation, BeyondUndo beyondUndo) {
    const int doc = operation.doc;
    const std::uint32_t newRate = rateOf(operation.params);
    const auto toCode = static_cast<FormatCode>(operation.params[4]);
    if (!isLayout(toCode) || !isHeldRate(newRate, toCode)) {
        return EditOutcome::nothingToDo;
    }
    if (isPartlyLoaded(documentAt(doc))) {
        return EditOutcome::partlyLoaded;
    }
    const WavHeader& header = headerAt(doc);
    const FormatCode fromCode = formatCodeOf(header.channels, header.bitsPerSample);
    if (conversionPeakBytes(doc, newRate, fromCode, toCode) >
        std::numeric_limits<std::int32_t>::max()) {
        return EditOutcome::resultTooLarge;
    }
    const bool undoable = documentAt(doc).dataBytes <= undoJournal.byteBudget;
    if (!undoable && beyondUndo == BeyondUndo::refuse) {
        return EditOutcome::tooLargeToUndo;
    }
    SampleBlock old;
    if (!undoable) {
        const EditOutcome outcome =
            convertDocument(doc, newRate, fromCode, toCode, Placement::cheapest, old);
        if (outcome == EditOutcome::done) {
            forgetDocument(doc);
            markChanged(documentAt(doc));
        }
        return outcome;
    }
    try {
        operation.savedFormat = std::make_unique<DocumentFormat>(documentFormatOf(doc));
        operation.savedMarkers =
            std::make_unique<std::vector<CueMarker>>(documentAt(doc).markers);
    } catch (const std::bad_alloc&) {
        operation.savedFormat.reset();
        return EditOutcome::outOfMemory;
    }
    const EditOutcome outcome =
        convertDocument(doc, newRate, fromCode, toCode, Placement::apart, old);
    if (outcome == EditOutcome::done) {
        journalConversion(operation, std::move(old));
    } else {
        operation.savedFormat.reset();
        operation.savedMarkers.reset();
    }
    return outcome;
}

EditOutcome convertLayout(int doc, FormatCode fromCode, FormatCode toCode) {
    if (!isLayoutOf(doc, fromCode)) {
        return EditOutcome::nothingToDo;
    }
    return startConversion(doc, headerAt(doc).sampleRate, toCode);
}

EditOutcome convertFormat(int doc, std::uint32_t oldRate, FormatCode fromCode,
                          std::uint32_t newRate, FormatCode toCode) {
    if (oldRate != headerAt(doc).sampleRate || !isLayoutOf(doc, fromCode)) {
        return EditOutcome::nothingToDo;
    }
    return startConversion(doc, newRate, toCode);
}

EditOutcome convertToListedFormat(int formatIndex) {
    if (formatIndex < 0 || formatIndex >= static_cast<int>(formatList.size()) ||
        documentTable.documentCount == 0) {
        return EditOutcome::nothingToDo;
    }
    WavHeader chosen = headerTemplate;
    formatFromIndex(chosen, formatIndex);
    return startConversion(documentTable.currentIndex, chosen.sampleRate,
                           formatCodeOf(chosen.channels, chosen.bitsPerSample));
}

}  // namespace tessarune
