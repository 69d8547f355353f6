// The batch tool's jobs on a document whose samples were left in its file: the result is
// written block by block as it is computed, through a bounded buffer, and is byte for byte the
// file that the same edit on the whole document and its save would give.
#pragma once

#include <cstdint>

#include "document/edit_record.h"
#include "effects/waveform_generator.h"
#include "platform/commands.h"

namespace tessarune {

// Input bytes handled at a time; tests make it small to put block ends everywhere.
inline constexpr std::int32_t startupStreamBlockBytes = 1 << 20;
extern std::int32_t streamBlockBytes;
void resetStreamedJobs();

// What came of a streamed job. notStreamed: nothing was written or shown, and the caller holds
// the samples in memory and runs the job as the editor does. failed: shown.
enum class StreamOutcome { done, failed, notStreamed };

// Each works on the current document, whose samples are in its file, as the editor's command
// works on its selection, and writes the result as a WAV file to outPath.
StreamOutcome streamEffect(std::int8_t opcode, const ParameterBlock& params,
                           const ParameterBlock& params2, const char* outPath);
StreamOutcome streamDelete(const char* outPath);
StreamOutcome streamCrop(const char* outPath);
// Silence of the selection's length at its start, as Insert Silence takes it from the dialog.
StreamOutcome streamInsertSilence(const char* outPath);
// Paste, Paste Mix or Paste Subtract of the clipboard.
StreamOutcome streamPaste(CommandWord command, const char* outPath);
// The whole document in the standard format at formatIndex of the format list.
StreamOutcome streamConvert(int formatIndex, const char* outPath);

// frames frames of the waveform into the current document, new and empty, written straight to
// outPath a block at a time: the file New Waveform and its save give. failed: shown.
StreamOutcome streamGenerate(std::int64_t frames, WaveformParams waveform, const char* outPath);

// Copy, from document doc's file: the clipboard holds its selection afterwards. An empty
// selection leaves it as it was. False, shown, when the file or the memory fails.
bool copySelectionFromFile(int doc);

}  // namespace tessarune
