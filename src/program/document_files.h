// Reading a WAV file into the current document and writing the current document back.
#pragma once

#include <cstdint>
#include <cstdio>

#include "document/document_table.h"
#include "formats/wav_reader.h"

namespace tessarune {

class SoundStatistics;

// Data up to this size is always held whole.
inline constexpr std::int32_t wholeLoadBytes = 8'388'608;
// What is held of a file whose whole data could not be allocated.
inline constexpr std::int32_t sampleWindowBytes = 4'194'304;

// Whether a WAV file's samples are held in memory, as the window always holds them, or left
// in the file for a batch job that streams them (samplesInFile); a file of another format is
// always decoded into memory.
enum class SampleHolding { inMemory, inFile };

// Reads the file named by chosenPath, already open for reading, into the current slot,
// which the caller has reset from the templates. Shows the reason when the file is refused
// or could not be loaded and returns false; the caller then gives the slot back.
// A file the own reader refuses for its format, or that is no WAV file, is decoded through
// libsndfile into a 16-bit document (8-bit for an 8-bit source) that remembers its source.
// The load is long work; a cancelled one returns false without a message.
bool readWavFile(std::FILE* file, SampleHolding holding = SampleHolding::inMemory);

// The estimate of peakLevel and topFrequency from the samples, held or where they lie in the
// document's file. Opening a file leaves them as the template has them unless the file stores
// its block: only info reads them. False, shown, when the file does not give the samples.
// Statistics, when given, measure the very same pieces in the same pass.
bool estimateAttributes(AudioDocument& document, const WavHeader& header,
                        SoundStatistics* statistics = nullptr);

// Feeds the document's samples, held or where they lie in its file, to statistics in one pass.
// False, shown, when the file does not give them.
bool measureSamples(const AudioDocument& document, SoundStatistics& statistics);

// Reads up to length data bytes from data byte start on into the start of samples; false
// when the file did not deliver them or the running work was cancelled.
bool loadSampleWindow(AudioDocument& document, std::int32_t start, std::int32_t length,
                      std::FILE* file);

// Loads the samples of document doc that were left in its file; false, shown, when the memory
// or the file does not give them. True at once when they are held already.
bool holdSamplesInMemory(int doc);

// Sets what writeWavFile writes from the extension of the current document's path: FLAC,
// Ogg Vorbis or AIFF for theirs, WAV for any other. Save As and the batch tool call it.
void chooseFileKindFromPath();

// The header as the editor saves sample data of dataBytes: the canonical sizes, and the
// byte rate the format makes.
WavHeader headerForSaving(WavHeader header, std::int64_t dataBytes);
// The attribute block a save writes: the document's own, when it has one; otherwise none.
const AttributeBlock* attributesForSaving(const AudioDocument& document);

// Whether writing the document to path would put its samples over the finer ones of the
// file it was decoded from (the same file, under any name).
bool wouldCoarsenSource(const AudioDocument& document, const char* path);

// Writes the current document to its path. Only a complete write clears modified; any
// failure is shown and leaves an existing file as it was; false then. With no document open
// it does nothing and returns true.
// The own writer writes WAV; libsndfile the document's other file kinds.
// The save is long work; a cancelled one leaves the old file and no temporary one, and
// returns false without a message.
bool writeWavFile();

}  // namespace tessarune
