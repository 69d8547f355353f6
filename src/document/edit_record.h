// The record of one edit: what it does (its opcode and parameters) and on which frames.
// Every layer that builds, performs, journals or undoes edits reads it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/sample_block.h"
#include "formats/cue_markers.h"
#include "formats/wav_header.h"

namespace tessarune {

inline constexpr std::int8_t opDelete = 1;
inline constexpr std::int8_t opCrop = 2;
inline constexpr std::int8_t opMute = 5;
inline constexpr std::int8_t opQuickFadeIn = 6;
inline constexpr std::int8_t opQuickFadeOut = 7;
inline constexpr std::int8_t opFixDistortion = 8;
inline constexpr std::int8_t opInvert = 9;
inline constexpr std::int8_t opPanLeftToRight = 10;
inline constexpr std::int8_t opPanRightToLeft = 11;
inline constexpr std::int8_t opReverse = 12;
inline constexpr std::int8_t opSwapChannels = 13;
inline constexpr std::int8_t opVolume = 16;
inline constexpr std::int8_t opFade = 17;
inline constexpr std::int8_t opEcho = 18;
inline constexpr std::int8_t opVibrate = 19;
inline constexpr std::int8_t opVolumeBaseline = 20;
inline constexpr std::int8_t opChangeFrequency = 21;
inline constexpr std::int8_t opFilter = 22;
inline constexpr std::int8_t opInsertSilence = 23;
inline constexpr std::int8_t opNoiseRemoval = 24;
inline constexpr std::int8_t opPaste = 27;
// A done edit: range 2 replaced the frames held in savedData.
inline constexpr std::int8_t opReplace = 29;
inline constexpr std::int8_t opPasteMix = 30;
// A whole-document change of rate, bits or channels: the new rate in the parameters' first
// four bytes (little-endian), the new layout's format code in the fifth.
inline constexpr std::int8_t opConvertFormat = 31;
// A change of the markers alone: what changes in the parameters (editing/marker_edits), a
// label in markerLabel. Its undo exchanges savedMarkers and touches no sample.
inline constexpr std::int8_t opEditMarkers = 32;
// The waveform's effects: its settings fill params and params2 (effects/waveform_generator).
inline constexpr std::int8_t opMixWaveform = 33;
inline constexpr std::int8_t opSubtractWaveform = 34;
inline constexpr std::int8_t opModulate = 35;
// Inserts all the frames of another document of the same layout (its slot in bytes 4 to 7 of
// the parameters) at range 1's start, as Paste inserts the clipboard's: a take
// recorded into a document.
inline constexpr std::int8_t opInsertDocument = 36;
// A change of the file's tags alone: the six texts in markerLabel (formats/info_tags). Its
// undo exchanges savedChunks and touches no sample.
inline constexpr std::int8_t opEditTags = 37;

using ParameterBlock = std::array<std::uint8_t, 14>;

// What a format conversion changes besides the samples and markers: the document on the
// other side of it, which undo and redo exchange with the document's own.
struct DocumentFormat {
    WavHeader header{};
    std::int32_t dataBytes = 0;
    std::int32_t selStart = 0;
    std::int32_t selEnd = 0;
    std::int32_t selLength = 0;
    std::int32_t viewStart = 0;
};

// Range 1 is what the edit consumes, range 2 where its result lies; positions are frames.
struct EditOperation {
    std::int8_t opcode = 0;  // in the journal: negative done, positive undone, 0 empty
    std::uint8_t ownsSavedData = 0;
    std::int32_t serial = 0;
    // The serial it got when it was journaled; undo and redo renew serial, not this.
    std::int32_t firstSerial = 0;
    std::int32_t doc = 0;
    std::int32_t start = 0;
    std::int32_t count = 0;
    ParameterBlock params{};
    std::int32_t doc2 = 0;
    std::int32_t start2 = 0;
    std::int32_t count2 = 0;
    ParameterBlock params2{};  // a copy of params, or the rest of settings that pass 14 bytes
    bool subtractsClipboard = false;  // a Paste Mix of the clipboard upside down
    SampleBlock savedData;            // the bytes the edit replaced, or none
    // The document's revisions before and after the edit, which undo and redo bring back.
    std::uint64_t revisionBefore = 0;
    std::uint64_t revisionAfter = 0;
    // For an edit that moves markers: the document's markers before it, or, once it is
    // undone, after it. Undo and redo swap them with the document's. Null for other edits.
    std::unique_ptr<std::vector<CueMarker>> savedMarkers;
    // For a format conversion: the document's format and positions on the other side of it;
    // savedData then holds all its samples. Null for other edits.
    std::unique_ptr<DocumentFormat> savedFormat;
    // For a tag edit: the document's kept chunks on the other side of it. Null for other edits.
    std::unique_ptr<std::vector<KeptChunk>> savedChunks;
    // For a marker edit: the label it gives; for a tag edit, the tags it gives.
    std::string markerLabel;
};

}  // namespace tessarune
