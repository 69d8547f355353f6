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

void removeRange(const EditOperation& operation);
void removeSecondRange(const EditOperation& operation);

// Each inserts n frames at range 1's start; false, with nothing changed, when the block
// cannot grow.
[[nodiscard]] bool insertBytes(const EditOperation& operation, const std::uint8_t* source,
                               std::int32_t n);
// The clipboard frames are converted to the document's channel layout on the way in.
[[nodiscard]] bool insertClipboard(const EditOperation& operation, const std::uint8_t* clipData,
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

// The virtual rate of a change of frequency, as its parameters carry it.
std::int32_t changeFrequencyTargetRate(const ParameterBlock& params);

}  // namespace tessarune
