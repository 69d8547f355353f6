#include "editing/edit_operation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "document/document_table.h"
#include "editing/clipboard.h"
#include "editing/format_conversion.h"
#include "editing/marker_edits.h"
#include "editing/marker_moves.h"
#include "editing/tag_edits.h"
#include "editing/structural_edits.h"
#include "editing/undo_journal.h"
#include "effects/effect_table.h"
#include "effects/invert.h"
#include "formats/mixing.h"
#include "formats/resampling.h"
#include "formats/sample_conversion.h"
#include "platform/progress.h"

namespace tessarune {

EditOperation pendingOperation;

namespace {

AudioDocument& documentAt(int doc) { return documentTable.documents[static_cast<std::size_t>(doc)]; }
WavHeader& headerAt(int doc) { return documentTable.headers[static_cast<std::size_t>(doc)]; }

// Front ends keep a copy of the mix options in the parameters, which nothing reads.
void stampMixOptions() {
    static_assert(sizeof(MixOptions) == 4);
    std::memcpy(pendingOperation.params.data(), &mixOptions, sizeof mixOptions);
    std::memcpy(pendingOperation.params2.data(), &mixOptions, sizeof mixOptions);
}

// The selection, or the whole document when nothing is selected (which then stays selected).
bool selectWholeWhenNothingSelected(int doc) {
    AudioDocument& document = documentAt(doc);
    if (document.dataBytes == 0) {
        return false;
    }
    if (document.selLength == 0) {
        document.selStart = 0;
        document.selLength = document.dataBytes;
        document.selEnd = document.dataBytes - headerAt(doc).blockAlign;
    }
    return true;
}

// Room for the saved bytes of range 1, had before anything changes; false when they cannot
// be held.
bool holdFirstRange(EditOperation& operation, std::int32_t blockAlign) {
    const std::int64_t bytes = std::int64_t{operation.count} * blockAlign;
    return bytes == 0 || operation.savedData.allocate(static_cast<std::int32_t>(bytes));
}

// Copies range 1 into its saved bytes as part of the running work, a piece at a time, so that
// copying a long range shows the work and can be cancelled: false then, with nothing changed.
bool copyFirstRange(EditOperation& operation, std::int32_t blockAlign) {
    constexpr std::int64_t piece = std::int64_t{8} << 20;
    const std::int64_t bytes = std::int64_t{operation.count} * blockAlign;
    const std::uint8_t* from =
        documentAt(operation.doc).samples.data() + std::int64_t{operation.start} * blockAlign;
    for (std::int64_t done = 0; done < bytes; done += piece) {
        std::memcpy(operation.savedData.data() + done, from + done,
                    static_cast<std::size_t>(std::min(piece, bytes - done)));
        if (done + piece < bytes && !workGoesOn(0.0)) {
            return false;
        }
    }
    return true;
}

// How many bytes the document will hold once the edit is done, for growing before anything
// changes.
std::int64_t bytesAfter(const EditOperation& operation, std::int32_t blockAlign) {
    const std::int64_t before = documentAt(operation.doc).dataBytes;
    switch (operation.opcode) {
        case opDelete:
            return before - std::int64_t{operation.count} * blockAlign;
        case opPaste:
        case opInsertDocument:
        case opChangeFrequency:
        case opInsertSilence:
            return before + (std::int64_t{operation.count2} - operation.count) * blockAlign;
        default:
            return before;
    }
}

// The frames a change of frequency turns the range into; -1 when the result could not be
// held.
std::int32_t changedFrameCount(const EditOperation& operation) {
    const std::int32_t targetRate = changeFrequencyTargetRate(operation.params);
    const double frames = std::floor(static_cast<double>(headerAt(operation.doc).sampleRate) /
                                     targetRate * operation.count);
    if (frames * headerAt(operation.doc).blockAlign > std::numeric_limits<std::int32_t>::max()) {
        return -1;
    }
    return scaleFloor(operation.count, targetRate,
                      static_cast<std::int32_t>(headerAt(operation.doc).sampleRate));
}

FrameMove frameMoveOf(const EditOperation& operation) {
    return {operation.opcode, operation.start, operation.count, operation.start2,
            operation.count2};
}

// After the mix options every front end stamps.
constexpr std::size_t insertedDocumentField = 4;

std::int32_t insertedDocumentOf(const ParameterBlock& params) {
    std::int32_t source = 0;
    std::memcpy(&source, params.data() + insertedDocumentField, sizeof source);
    return source;
}

// The frames an edit brings in: the clipboard's, another document's, or none (silence).
struct BroughtFrames {
    NewFrames kind;
    const std::uint8_t* frames;
};

BroughtFrames newFramesOf(const EditOperation& operation) {
    switch (operation.opcode) {
        case opPaste:
            return {NewFrames::clipboard, clipboard.clipData.data()};
        case opInsertDocument:
            return {NewFrames::sameLayout,
                    documentAt(insertedDocumentOf(operation.params)).samples.data()};
        default:
            return {NewFrames::silence, nullptr};
    }
}

// Delete, Crop, Insert Silence, Paste and Insert Document rearrange the document as their
// layout says; the room was had before anything changed.
void rearrange(const EditOperation& operation) {
    const FrameLayout layout =
        layoutOf(frameMoveOf(operation), documentAt(operation.doc).frameCount);
    const BroughtFrames brought = newFramesOf(operation);
    (void)rearrangeFrames(operation.doc, layout, brought.kind, brought.frames);
}

// Runs the edit on the document; the saved bytes of range 1 are already taken and the
// block already holds room for the result. False, with the document as it was, only when the
// resampler found no memory.
bool perform(EditOperation& operation) {
    switch (operation.opcode) {
        case opDelete:
            rearrange(operation);
            operation.count2 = 0;
            return true;
        case opCrop:
            rearrange(operation);
            // What is kept is now the whole document.
            operation.start2 = 0;
            break;
        case opInsertSilence:
        case opPaste:
        case opInsertDocument:
            rearrange(operation);
            break;
        case opChangeFrequency:
            if (!resizeRange(operation, operation.savedData.data(), operation.count2)) {
                return false;
            }
            break;
        case opPasteMix:
            mixClipboard(operation, clipboard.clipData.data(), operation.count);
            break;
        default:
            if (!applyEffect(operation)) {
                return false;
            }
            break;
    }
    operation.opcode = opReplace;
    return true;
}

// The document's markers as they were, for undo; only edits that move frames keep them.
// False when they cannot be held.
bool saveMarkers(EditOperation& operation, const FrameChanges& changes) {
    operation.savedMarkers.reset();
    if (changes.size == 0) {
        return true;
    }
    try {
        operation.savedMarkers =
            std::make_unique<std::vector<CueMarker>>(documentAt(operation.doc).markers);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

std::string_view titleOf(std::int8_t opcode) {
    const EffectRow* row = effectOfOpcode(opcode);
    return row != nullptr ? row->title : "Edit";
}

// A cancelled effect leaves its range part done; the saved bytes are the range as it was.
void putBackFirstRange(const EditOperation& operation, std::int32_t blockAlign) {
    std::memcpy(
        documentAt(operation.doc).samples.data() + std::int64_t{operation.start} * blockAlign,
        operation.savedData.data(), static_cast<std::size_t>(operation.count) * blockAlign);
}

bool isExecutable(std::int8_t opcode) {
    if (isEffect(opcode)) {
        return true;
    }
    switch (opcode) {
        case opDelete:
        case opCrop:
        case opChangeFrequency:
        case opInsertSilence:
        case opPaste:
        case opPasteMix:
        case opInsertDocument:
            return true;
        default:
            return false;
    }
}

}  // namespace

void initOperation(std::int8_t opcode, std::int32_t doc, std::int32_t start, std::int32_t count,
                   std::int32_t doc2, std::int32_t start2, std::int32_t count2) {
    EditOperation& operation = pendingOperation;
    operation.opcode = opcode;
    operation.doc = doc;
    operation.start = start;
    operation.count = count;
    operation.doc2 = doc2;
    operation.start2 = start2;
    operation.count2 = count2;
    operation.ownsSavedData = 0;
    operation.subtractsClipboard = false;
    operation.savedData.release();
    operation.savedMarkers.reset();
    operation.savedFormat.reset();
    operation.savedChunks.reset();
    operation.markerLabel.clear();
}

EditOutcome deleteSelection(int doc) {
    const AudioDocument& document = documentAt(doc);
    if (document.selLength == 0) {
        return EditOutcome::nothingToDo;
    }
    const std::int32_t ba = headerAt(doc).blockAlign;
    initOperation(opDelete, doc, document.selStart / ba, document.selLength / ba, doc,
                  document.selStart / ba, document.selLength / ba);
    stampMixOptions();
    return executeOperation();
}

EditOutcome cropToSelection(int doc) {
    const AudioDocument& document = documentAt(doc);
    const std::int32_t ba = headerAt(doc).blockAlign;
    initOperation(opCrop, doc, 0, document.dataBytes / ba, doc, document.selStart / ba,
                  document.selLength / ba);
    return executeOperation();
}

EditOutcome runEffect(int doc, std::int8_t opcode, const ParameterBlock& first,
                      const ParameterBlock& second) {
    AudioDocument& document = documentAt(doc);
    const std::int32_t cursorStart = document.selStart;
    const std::int32_t cursorEnd = document.selEnd;
    const std::int32_t cursorLength = document.selLength;
    if (!selectWholeWhenNothingSelected(doc)) {
        return EditOutcome::nothingToDo;
    }
    const std::int32_t ba = headerAt(doc).blockAlign;
    initOperation(opcode, doc, document.selStart / ba, document.selLength / ba, doc,
                  document.selStart / ba, document.selLength / ba);
    pendingOperation.params = first;
    pendingOperation.params2 = second;
    const EditOutcome outcome = executeOperation();
    // A cancelled effect leaves the selection too as it was.
    if (outcome == EditOutcome::cancelled) {
        document.selStart = cursorStart;
        document.selEnd = cursorEnd;
        document.selLength = cursorLength;
    }
    return outcome;
}

// A quick effect has no settings.
EditOutcome runQuickEffect(int doc, std::int8_t opcode) {
    return runEffect(doc, opcode, ParameterBlock{}, ParameterBlock{});
}

EditOutcome insertSilenceAtSelection(int doc, const ParameterBlock& silenceParams) {
    const AudioDocument& document = documentAt(doc);
    if (document.selLength == 0) {
        return EditOutcome::nothingToDo;
    }
    const std::int32_t ba = headerAt(doc).blockAlign;
    initOperation(opInsertSilence, doc, document.selStart / ba, 0, doc, document.selStart / ba,
                  document.selLength / ba);
    // Only the record's first six bytes are carried.
    std::memcpy(pendingOperation.params.data(), silenceParams.data(), 6);
    std::memcpy(pendingOperation.params2.data(), silenceParams.data(), 6);
    return executeOperation();
}

namespace {

// Brings the clipboard to the document's rate and bit depth in place; false when there is
// no memory for the result. Conversions made stay in the clipboard.
bool matchClipboardRateAndBits(const WavHeader& target) {
    WavHeader& clip = clipboard.clipHeader;
    if (target.sampleRate != clip.sampleRate) {
        const std::int32_t frames = clipboard.clipLength / clip.blockAlign;
        const std::int64_t newFrames = clipboardFramesAt(target.sampleRate);
        if (!reserveClipboard(newFrames * clip.blockAlign)) {
            return false;
        }
        if (resample(clipboard.clipData.data(), clip, target.sampleRate, 0, frames)) {
            return false;
        }
        clipboard.clipLength = static_cast<std::int32_t>(newFrames) * clip.blockAlign;
        clip.sampleRate = target.sampleRate;
    }
    const std::int32_t frames = clipboard.clipLength / clip.blockAlign;
    if (target.bitsPerSample == 16 && clip.bitsPerSample == 8) {
        if (!reserveClipboard(2 * std::int64_t{clipboard.clipLength})) {
            return false;
        }
        widenInPlace(clipboard.clipData.data(), clip, 0, frames);
        clip.bitsPerSample = 16;
        clip.blockAlign = static_cast<std::uint16_t>(clip.blockAlign * 2);
        clipboard.clipLength *= 2;
    } else if (target.bitsPerSample == 8 && clip.bitsPerSample == 16) {
        narrowInPlace(clipboard.clipData.data(), clip, 0, frames);
        clip.bitsPerSample = 8;
        clip.blockAlign = static_cast<std::uint16_t>(clip.blockAlign / 2);
        clipboard.clipLength /= 2;
    }
    return true;
}

// Mixing needs the clipboard in the document's channel layout too.
bool matchClipboardChannels(const WavHeader& target) {
    WavHeader& clip = clipboard.clipHeader;
    if ((target.channels == 2) == (clip.channels == 2)) {
        return true;
    }
    const std::int32_t frames = clipboard.clipLength / clip.blockAlign;
    if (!reserveClipboard(std::int64_t{frames} * target.blockAlign)) {
        return false;
    }
    convertChannels(clipboard.clipData.data(), clip, target, 0, frames);
    clipboard.clipLength = frames * target.blockAlign;
    clip.channels = clip.channels == 2 ? 1 : 2;
    clip.blockAlign = target.blockAlign;
    return true;
}

}  // namespace

EditOutcome insertDocumentAtCursor(int doc, int source) {
    const AudioDocument& document = documentAt(doc);
    const AudioDocument& inserted = documentAt(source);
    const WavHeader& header = headerAt(doc);
    const WavHeader& from = headerAt(source);
    if (source == doc || inserted.frameCount == 0 || from.channels != header.channels ||
        from.bitsPerSample != header.bitsPerSample || from.sampleRate != header.sampleRate) {
        return EditOutcome::nothingToDo;
    }
    const std::int32_t ba = header.blockAlign;
    initOperation(opInsertDocument, doc, document.selStart / ba, 0, doc, document.selStart / ba,
                  inserted.frameCount);
    stampMixOptions();
    std::memcpy(pendingOperation.params.data() + insertedDocumentField, &source, sizeof source);
    pendingOperation.params2 = pendingOperation.params;
    return executeOperation();
}

EditOutcome pasteClipboard(int doc) {
    if (clipboard.clipLength == 0) {
        return EditOutcome::nothingToDo;
    }
    const WavHeader& header = headerAt(doc);
    if (!matchClipboardRateAndBits(header)) {
        return EditOutcome::outOfMemory;
    }
    WavHeader& clip = clipboard.clipHeader;
    clip.byteRate = clip.blockAlign * clip.sampleRate;
    const AudioDocument& document = documentAt(doc);
    const std::int32_t ba = header.blockAlign;
    initOperation(opPaste, doc, document.selStart / ba, document.selLength / ba, doc,
                  document.selStart / ba, clipboard.clipLength / clip.blockAlign);
    stampMixOptions();
    return executeOperation();
}

namespace {

// Runs the edit with the clipboard turned upside down: an inverted copy stands in for it, so
// that the clipboard comes back exactly. Inverting twice would not give it back: the most
// negative value saturates on the way up. The clipboard must already be in the document's
// format, so that what is mixed is the inverse of what Paste Mix would mix.
template <typename Run>
EditOutcome withInvertedClipboard(Run run) {
    const WavHeader& clip = clipboard.clipHeader;
    SampleBlock inverted;
    if (clipboard.clipLength != 0) {
        if (!inverted.allocate(clipboard.clipLength)) {
            return EditOutcome::outOfMemory;
        }
        std::copy_n(clipboard.clipData.data(), clipboard.clipLength, inverted.data());
        invertSamples(inverted.data(), clip, clipboard.clipLength / clip.blockAlign);
    }
    std::swap(clipboard.clipData, inverted);
    const EditOutcome outcome = run();
    std::swap(clipboard.clipData, inverted);
    return outcome;
}

EditOutcome pasteMixing(int doc, bool subtracts) {
    if (clipboard.clipLength == 0) {
        return EditOutcome::nothingToDo;
    }
    const WavHeader& header = headerAt(doc);
    if (!matchClipboardRateAndBits(header) || !matchClipboardChannels(header)) {
        return EditOutcome::outOfMemory;
    }
    WavHeader& clip = clipboard.clipHeader;
    clip.byteRate = clip.blockAlign * clip.sampleRate;
    const AudioDocument& document = documentAt(doc);
    const std::int32_t ba = header.blockAlign;
    std::int32_t frames = clipboard.clipLength / clip.blockAlign;
    const std::int32_t start = document.selStart / ba;
    if (start + frames > document.frameCount) {
        frames = (document.dataBytes - document.selStart) / ba;
    }
    initOperation(opPasteMix, doc, start, frames, doc, start, frames);
    pendingOperation.subtractsClipboard = subtracts;
    stampMixOptions();
    const auto execute = [] { return executeOperation(); };
    return subtracts ? withInvertedClipboard(execute) : execute();
}

}  // namespace

EditOutcome pasteMixClipboard(int doc) { return pasteMixing(doc, false); }

EditOutcome pasteSubtractClipboard(int doc) { return pasteMixing(doc, true); }

EditOutcome executeBeyondUndo() {
    const auto execute = [] { return executeOperation(BeyondUndo::allow); };
    const bool subtracts =
        pendingOperation.opcode == opPasteMix && pendingOperation.subtractsClipboard;
    return subtracts ? withInvertedClipboard(execute) : execute();
}

namespace {

EditRequest doneEdit;

EditRequest requestOf(const EditOperation& operation) {
    return {operation.doc,    operation.opcode, operation.start,   operation.count,
            operation.start2, operation.count2, operation.params, operation.params2,
            operation.subtractsClipboard, operation.markerLabel};
}

EditOutcome executePending(BeyondUndo beyondUndo);

}  // namespace

const EditRequest& lastDoneEdit() { return doneEdit; }

EditOutcome repeatEdit(int doc, const EditRequest& request) {
    initOperation(request.opcode, doc, request.start, request.count, doc, request.start2,
                  request.count2);
    pendingOperation.params = request.params;
    pendingOperation.params2 = request.params2;
    pendingOperation.subtractsClipboard = request.subtractsClipboard;
    pendingOperation.markerLabel = request.label;
    return executeBeyondUndo();
}

EditOutcome executeOperation(BeyondUndo beyondUndo) {
    const EditRequest request = requestOf(pendingOperation);
    const EditOutcome outcome = executePending(beyondUndo);
    if (outcome == EditOutcome::done) {
        doneEdit = request;
    }
    return outcome;
}

namespace {

EditOutcome executePending(BeyondUndo beyondUndo) {
    EditOperation& operation = pendingOperation;
    const AudioDocument& document = documentAt(operation.doc);
    const std::int32_t ba = headerAt(operation.doc).blockAlign;
    if (operation.opcode == opConvertFormat) {
        return performConversion(operation, beyondUndo);
    }
    if (!isExecutable(operation.opcode) && operation.opcode != opEditMarkers &&
        operation.opcode != opEditTags) {
        return EditOutcome::nothingToDo;
    }
    if (isPartlyLoaded(document)) {
        return EditOutcome::partlyLoaded;
    }
    if (operation.opcode == opEditMarkers) {
        return performMarkerEdit(operation);
    }
    if (operation.opcode == opEditTags) {
        return performTagEdit(operation);
    }
    if (operation.opcode == opChangeFrequency) {
        // A rate below 1 Hz has no meaning; the dialog never starts one.
        if (changeFrequencyTargetRate(operation.params) < 1) {
            return EditOutcome::nothingToDo;
        }
        operation.count2 = changedFrameCount(operation);
        if (operation.count2 < 0) {
            return EditOutcome::resultTooLarge;
        }
    }
    // Saved bytes beyond the journal's whole budget would be evicted again at once, taking
    // every older entry with them; the same comes of not saving them at all, without copying
    // a long range only to free it. A change of frequency still needs them to work from.
    const bool beyondBudget = std::int64_t{operation.count} * ba > undoJournal.byteBudget &&
                              operation.opcode != opChangeFrequency;
    if (beyondBudget && beyondUndo == BeyondUndo::refuse) {
        return EditOutcome::tooLargeToUndo;
    }
    if (bytesAfter(operation, ba) > std::numeric_limits<std::int32_t>::max()) {
        return EditOutcome::resultTooLarge;
    }
    // Everything that can fail is had before anything changes.
    if (!reserveSamples(operation.doc, bytesAfter(operation, ba)) ||
        (operation.opcode != opInsertSilence && !beyondBudget &&
         !holdFirstRange(operation, ba))) {
        operation.savedData.release();
        return EditOutcome::outOfMemory;
    }
    const FrameChanges changes = frameChangesOf(operation);
    if (!saveMarkers(operation, changes)) {
        operation.savedData.release();
        return EditOutcome::outOfMemory;
    }
    // Beyond the budget the range is copied only so that Cancel can put it back; where nobody
    // can cancel, or without the memory for that, the edit runs to its end.
    if (beyondBudget && reportsSteps(operation.opcode) && workCanBeCancelled() &&
        !holdFirstRange(operation, ba)) {
        operation.savedData.release();
    }
    const bool savedWhole = operation.count > 0 && operation.savedData.hasBuffer();

    // The copy of a long range is part of the work the user waits for.
    const LongWork work(titleOf(operation.opcode),
                        savedWhole ? Cancelling::offered : Cancelling::impossible);
    if (operation.savedData.hasBuffer() && !copyFirstRange(operation, ba)) {
        operation.savedData.release();
        operation.savedMarkers.reset();
        return EditOutcome::cancelled;
    }
    if (!perform(operation)) {
        operation.savedData.release();
        operation.savedMarkers.reset();
        return work.cancelled() ? EditOutcome::cancelled : EditOutcome::outOfMemory;
    }
    if (work.cancelled()) {
        putBackFirstRange(operation, ba);
        operation.savedData.release();
        operation.savedMarkers.reset();
        return EditOutcome::cancelled;
    }
    applyFrameChanges(documentAt(operation.doc).markers, changes);
    if (beyondBudget) {
        operation.savedData.release();
        clearJournal();
        const std::uint64_t revisionBefore = documentAt(operation.doc).revision;
        markChanged(documentAt(operation.doc));
        noteSamplesReplaced(documentAt(operation.doc), revisionBefore, operation.start,
                            operation.count, operation.count2);
        return EditOutcome::done;
    }
    // A new edit ends every redo, of every document.
    dropUndoneEntries();
    operation.ownsSavedData = 1;
    undoJournal.bytesHeld += operation.savedData.capacity();
    AudioDocument& edited = documentAt(operation.doc);
    operation.revisionBefore = edited.revision;
    markChanged(edited);
    operation.revisionAfter = edited.revision;
    // Performed, every edit is a replace: range 1's frames became count2 frames.
    noteSamplesReplaced(edited, operation.revisionBefore, operation.start, operation.count,
                        operation.count2);
    // The limits may empty the entry at once; an empty one keeps its code 0.
    EditOperation& entry = journalOperation(std::move(operation));
    entry.opcode = static_cast<std::int8_t>(-entry.opcode);
    return EditOutcome::done;
}

}  // namespace

void resetPendingOperation() {
    pendingOperation.savedData.release();
    pendingOperation = EditOperation{};
    doneEdit = EditRequest{};
}

}  // namespace tessarune
