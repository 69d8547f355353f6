/*
 * Puts the program back to its start-up state by calling each module's own reset in one fixed
 * order, in which whatever names documents is cleared before the document table is set up again.
 */
#include "program/background_load.h"
#include "program/program_state.h"

#include "document/chosen_path.h"
#include "document/document_table.h"
#include "document/sample_block.h"
#include "document/transfer_buffer.h"
#include "document/window_entries.h"
#include "editing/clipboard.h"
#include "editing/edit_operation.h"
#include "editing/format_conversion.h"
#include "editing/undo_journal.h"
#include "effects/change_frequency.h"
#include "effects/echo.h"
#include "effects/noise_removal.h"
#include "effects/silence_and_filter.h"
#include "effects/vibrate.h"
#include "effects/volume_baseline.h"
#include "effects/volume_params.h"
#include "effects/waveform_generator.h"
#include "formats/mixing.h"
#include "formats/resampling.h"
#include "playback/playback_state.h"
#include "program/crash_recovery.h"
#include "program/document_lifecycle.h"
#include "program/recent_files.h"
#include "program/recording.h"
#include "program/streamed_jobs.h"
#include "program/distribution_windows.h"
#include "program/waveform_properties.h"
#include "view/level_meter.h"
#include "view/marker_view.h"
#include "view/mouse_selection.h"
#include "view/positions.h"
#include "view/spectrogram_cache.h"
#include "view/spectrogram_drawing.h"
#include "view/typed_selection.h"
#include "view/waveform_drawing.h"

namespace tessarune {

// A take that still runs is ended by resetRecording without going through finishTake, so nothing
// is inserted into a document and no warning about the take is shown. A reset for a new module
// belongs below the journals when it needs the fresh table, and above initDocumentTable when it
// holds references into the old one.
void resetProgramState() {
    // The journals first: their entries name documents of the table.
    resetRecording();
    resetBackgroundLoads();
    resetCrashRecovery();
    resetUndoJournal();
    resetPendingOperation();
    resetClipboard();
    allocateTransferBuffer();
    resetMixing();
    resetResampling();
    resetFormatConversion();
    resetStreamedJobs();
    resetVolumeAndFadeParams();
    resetBaselineParams();
    resetEchoParams();
    resetNoiseRemovalParams();
    resetVibrateParams();
    resetFrequencyChangeParams();
    resetSilenceParams();
    resetFilterParams();
    resetWaveformProperties();
    resetDistributionWindows();
    resetWaveformSettings();
    initDocumentTable();
    resetWindowEntries();
    clearChosenPath();
    resetDocumentLifecycle();
    // Empties the list in memory and nothing else: the settings store keeps its entries, so a
    // later loadRecentFiles brings them back.
    resetRecentFiles();
    resetPositions();
    resetTypedSelection();
    resetWaveformDrawing();
    resetSpectrogramCache();
    resetSpectrogramDrawing();
    resetMouseSelection();
    resetMarkerView();
    resetLevelMeter();
    resetPlaybackState();
    setSampleAllocationLimit(-1);
}

}  // namespace tessarune
