/*
 * Carries out edits, effects, pastes and conversions on a document without holding the whole
 * result in memory, writing it to another file block by block. Most jobs fix the size of the
 * result first, bring markers and attributes up to date, and then give writeStreamed a function
 * that emits the pieces in output order: frames copied from the source around the changed ones.
 * The outcome notStreamed is given before the document or the output is touched, so the caller can
 * still take another way; failed follows a message or a cancel. Paste borrows a slot of the
 * document table for a while, and generating writes its file directly, having no source frames to
 * read.
 */
#include "program/streamed_jobs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "document/command_ids.h"
#include "document/document_table.h"
#include "document/messages.h"
#include "editing/clipboard.h"
#include "editing/edit_messages.h"
#include "editing/edit_operation.h"
#include "editing/marker_moves.h"
#include "editing/structural_edits.h"
#include "editing/undo_journal.h"
#include "effects/block_effect.h"
#include "effects/effect_table.h"
#include "formats/format_list.h"
#include "formats/resampling.h"
#include "formats/streamed_conversion.h"
#include "platform/message_boxes.h"
#include "program/block_pipeline.h"
#include "program/document_files.h"
#include "program/edit_reports.h"

namespace tessarune {

// Read anew by each job, which divides it by the frame size and takes at least one frame. With
// 4-byte frames a value of 10 gives blocks of 2 frames, and a value of 2 still gives 1, so a job
// always moves forward.
std::int32_t streamBlockBytes = startupStreamBlockBytes;

void resetStreamedJobs() { streamBlockBytes = startupStreamBlockBytes; }

namespace {

// Looked up through the table at every call: after selectDocument it names another document, while
// references taken earlier stay with theirs. The paste relies on both.
AudioDocument& currentDocument() { return *documentTable.currentDocument; }
const WavHeader& currentHeader() { return *documentTable.currentHeader; }

// A job's output: its header, its size and how its pieces are written.
template <typename Pieces>
StreamOutcome writeStreamed(std::string_view title, const char* outPath, const WavHeader& header,
                            std::int64_t dataBytes, Pieces pieces) {
    AudioDocument& document = currentDocument();
    const SampleSource source(document);
    if (!source.isOpen()) {
        showWarning(messages::cannotOpenForReading, messages::errorLoadingFile);
        return StreamOutcome::failed;
    }
    // The frame size of the source, not of the header passed in. In a conversion the two differ,
    // and blocks are counted in the frames that are read.
    const std::int32_t blockAlign = currentHeader().blockAlign;
    StreamedFile file(title, dataBytes);
    StreamedOutput output(source, file, blockAlign, std::max(1, streamBlockBytes / blockAlign));
    if (!output.start()) {
        showWarning(messages::outOfMemoryForSamples, messages::memoryError);
        return StreamOutcome::failed;
    }
    try {
        // The chain stops at the first false: the pieces run only once the file is open, and the
        // output is finished only when every piece was written. The size was given to the file
        // beforehand, so the pieces must add up to dataBytes.
        if (file.open(outPath, header, document) && pieces(output) && output.finish()) {
            return StreamOutcome::done;
        }
    } catch (const std::bad_alloc&) {
        // The pieces may allocate while they run, as the vectors that gather resampled or
        // converted frames do, so running out of memory can surface in the middle of the writing.
        showWarning(messages::outOfMemoryForSamples, messages::memoryError);
        return StreamOutcome::failed;
    }
    // The false above does not tell which side failed. Reading is asked about first, so that a
    // source that cannot be read is not reported as a write error; a cancel is the user's own
    // doing and gets no message, though the outcome is still failed.
    if (output.readFailed()) {
        showWarning(messages::cannotOpenForReading, messages::errorLoadingFile);
    } else if (!file.cancelled()) {
        showWarning(messages::cannotWrite, messages::errorSavingFile);
    }
    return StreamOutcome::failed;
}

// The document's frames unchanged, when the command had nothing to do.
StreamOutcome writeUnchanged(const char* outPath) {
    // Writes a full copy even so: whoever gets done back finds a complete file at outPath.
    const AudioDocument& document = currentDocument();
    return writeStreamed("Saving", outPath, currentHeader(), document.dataBytes,
                         [&document](StreamedOutput& output) {
                             return output.copy(0, document.frameCount);
                         });
}

// The selection in frames: [start, start + count).
struct FrameRange {
    std::int64_t start;
    std::int64_t count;
};

// The document keeps its selection in bytes. With 4-byte frames, selStart 400 and selLength 80
// become start 100 and count 20; a part of a frame would be rounded away.
FrameRange selectionOf(const AudioDocument& document) {
    return {document.selStart / document.blockAlign, document.selLength / document.blockAlign};
}

// The markers follow the frames; where frames went or came, the attributes' centre follows
// the bits, as a resize sets it.
void followFrameMove(AudioDocument& document, const FrameMove& move) {
    // The operation serves only to ask frameChangesOf which frames moved; nothing is edited here.
    // Its fields are 32 bits wide, so the callers check the size of a growing result before they
    // come here.
    EditOperation operation;
    operation.opcode = move.opcode;
    operation.start = static_cast<std::int32_t>(move.start);
    operation.count = static_cast<std::int32_t>(move.count);
    operation.start2 = static_cast<std::int32_t>(move.start2);
    operation.count2 = static_cast<std::int32_t>(move.count2);
    const FrameChanges changes = frameChangesOf(operation);
    applyFrameChanges(document.markers, changes);
    const auto resizes = [](const FrameChange& change) {
        return change.count != 0 || change.newCount != 0;
    };
    // Only the first changes.size entries are in use. Entries with neither old nor new frames
    // change nothing and leave the attributes alone.
    if (std::any_of(changes.changes.begin(), changes.changes.begin() + changes.size, resizes)) {
        baselineForBits(document.attributes, currentHeader().bitsPerSample);
    }
}

// The parameter is 64 bits wide, and callers must form the product in 64 bits too, or it would
// overflow before the test. 2147483647 bytes still pass, 2147483648 do not.
bool tooLarge(std::int64_t bytes) { return bytes > std::numeric_limits<std::int32_t>::max(); }

// An edit that moves frames, written as its layout says: the document's own frames read from
// its file around the new ones, which writeNew(output, frames) writes.
template <typename WriteNew>
StreamOutcome streamLayout(std::string_view title, const FrameMove& move, const char* outPath,
                           WriteNew writeNew) {
    // Taken before writing starts, because the size of the file follows from it.
    const AudioDocument& document = currentDocument();
    const FrameLayout layout = layoutOf(move, document.frameCount);
    return writeStreamed(title, outPath, currentHeader(), layout.frames() * document.blockAlign,
                         [&](StreamedOutput& output) {
                             // The parts go out in file order. writeNew must write exactly
                             // layout.inserted frames, as these are already counted in the size
                             // given above.
                             return output.copy(layout.keptFirst, layout.keptBefore) &&
                                    writeNew(output, layout.inserted) &&
                                    output.copy(layout.resumeAt, layout.keptAfter);
                         });
}

// Delete and Crop bring no frames of their own.
bool noNewFrames(StreamedOutput&, std::int64_t) { return true; }

// Change Frequency of the range: its frames taken as recorded at the virtual rate and
// resampled back to the document's rate as they are read, the frames around it as they are.
// Whatever the whole path refuses (no rate, a result too large) it is left to refuse.
StreamOutcome streamChangeFrequency(const ParameterBlock& params, FrameRange range,
                                    const char* outPath) {
    AudioDocument& document = currentDocument();
    const WavHeader& header = currentHeader();
    const std::int32_t targetRate = changeFrequencyTargetRate(params);
    // Refused before the markers are touched, and before the rate is used as a divisor below.
    if (targetRate < 1) {
        return StreamOutcome::notStreamed;
    }
    // Only the rate differs from the document's header. In a document at 44100 Hz with a virtual
    // rate of 22050, 1000 selected frames are read as if recorded at 22050 and come out as about
    // 2000.
    WavHeader recorded = header;
    recorded.sampleRate = static_cast<std::uint32_t>(targetRate);
    ResamplingStream stream;
    stream.begin(recorded, header.sampleRate, range.count);
    const std::int64_t changedFrames = stream.targetFrames();
    // Worked out as a double, so that a tiny virtual rate cannot overflow an integer. It limits
    // the changed range alone; the test beside it limits the whole document with the range
    // replaced.
    const double estimate =
        std::floor(static_cast<double>(header.sampleRate) / targetRate * range.count);
    if (estimate * document.blockAlign > std::numeric_limits<std::int32_t>::max() ||
        tooLarge((document.frameCount - range.count + changedFrames) * document.blockAlign)) {
        return StreamOutcome::notStreamed;
    }
    // Kept because followFrameMove sets the centre whenever frames are replaced, even by as many
    // new ones; in that case it is put back below.
    const std::int32_t baseline = document.attributes.baseline;
    followFrameMove(document,
                    {opChangeFrequency, range.start, range.count, range.start, changedFrames});
    // The resize sets the attributes' centre only where frames went or came.
    if (changedFrames == range.count) {
        document.attributes.baseline = baseline;
    }
    // A block goes in pieces whose results stay within the block's size.
    const std::int64_t growth = std::max<std::int64_t>(
        1, (std::int64_t{header.sampleRate} + targetRate - 1) / targetRate);
    // The growth is the ratio of the rates rounded up: from 8000 to 44100 it is (44100 + 7999) /
    // 8000 = 6. With blocks of 65536 bytes and 4-byte frames, 16384 / 6 gives pieces of 2730
    // frames, or 10920 bytes, whose results of about 15050 frames stay below a block. Multiplying
    // by the frame size last keeps a piece to whole frames.
    const std::size_t piece = static_cast<std::size_t>(
        std::max<std::int64_t>(1, streamBlockBytes / document.blockAlign / growth) *
        document.blockAlign);
    std::vector<std::uint8_t> changed;
    const std::int64_t frames = document.frameCount - range.count + changedFrames;
    const std::int64_t after = range.start + range.count;
    return writeStreamed(
        effectOfOpcode(opChangeFrequency)->title, outPath, header, frames * document.blockAlign,
        [&](StreamedOutput& output) {
            // One stream takes all the pieces in order. The vector is emptied after each piece, so
            // it never gathers the result of the whole range.
            const auto resampled = [&](std::span<const std::uint8_t> block) {
                for (std::size_t at = 0; at < block.size(); at += piece) {
                    stream.feed(block.subspan(at, std::min(piece, block.size() - at)), changed);
                    const bool written = output.bytes(changed);
                    changed.clear();
                    if (!written) {
                        return false;
                    }
                }
                return true;
            };
            // The order is that of the output file: frames before the range, the resampled range,
            // frames after it.
            return output.copy(0, range.start) && output.feed(range.start, range.count, resampled) &&
                   output.copy(after, document.frameCount - after);
        });
}

}  // namespace

StreamOutcome streamEffect(std::int8_t opcode, const ParameterBlock& params,
                           const ParameterBlock& params2, const char* outPath) {
    AudioDocument& document = currentDocument();
    // Nothing to stream in an empty document; this also keeps a range of zero frames from reaching
    // the code below.
    if (document.dataBytes == 0) {
        return StreamOutcome::notStreamed;
    }
    FrameRange range = selectionOf(document);
    // With no selection the effect takes the whole document.
    if (range.count == 0) {
        range = {0, document.frameCount};
    }
    // Handled apart because it changes the number of frames. The block effects below keep it,
    // which is why they can give document.dataBytes as the size of the output.
    if (opcode == opChangeFrequency) {
        return streamChangeFrequency(params, range, outPath);
    }
    const EffectRow* row = effectOfOpcode(opcode);
    const std::unique_ptr<BlockEffect> effect =
        makeBlockEffect(opcode, currentHeader(), params, params2, range.count);
    // Opcodes that have no row or no block effect are left to the caller before anything is
    // written.
    if (row == nullptr || effect == nullptr) {
        return StreamOutcome::notStreamed;
    }
    return writeStreamed(row->title, outPath, currentHeader(), document.dataBytes,
                         [&](StreamedOutput& output) {
                             // The first pass writes nothing: its callback only lets the effect
                             // scan the range. It has to cover the range completely before
                             // through() processes the first block, as the effect asks for a look
                             // at all the samples beforehand. Only then are the three parts
                             // written, with the frames outside the range copied as they are.
                             return (!effect->needsFirstPass() ||
                                     output.feed(range.start, range.count,
                                                 [&effect](std::span<std::uint8_t> block) {
                                                     effect->scan(block);
                                                     return true;
                                                 })) &&
                                    output.copy(0, range.start) &&
                                    output.through(range.start, range.count, *effect) &&
                                    output.copy(range.start + range.count,
                                                document.frameCount - range.start - range.count);
                         });
}

StreamOutcome streamDelete(const char* outPath) {
    AudioDocument& document = currentDocument();
    const FrameRange range = selectionOf(document);
    if (range.count == 0) {
        return writeUnchanged(outPath);
    }
    // Deleting 50 frames from frame 100 on makes the move {opDelete, 100, 50, 100, 0}: 50 frames
    // are replaced by none.
    const FrameMove move{opDelete, range.start, range.count, range.start, 0};
    followFrameMove(document, move);
    return streamLayout("Delete", move, outPath, noNewFrames);
}

StreamOutcome streamCrop(const char* outPath) {
    AudioDocument& document = currentDocument();
    const FrameRange range = selectionOf(document);
    if (range.count == 0) {
        return writeUnchanged(outPath);
    }
    // The whole document is replaced by a part of itself. Cropping 1000 frames to the 50 from
    // frame 100 on makes {opCrop, 0, 1000, 100, 50}.
    const FrameMove move{opCrop, 0, document.frameCount, range.start, range.count};
    followFrameMove(document, move);
    return streamLayout("Crop", move, outPath, noNewFrames);
}

StreamOutcome streamInsertSilence(const char* outPath) {
    AudioDocument& document = currentDocument();
    const FrameRange range = selectionOf(document);
    if (range.count == 0) {
        return writeUnchanged(outPath);
    }
    // Checked before the markers move, so a refused insertion leaves the document as it was.
    if (tooLarge((document.frameCount + range.count) * document.blockAlign)) {
        reportEdit(EditOutcome::resultTooLarge);
        return StreamOutcome::failed;
    }
    // The selection gives only the place and the length. The replaced count is 0, so the selected
    // frames stay and follow the silence.
    const FrameMove move{opInsertSilence, range.start, 0, range.start, range.count};
    followFrameMove(document, move);
    // The width matters because silence is 0 in 16-bit samples but 128 in the unsigned 8-bit
    // samples of a WAV file.
    const bool wide = currentHeader().bitsPerSample == 16;
    return streamLayout("Insert Silence", move, outPath,
                        [wide](StreamedOutput& output, std::int64_t frames) {
                            return output.silence(frames, wide);
                        });
}

namespace {

// The frames a paste changes, [start, start + frames) of the document streamed.
struct PasteWindow {
    // In frames of the streamed document. A count of zero marks a mere insertion point, which is
    // what a plain paste uses.
    std::int64_t start;
    std::int64_t frames;
};

// The window's frames as a document of their own in the next slot, made current, with nothing
// selected, so that the editor's paste runs on them as on any document; the document streamed
// stays as it is. False (shown) when the slot, the memory or the file fails.
bool holdWindowDocument(PasteWindow window) {
    const AudioDocument& source = currentDocument();
    // A copy, since currentHeader() names the new slot's header once that slot has been selected.
    // The format index is taken early for the same reason.
    const WavHeader header = currentHeader();
    if (documentTable.documentCount == maxDocuments) {
        showWarning(messages::tooManyDocuments, messages::openCaption);
        return false;
    }
    // Cannot overflow: the window is a part of a document whose own size fits in 32 bits. A plain
    // paste asks for 0 bytes and gets an empty document to paste into.
    const std::int32_t bytes = static_cast<std::int32_t>(window.frames) * header.blockAlign;
    SampleBlock samples;
    if (!samples.allocate(bytes)) {
        showWarning(messages::outOfMemoryForSamples, messages::memoryError);
        return false;
    }
    // All that can fail is done before the slot is taken, so a false return leaves the document
    // table unchanged.
    const SampleSource file(source);
    if (!file.isOpen() || !file.read(window.start, window.frames, samples.data())) {
        showWarning(messages::cannotOpenForReading, messages::errorLoadingFile);
        return false;
    }
    const std::int8_t formatIndex = source.formatIndex;
    // Takes the slot behind the last document and raises the count in one step. A true return
    // therefore obliges the caller to call releaseWindowDocument.
    selectDocument(documentTable.documentCount++);
    AudioDocument& held = *documentTable.currentDocument;
    // The template comes first, as it overwrites the whole slot; samples stored earlier would be
    // lost.
    held = documentTemplate();
    *documentTable.currentHeader = header;
    held.samples = std::move(samples);
    held.dataBytes = bytes;
    held.frameCount = static_cast<std::int32_t>(window.frames);
    held.windowLength = bytes;
    held.blockAlign = header.blockAlign;
    held.formatIndex = formatIndex;
    return true;
}

// Gives the window's slot back, with no entry of its edit left in the journal, and makes the
// document streamed current again; the window's samples as the paste left them.
SampleBlock releaseWindowDocument(int streamed) {
    // The order counts. The journal is cleared while the window is still the current document, and
    // the samples are moved out before the template overwrites them. The window must still be the
    // last slot, because lowering the count gives up exactly that one.
    forgetDocument(documentTable.currentIndex);
    SampleBlock samples = std::move(documentTable.currentDocument->samples);
    *documentTable.currentDocument = documentTemplate();
    *documentTable.currentHeader = headerTemplate;
    --documentTable.documentCount;
    selectDocument(streamed);
    return samples;
}

EditOutcome pasteIntoWindow(CommandWord command) {
    // The window is current at this point, so the paste works on it and not on the streamed
    // document.
    const int doc = documentTable.currentIndex;
    if (command == command::paste) {
        return pasteClipboard(doc);
    }
    // Whatever is neither paste nor pasteMix is taken as the subtracting mix, so callers must pass
    // no other command.
    return command == command::pasteMix ? pasteMixClipboard(doc) : pasteSubtractClipboard(doc);
}

}  // namespace

StreamOutcome streamPaste(CommandWord command, const char* outPath) {
    // The editor's own paste runs in memory on a small window document, and its result is written
    // between the untouched frames of the source. This reference stays with the streamed document
    // while the window is current.
    AudioDocument& document = currentDocument();
    if (clipboard.clipLength == 0) {
        return writeUnchanged(outPath);
    }
    const bool inserts = command == command::paste;
    const FrameRange selection = selectionOf(document);
    const std::int64_t frames = document.frameCount;
    // Counted at the document's rate, since the clipboard may have been copied at another one.
    const std::int64_t clipFrames = clipboardFramesAt(currentHeader().sampleRate);
    // Paste replaces the selection, which is simply not copied; a mix changes the frames from
    // the selection's start on that the clipboard covers.
    const PasteWindow window =
        inserts ? PasteWindow{selection.start, 0}
                : PasteWindow{selection.start, std::min(clipFrames, frames - selection.start)};
    // How many source frames the new ones replace. Take 1000 frames, a selection of 50 at frame
    // 100 and a clipboard of 30: a paste has an empty window and skips 50, leaving 980 frames; a
    // mix has a window of 30 and skips 30, leaving 1000. A mix at frame 990 is cut to the 10
    // frames that remain.
    const std::int64_t skipped = inserts ? selection.count : window.frames;
    // Only a paste can make the document longer; a mix ends with the document.
    if (inserts && tooLarge((frames - selection.count + clipFrames) * document.blockAlign)) {
        reportEdit(EditOutcome::resultTooLarge);
        return StreamOutcome::failed;
    }
    // Remembered because the window becomes the current document, and the way back needs this
    // index.
    const int streamed = documentTable.currentIndex;
    if (!holdWindowDocument(window)) {
        return StreamOutcome::failed;
    }
    // From here the slot is given back whether the paste went well or not, so the return for a
    // failure stands after the release. The frame count has to be read before it, as the release
    // resets the slot.
    const bool pastedWell = reportEdit(pasteIntoWindow(command));
    const std::int64_t pastedFrames = documentTable.currentDocument->frameCount;
    const SampleBlock pasted = releaseWindowDocument(streamed);
    if (!pastedWell) {
        return StreamOutcome::failed;
    }
    // A mix replaces the window's frames by as many mixed ones.
    const FrameMove move{opPaste, selection.start, skipped, selection.start, pastedFrames};
    // A mix changes samples but moves no frames, so markers stay where they are.
    if (inserts) {
        followFrameMove(document, move);
    }
    return streamLayout("Paste", move, outPath, [&](StreamedOutput& output, std::int64_t count) {
        // The samples were moved out of the slot into pasted, which lives until the writing is
        // over.
        return output.bytes(std::span<const std::uint8_t>(
            pasted.data(), static_cast<std::size_t>(count * document.blockAlign)));
    });
}

StreamOutcome streamGenerate(std::int64_t frames, WaveformParams waveform, const char* outPath) {
    // The current document supplies the header and is handed to the file; none of its samples are
    // read.
    AudioDocument& document = currentDocument();
    const WavHeader& header = currentHeader();
    const std::int64_t dataBytes = frames * header.blockAlign;
    // Too few frames or too many bytes are refused before anything is allocated or opened.
    if (frames < 1 || tooLarge(dataBytes)) {
        return StreamOutcome::notStreamed;
    }
    // Mixed raw into silence, the sum is the waveform itself, as New Waveform makes it.
    waveform.mixMode = mixRaw;
    const auto [first, second] = toParameters(waveform);
    const std::unique_ptr<BlockEffect> effect =
        makeBlockEffect(opMixWaveform, header, first, second, frames);
    const EffectRow* row = effectOfOpcode(opMixWaveform);
    if (effect == nullptr || row == nullptr) {
        return StreamOutcome::notStreamed;
    }
    const std::int64_t blockFrames = std::max(1, streamBlockBytes / header.blockAlign);
    SampleBlock block;
    // A waveform shorter than one block takes only what it needs.
    const std::int64_t blockBytes = std::min(frames, blockFrames) * header.blockAlign;
    if (!block.allocate(static_cast<std::int32_t>(blockBytes))) {
        showWarning(messages::outOfMemoryForSamples, messages::memoryError);
        return StreamOutcome::failed;
    }
    StreamedFile file(row->title, dataBytes);
    // This one flag steers the loop: if the file cannot be opened no block is made, and the first
    // failed write ends it.
    bool written = file.open(outPath, header, document);
    // With blocks of 4 frames, 10 frames go out as 4, 4 and 2. One effect object runs over them in
    // order, from the first frame to the last.
    for (std::int64_t done = 0; written && done < frames; done += blockFrames) {
        const std::span<std::uint8_t> samples(
            block.data(), static_cast<std::size_t>(std::min(blockFrames, frames - done) *
                                                   header.blockAlign));
        // The block is used again each time round. Without fresh silence the waveform would be
        // mixed onto the samples of the block before.
        fillSilence(samples.data(), static_cast<std::int32_t>(samples.size()), header);
        effect->process(samples);
        written = file.write(samples);
    }
    if (written && file.finish()) {
        return StreamOutcome::done;
    }
    if (!file.cancelled()) {
        showWarning(messages::cannotWrite, messages::errorSavingFile);
    }
    return StreamOutcome::failed;
}

bool copySelectionFromFile(int doc) {
    const AudioDocument& document = documentTable.documents[static_cast<std::size_t>(doc)];
    // Samples held in memory need no reading and take the ordinary copy.
    if (!document.samplesInFile) {
        return copySelection(doc);
    }
    const FrameRange range = selectionOf(document);
    // The callback must fill the room it is given with exactly range.count frames. It shows its
    // own message before it returns false, and the file is opened only if the bytes are really
    // asked for.
    return copySelectionBy(doc, [&document, range](std::uint8_t* into) {
        const SampleSource source(document);
        if (!source.isOpen() || !source.read(range.start, range.count, into)) {
            showWarning(messages::cannotOpenForReading, messages::errorLoadingFile);
            return false;
        }
        return true;
    });
}

StreamOutcome streamConvert(int formatIndex, const char* outPath) {
    AudioDocument& document = currentDocument();
    // The index is checked before it is used to look up a format.
    if (formatIndex < 0 || formatIndex >= static_cast<int>(formatList.size())) {
        return StreamOutcome::notStreamed;
    }
    // The target starts as a copy of the source header, and formatFromIndex then changes it to the
    // chosen format.
    const WavHeader from = currentHeader();
    WavHeader to = from;
    formatFromIndex(to, formatIndex);
    StreamedConversion conversion;
    if (!conversion.begin(from, to, document.frameCount)) {
        return StreamOutcome::notStreamed;
    }
    // begin() holds the result within 2 GB, as the whole path does.
    const std::int64_t outFrames = conversion.outputFrames();
    // Done before the writing, so that the file is opened with the markers already counted in
    // frames of the new rate.
    rescaleMarkers(document.markers, from.sampleRate, to.sampleRate,
                   static_cast<std::int32_t>(outFrames));
    baselineForBits(document.attributes, to.bitsPerSample);
    // A rise in rate, bits or channels makes more bytes than it takes: the block goes in
    // pieces whose results stay within the block's size.
    const std::int64_t growth = std::max<std::int64_t>(
        1, (std::int64_t{to.blockAlign} * to.sampleRate + std::int64_t{from.blockAlign} * from.sampleRate - 1) /
               (std::int64_t{from.blockAlign} * from.sampleRate));
    // Growth compares bytes per second, rounded up. From 8-bit mono at 22050 Hz to 16-bit stereo
    // at 44100 it is 176400 / 22050 = 8, so a block of 65536 bytes goes in pieces of 8192, each
    // giving about 65536 bytes. When the format shrinks, growth is 1 and the block goes whole.
    const std::size_t piece = static_cast<std::size_t>(
        std::max<std::int64_t>(1, streamBlockBytes / from.blockAlign / growth) * from.blockAlign);
    std::vector<std::uint8_t> converted;
    // Emptied even after a failed write, so no converted bytes are written twice.
    const auto writeConverted = [&converted](StreamedOutput& output) {
        const bool written = output.bytes(converted);
        converted.clear();
        return written;
    };
    return writeStreamed("Converting", outPath, to, outFrames * to.blockAlign,
                         [&](StreamedOutput& output) {
                             // Some conversions must see all the samples before they can convert
                             // the first. This pass reads the whole document and writes nothing.
                             if (conversion.needsFirstPass() &&
                                 !output.feed(0, document.frameCount,
                                              [&](std::span<const std::uint8_t> block) {
                                                  conversion.scan(block);
                                                  return true;
                                              })) {
                                 return false;
                             }
                             // Reads the document again from its first frame, this time converting
                             // and writing piece by piece.
                             const bool fed = output.feed(
                                 0, document.frameCount,
                                 [&](std::span<const std::uint8_t> block) {
                                     for (std::size_t at = 0; at < block.size(); at += piece) {
                                         conversion.feed(block.subspan(at, std::min(piece, block.size() - at)),
                                                         converted);
                                         if (!writeConverted(output)) {
                                             return false;
                                         }
                                     }
                                     return true;
                                 });
                             if (!fed) {
                                 return false;
                             }
                             // Must come after the last feed: whatever the conversion adds at the
                             // end is written here, as part of the outFrames already counted in
                             // the size.
                             return conversion.finish(converted) && writeConverted(output);
                         });
}

}  // namespace tessarune
