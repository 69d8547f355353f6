// The open sound documents: fifty slots of a document record and its WAV header, and the
// current document, through which nearly every operation works.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/peak_cache.h"
#include "document/sample_block.h"
#include "formats/attribute_block.h"
#include "formats/cue_markers.h"
#include "formats/kept_chunks.h"
#include "formats/sound_file.h"
#include "formats/wav_header.h"
#include "platform/open_file.h"

namespace tessarune {

inline constexpr int maxDocuments = 50;

// A NUL-terminated path of up to 4095 bytes, the longest path this platform opens.
inline constexpr std::size_t maxPathBytes = 4095;
using PathText = std::array<char, maxPathBytes + 1>;

// How the title names a file that is not a plain WAV file: "FLAC 24-bit", NUL-terminated.
using SourceText = std::array<char, 48>;

// Copies text into path, cut to what fits, always NUL-terminated.
void copyPath(PathText& path, std::string_view text);
// The same for a source format's name.
void copySourceText(SourceText& source, std::string_view text);

// One sound. Positions and lengths are bytes, multiples of blockAlign; selEnd is the offset
// of the last selected frame. The initial values are those of an empty slot.
struct AudioDocument {
    SampleBlock samples;     // raw PCM exactly as in a WAV file
    PathText path{};         // file path, or the bare name of a new document
    bool untitled = false;   // a new document never saved: its path names no file yet
    std::int32_t frameCount = 0;  // dataBytes / blockAlign
    std::int32_t dataBytes = 0;
    std::int32_t selStart = 0;
    std::int32_t selEnd = 0;
    std::int32_t selLength = 0;  // 0: no selection
    std::uint16_t blockAlign = 4;
    std::int32_t viewStart = 0;
    float magnification = 1.0f;
    // The magnification follows the window's width and the length: the whole document in view.
    bool magnifiedToFit = false;
    // The waveform area shows the sound's spectrogram instead of its waveform.
    bool showsSpectrogram = false;
    std::int32_t windowStart = 0;   // always 0
    std::int32_t windowLength = 0;  // data bytes held in memory from windowStart
    std::int64_t dataOffset = 44;   // position of the first sample byte in the source file
    bool modified = false;
    // Every change of the samples gives a new revision; modified is revision != savedRevision
    // once the change is undone back to the saved state.
    std::uint64_t revision = 0;
    std::uint64_t savedRevision = 0;
    std::int8_t formatIndex = 11;  // -1: none of the standard formats
    AttributeBlock attributes = attributeTemplate;
    // The attributes are the file's own "ATTR" block, kept as stored; otherwise nothing has
    // estimated them until something asks.
    bool attributesStored = false;
    // The opened file's other chunks, written back when the document is saved; the markers
    // are its cue points, which follow the edits.
    std::vector<KeptChunk> keptChunks;
    std::vector<CueMarker> markers;
    // Filled when the view first needs it; a cache, so reading a document may bring it up to date.
    mutable PeakCache peaks;
    // What the file at path holds when it is not an 8- or 16-bit PCM WAV file; empty otherwise.
    SourceText sourceFormat{};
    // The samples of that file when they are finer than the document's ("24-bit",
    // "32-bit float"): writing over the file would lose them. Empty otherwise.
    SourceText finerSource{};
    // Decoded on open from another format: Save asks for a new name instead of replacing the
    // original with what the editor holds.
    bool decodedSource = false;
    // What Save writes to path.
    SoundFileKind fileKind = SoundFileKind::wav;
    // The samples were left in the file, from dataOffset on, for a batch job that streams
    // them; nothing is held in memory until it asks. The file stays open, so that what is
    // streamed is what was opened even if another file takes its name meanwhile.
    bool samplesInFile = false;
    OpenFile sampleFile;
    // The samples past windowLength still arrive from this file while the window shows what
    // has come; closed once all are held.
    OpenFile arrivingFrom;
    // The document's number in the crash-recovery journal; 0 while nothing keeps it.
    std::int64_t recoveryId = 0;
};

// A fresh slot's contents.
inline AudioDocument documentTemplate() { return AudioDocument{}; }

// When memory did not allow a file to be loaded whole, only its start is held; such a
// document can be looked at but not edited or saved.
inline bool isPartlyLoaded(const AudioDocument& document) {
    return document.windowLength < document.dataBytes;
}
// The rest of the document's samples is still being read from its file.
inline bool isLoading(const AudioDocument& document) { return document.arrivingFrom.isOpen(); }
// Memory allowed only the start of the samples: a document whose samples stay in its file
// holds none of them on purpose, and one still loading will hold them all.
inline bool holdsOnlyStart(const AudioDocument& document) {
    return !document.samplesInFile && !isLoading(document) && isPartlyLoaded(document);
}
// The bytes of the document in memory from its first frame on, which may be looked at and
// played.
inline std::int64_t bytesHeldFromStart(const AudioDocument& document) {
    return document.windowStart == 0 ? std::min(document.dataBytes, document.windowLength) : 0;
}

// A change of the samples: a revision no other state of any document has had.
void markChanged(AudioDocument& document);
// The document's samples were written to its file as they are.
void markSaved(AudioDocument& document);
// Undo and redo bring back the revision of the state they restore.
void returnToRevision(AudioDocument& document, std::uint64_t revision);

struct DocumentTable {
    std::array<AudioDocument, maxDocuments> documents;
    std::array<WavHeader, maxDocuments> headers;
    // The open documents occupy slots 0 to documentCount - 1.
    std::int32_t documentCount = 0;
    std::int32_t currentIndex = 0;
    AudioDocument* currentDocument = &documents[0];
    WavHeader* currentHeader = &headers[0];
};

extern DocumentTable documentTable;

// The only way the current document changes. No check: callers pass 0 to 49.
void selectDocument(int index);

// Fills every slot from the templates (freeing any samples), with no document open and
// slot 0 current.
void initDocumentTable();

// The file-name part of a path: the characters after the last '/'. A separator in the first
// character is not taken as one, so "/a.wav" is returned whole. Null for a null or empty
// path, or one without a NUL within its buffer.
const char* fileNameOfPath(const char* path);
// What a message calls the file at path: its file name, or the path itself when it has none.
std::string fileNameOrPath(const char* path);

// The slot of the open document whose path is path, or -1.
int openIndexOf(const char* path);

}  // namespace tessarune
