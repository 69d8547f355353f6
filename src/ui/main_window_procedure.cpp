/*
 * Turns the main window's events into actions on the documents, the view, playback and recording.
 * Creation makes the controls, measures the scrollbar and runs the first layout; later size
 * changes come back through layoutControls, which sets the shared waveHeight before it refreshes
 * what is shown. Events that change the selection, or open or close documents, go through
 * stopPlayback first. Closing may still be called off while documents are being closed; only after
 * that are settings saved and resources released.
 */
#include "ui/main_window_procedure.h"

#include <array>

#include "document/chosen_path.h"
#include "document/command_ids.h"
#include "document/document_table.h"
#include "editing/undo_journal.h"
#include "platform/control_template.h"
#include "platform/main_window.h"
#include "platform/message_boxes.h"
#include "playback/playback_state.h"
#include "playback/streaming_playback.h"
#include "program/background_load.h"
#include "program/crash_recovery.h"
#include "program/distribution_windows.h"
#include "program/named_messages.h"
#include "program/document_lifecycle.h"
#include "view/marker_view.h"
#include "program/recent_files.h"
#include "program/recording.h"
#include "ui/kept_settings.h"
#include "ui/units_dialog.h"
#include "view/level_meter.h"
#include "view/mouse_selection.h"
#include "view/positions.h"
#include "view/spectrogram_cache.h"
#include "view/waveform_drawing.h"
#include "view/zoom.h"

