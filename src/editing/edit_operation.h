// The record of one edit and its executor. Front ends build the pending record from the
// document's selection (in frames) and execute it; execution saves what the edit replaces,
// performs it, journals it for undo and marks the document modified.
#pragma once

#include <array>
#include <cstdint>

#include "core/sample_block.h"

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

using ParameterBlock = std::array<std::uint8_t, 14>;

// Range 1 is what the edit consumes, range 2 where its result lies; positions are frames.
struct EditOperation {
    std::int8_t opcode = 0;  // in the journal: negative done, positive undone, 0 empty
    std::uint8_t ownsSavedData = 0;
    std::int32_t serial = 0;
    std::int32_t doc = 0;
    std::int32_t start = 0;
    std::int32_t count = 0;
    ParameterBlock params{};
    std::int32_t doc2 = 0;
    std::int32_t start2 = 0;
    std::int32_t count2 = 0;
    ParameterBlock params2{};  // a copy of params; never read
    SampleBlock savedData;     // the bytes the edit replaced, or none
};

// Where front ends build; overwritten by the next one.
extern EditOperation pendingOperation;

void initOperation(std::int8_t opcode, std::int32_t doc, std::int32_t start, std::int32_t count,
                   std::int32_t doc2, std::int32_t start2, std::int32_t count2);

// Front ends, on document doc's selection. Each does nothing when there is nothing to do.
void deleteSelection(int doc);
void cropToSelection(int doc);
void runQuickEffect(int doc, std::int8_t opcode);
void runEffect(int doc, std::int8_t opcode, const ParameterBlock& first,
               const ParameterBlock& second);
void insertSilenceAtSelection(int doc, const ParameterBlock& silenceParams);
void pasteClipboard(int doc);
void pasteMixClipboard(int doc);

// Executes pendingOperation. An edit that cannot be done in full (no memory for its saved
// bytes or its growth, or a document only partly in memory) is refused with a message and
// changes nothing, journal included: false then.
bool executeOperation();

void resetPendingOperation();

}  // namespace tessarune
