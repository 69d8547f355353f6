// The life of a document from New or Open to Close, saving under its name or another, and
// the question asked before a modified document is closed.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/message_boxes.h"
#include "program/document_files.h"

namespace tessarune {

// Numbers the names of new documents: Untitled1, Untitled2, ... never reused in a run.
extern std::int32_t untitledCounter;

// An empty document of the standard format at index (-1 means 44100 Hz 16-bit stereo) in
// the next slot, made current. At fifty documents it says there is no room.
void newDocument(int formatIndex);
// An empty untitled document named name in format's layout, in the next slot, made current and
// listed in the Window menu but not yet kept by crash recovery; false (after saying so under
// caption) at fifty documents.
bool addUntitledDocument(const WavHeader& format, std::string_view name,
                         std::string_view caption);

// Brings the file named in chosenPath into a slot and makes it current. A path that is
// already open only becomes current; at fifty documents it says there is no room. A file that
// cannot be opened or is refused leaves the table as it was. The batch tool's streamed jobs
// leave a WAV file's samples in the file.
void openDocument(SampleHolding holding = SampleHolding::inMemory);

// Closes the current document, asking first when it is modified. It stays open when the
// user cancels or when saving it after Yes fails. The last slot's document moves into the
// freed slot.
void closeDocument();
// Closes the current document without asking, whatever it holds.
void discardCurrentDocument();

// Closes every document, last slot first, each as Close does. From the menu a document that
// stays open does not stop the others; for the program's exit it stops the loop, and false
// says that documents remain.
enum class CloseAllMode { closeWhatCan, stopAtFirstKept };
bool closeAllDocuments(CloseAllMode mode);

// Writes the current document to its path; Save As for a new document, which has none yet.
// True when it was written.
bool saveDocument();
// Asks for a new name, renames the document and writes it; true when it was written. A
// cancelled chooser or a failed write leaves the document's name as it was.
bool saveDocumentAs();
// Saves every modified document, each as Save does, and leaves the current one current.
void saveAllDocuments();

// "The file ... was not saved.  Save now?"
Answer confirmSave();

void resetDocumentLifecycle();

}  // namespace tessarune