namespace tessarune {

// The starting value holds only until createMainWindowControls measures the real scrollbar.
int scrollbarHeight = 16;

namespace {

// Client pixels; the lists' height is their own.
constexpr std::array<ControlTemplate, 13> windowControls{{
    // Each button sends its command.
    {ControlKind::iconButton, command::play, "", 2, 2, 24, 24, 301},
    {ControlKind::iconButton, command::pause, "", 26, 2, 24, 24, 302},
    {ControlKind::iconButton, command::stop, "", 50, 2, 24, 24, 303},
    {ControlKind::iconButton, command::record, "", 74, 2, 24, 24, 304},
    {ControlKind::iconButton, command::waveformProperties, "", 430, 2, 24, 24, 308},
    {ControlKind::iconButton, command::mixOptions, "", 454, 2, 24, 24, 309},
    {ControlKind::button, control::updateSelectionButton, "Update Selection", 390, 32, 100, 24},
    // Wide enough for "Time (h:mm:ss.mmm)".
    {ControlKind::dropDownList, control::unitsCombo, "", 136, 2, 152, 0},
    // Wide enough for the smallest levels of long documents, "1/65536" and beyond.
    {ControlKind::dropDownList, control::magnificationCombo, "", 354, 2, 72, 0},
    {ControlKind::positionEdit, control::startBox, "", 44, 32, 72, 24},
    {ControlKind::positionEdit, control::lengthBox, "", 184, 32, 72, 24},
    {ControlKind::positionEdit, control::endBox, "", 304, 32, 72, 24},
    {ControlKind::horizontalScrollbar, control::scrollbar, "", 0, 352, 560, 16},
}};

// Height in pixels kept free below the scrollbar for the overview strip.
constexpr int stripHeight = 128;

// The selection comes last because selected is an index into the entries just added.
void fillList(ControlId id, std::span<const std::string_view> names, int selected) {
    for (std::string_view name : names) {
        controls().addItem(id, name);
    }
    controls().selectItem(id, selected);
}

// Every command but the transport keys stops playback and a take first; the window's own
// actions that switch or close documents keep to the same rule.
void stopPlayback() {
    stopRecording();
    if (playbackState.playMode != PlayMode::stopped) {
        sendCommand(command::stop);
    }
}

// Frees the sample memory by putting an empty block in each open slot; the slots themselves and
// documentCount stay as they are.
void releaseDocuments() {
    clearJournal();
    for (int i = 0; i < documentTable.documentCount; ++i) {
        documentTable.documents[static_cast<std::size_t>(i)].samples = SampleBlock{};
    }
}

}  // namespace

void createMainWindowControls() {
    for (const ControlTemplate& control : windowControls) {
        if (!mainWindow().createControl(control)) {
            showWarning("Could not create windows controls.", "Error");
            return;
        }
    }
    fillList(control::unitsCombo, displayUnitNames, 0);
    // Keeps the unit in step with entry 0, which was just selected in the list.
    displayUnit = DisplayUnit::samples;
    // The Magnify list depends on the document and the width: the layout fills it.
    scrollbarHeight = controls().geometry(control::scrollbar).height;
    // Must follow the measurement above, since the layout computes with scrollbarHeight.
    layoutControls();
}

void layoutControls() {
    const ClientSize client = mainWindow().clientSize();
    // The waveform ends where the scrollbar begins: with a client height of 600 and a scrollbar of
    // 16, the scrollbar's top is 600 - 16 - 128 = 456 and waveHeight is 456 - waveTop.
    waveHeight = client.height - scrollbarHeight - waveTop - stripHeight;
    controls().setGeometry(control::scrollbar, {0, client.height - scrollbarHeight - stripHeight,
                                                client.width, scrollbarHeight});
    keepFitted();
    updateScrollbar();
    showPositions();
    showMagnification();
}

void mainWindowSized(SizeChange change) {
    // A minimised window keeps its last layout; one computed from a client height of 0 would give
    // a negative waveHeight.
    if (change != SizeChange::restored && change != SizeChange::maximised) {
        return;
    }
    layoutControls();
    paintMainWindow();
    postCommand(command::refreshAll);
}

void paintMainWindow() {
    // Without a canvas the painting is skipped; one that was acquired is released again right
    // after use.
    if (Canvas* canvas = mainWindow().acquireCanvas()) {
        paintView(*canvas);
        mainWindow().releaseCanvas(*canvas);
    }
}

bool mainWindowCloseRequested() {
    stopPlayback();
    // Returning here leaves the recovery journal, settings and samples untouched, but playback and
    // recording have already been stopped.
    if (!closeAllDocuments(CloseAllMode::stopAtFirstKept)) {
        return false;
    }
    endRecoveryJournal();
    saveKeptSettings();
    releaseDocuments();
    releaseDevice();
    return true;
}

void mainWindowButtonDown(int x, int y, bool shift) {
    // Tested first, so a click on the meter only clears its clip marks: it neither stops playback
    // nor reaches the selection code.
    if (levelMeterRect().contains(x, y)) {
        clearClipMarks();
        paintLevelMeter();
        return;
    }
    // A press that selects changes the selection, which stops playback as commands do.
    if (pressSelects(y)) {
        stopPlayback();
    }
    mouseButtonDown(x, y, shift);
}

void mainWindowButtonUp(int x, int y) {
    // Finishes the selection before the distribution windows are told to follow it.
    mouseButtonUp(x, y);
    followDistributionWindows();
}

void mainWindowContextMenu(int x, int y) {
    static constexpr PopupItem markerItems[] = {
        {command::renameMarker, "Rename Marker..."},
        {command::deleteMarker, "Delete Marker"},
    };
    if (!pressSelects(y)) {
        return;
    }
    // Shared with the Markers dialog, which chooses this marker when it loads and then resets the
    // value. A press beside a marker leaves it empty.
    markerAtPointer = markerAtColumn(*documentTable.currentDocument, x);
    if (markerAtPointer) {
        mainWindow().popUpMenu(x, y, markerItems);
    }
}

void mainWindowTimer(int id) {
    if (id == playTimer) {
        playbackTimerTick();
    } else if (id == recordTimer) {
        recordingTimerTick();
    } else if (id == loadTimer) {
        loadTimerTick();
    } else if (id == spectrogramTimer) {
        // A redraw is asked for only when the tick reports something to show.
        if (spectrogramTimerTick()) {
            postCommand(command::redrawWaveform);
        }
    } else {
        // Any other id is treated as the selection timer, so a new timer needs its own branch
        // above.
        selectionTimerTick();
    }
}

void openNamedFiles(std::span<const std::string> paths) {
    for (const std::string& path : paths) {
        stopPlayback();
        // Lives until the end of this pass, so it covers the warnings of this one file; the flag
        // tells it whether several files were named.
        const WarningsNaming naming(path, paths.size() > 1);
        // A path that cannot be stored is skipped and the loop goes on with the next file.
        if (storeChosenPath(path)) {
            openAndNoteChosenPath();
        }
    }
}

}  // namespace tessarune
