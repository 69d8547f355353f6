// Crash recovery for the window: what every open document holds stays recoverable from its
// source and its completed edits, kept in a journal on disk (recovery_store) that belongs to
// this running editor. The engine is exact to the byte, so doing the same edits again on the
// same source gives the same document. A start after an editor that did not end cleanly offers
// its unsaved changes; a clean end, Close and Save remove what was kept.
//
// Nothing here runs until startRecoveryJournal: the batch tool keeps no journal.
#pragma once

#include <cstdint>
#include <string>

#include "program/recovery_store.h"

namespace tessarune {

// $XDG_STATE_HOME/tessarune, or ~/.local/state/tessarune.
std::string recoveryFolder();

// Starts this editor's journal. One that cannot be made is shown once and turns recovery off;
// editing goes on.
void startRecoveryJournal();
// Offers the unsaved changes of editors that did not end cleanly, and opens what the user
// recovers. A journal that cannot be recovered is reported and never stops the start.
void offerRecovery();
// The editor ends cleanly: its journal goes.
void endRecoveryJournal();
bool recoveryJournalRunning();

// What became of document doc, each acknowledged once it is on the disk. Nothing while no
// journal runs.
void journalDocumentAdded(int doc);  // New, or a file opened
void journalEditDone();              // lastDoneEdit(), on its document
// A recorded take became document doc; its finished take file at takePath is kept as its base
// (moved, so it is no longer at takePath) or copied.
void journalTakeAdded(int doc, const std::string& takePath);
// Undo or redo did the entry first journaled as firstSerial (0: did nothing).
void journalUndoStep(int doc, std::int32_t firstSerial, RecoveryStepKind kind);
// A save of document doc to path begins, or failed (saved false); journalDocumentSaved ends a
// save that succeeded.
void journalSaveBegins(int doc, const char* path);
void journalSaveFailed(int doc);
void journalDocumentSaved(int doc);
void journalDocumentClosed(int doc);

// Ends a running journal as a clean end does; for tests.
void resetCrashRecovery();

}  // namespace tessarune
