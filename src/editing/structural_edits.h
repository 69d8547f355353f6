// The primitives that change the length of a document's samples or write clipboard frames
// into them. Positions are frames of the operation's document; the block only grows.
#pragma once

#include <cstdint>

#include "document/document_table.h"
#include "editing/edit_operation.h"

namespace tessarune {

// Makes room for extra more bytes beyond dataBytes, growing the block to exactly that; on
// failure the document is unchanged.
[[nodiscard]] bool growSamples(AudioDocument& document, std::int32_t extra);
// Grows the block of document doc so that it can hold totalBytes without growing again.
[[nodiscard]] bool reserveSamples(int doc, std::int64_t totalBytes);

// An edit that moves frames, as its record says: range 1 [start, start + count) becomes
// count2 new frames (a crop keeps [start2, start2 + count2) of all count frames).
struct FrameMove {
    std::int8_t opcode;
    std::int64_t start;
    std::int64_t count;
    std::int64_t start2;
    std::int64_t count2;
};

// What such an edit makes of a document's frames, in order: its own frames
// [keptFirst, keptFirst + keptBefore), then `inserted` new frames, then its own frames
// [resumeAt, resumeAt + keptAfter). The document's edit and the batch tool's stream both
// follow it, the one in place, the other writing the pieces in turn.
struct FrameLayout {
    std::int64_t keptFirst = 0;
    std::int64_t keptBefore = 0;
    std::int64_t inserted = 0;
    std::int64_t resumeAt = 0;
    std::int64_t keptAfter = 0;

    std::int64_t frames() const { return keptBefore + inserted + keptAfter; }
};

// For Delete, Crop, Insert Silence and Paste on a document of documentFrames frames.
FrameLayout layoutOf(const FrameMove& move, std::int64_t documentFrames);

// What new frames an edit brings into the gap it opens: silence, the clipboard's frames
// converted to the document's channel layout on the way in, or frames already in its layout.
enum class NewFrames { silence, clipboard, sameLayout };

// Rearranges document doc's frames as the layout says, removing what it does not keep and
// filling the new frames, through the same primitives and in the same order as single removals
// and insertions; false, with nothing changed, when the block cannot grow.
[[nodiscard]] bool rearrangeFrames(int doc, const FrameLayout& layout, NewFrames newFrames,
                                   const std::uint8_t* clipData = nullptr);

void removeRange(const EditOperation& operation);
void removeSecondRange(const EditOperation& operation);

// Each inserts n frames at range 1's start; false, with nothing changed, when the block
// cannot grow.
[[nodiscard]] bool insertBytes(const EditOperation& operation, const std::uint8_t* source,
                               std::int32_t n);
[[nodiscard]] bool insertSilence(const EditOperation& operation, std::int32_t n);

// Mixes n clipboard frames, already in the document's layout, into the frames from start on.
void mixClipboard(const EditOperation& operation, const std::uint8_t* clipData, std::int32_t n);

// Replaces range 1 by its resampling to newCount frames, from the rate carried in the
// change-of-frequency parameters to the document's rate. saved holds range 1's frames.
// Grows first, so a failed growth changes nothing: false then. A resampling that ran out of
// memory or was cancelled puts the range back from saved: false too.
[[nodiscard]] bool resizeRange(const EditOperation& operation, const std::uint8_t* saved,
                               std::int32_t newCount);

// Keeps the counters and the selection consistent after a change of length.
void refreshAfterResize(int doc);

// Silence in the document's bits: the middle of the range, 0 for 16 bits and 128 for 8.
void fillSilence(std::uint8_t* gap, std::int32_t bytes, const WavHeader& header);

// memmove in pieces, showing the running work between them; it cannot stop halfway, so a
// Cancel pressed meanwhile waits for the next step that can.
void moveBytesShowingWork(std::uint8_t* to, const std::uint8_t* from, std::size_t bytes);

// The virtual rate of a change of frequency, as its parameters carry it.
std::int32_t changeFrequencyTargetRate(const ParameterBlock& params);

}  // namespace tessarune
