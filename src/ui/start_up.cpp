/*
 * Brings the program up in a fixed order and gives up with false when memory, the device or the
 * dialogs fail.
 */
#include "ui/start_up.h"

#include <new>

#include "platform/main_window.h"
#include "platform/message_boxes.h"
#include "playback/streaming_playback.h"
#include "program/crash_recovery.h"
#include "program/program_state.h"
#include "program/recent_files.h"
#include "program/recording.h"
#include "ui/dialog_table.h"
#include "ui/kept_settings.h"
#include "ui/main_window_procedure.h"

namespace tessarune {

bool startProgram(std::span<const std::string> files) {
    // The document table from its templates, the clipboard's buffer and every setting's
    // default.
    try {
        resetProgramState();
    } catch (const std::bad_alloc&) {
        showWarning("Not enough memory!", "Out of Memory Error");
        return false;
    }
    resetDialogSettings();

    createMainWindowControls();
    // Loading comes after both resets, which would otherwise put the defaults back over the kept
    // settings.
    loadKeptSettings();
    loadRecentFiles();
    mainWindow().show();
    paintMainWindow();
    if (!startDevice()) {
        return false;
    }

    if (!createDialogs()) {
        return false;
    }
    // The lists belong to the dialogs' controls, so the dialogs have to exist by now.
    fillDialogLists();
    startRecoveryJournal();
    offerRecovery();
    offerUnfinishedTakes();
    openNamedFiles(files);
    return true;
}

}  // namespace tessarune
