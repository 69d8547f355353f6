#include "program/background_load.h"
#include "program/command_dispatcher.h"

#include <array>
#include <string>
#include <vector>
#include <optional>

#include "document/chosen_path.h"
#include "document/command_ids.h"
#include "document/dialog_windows.h"
#include "document/document_table.h"
#include "document/messages.h"
#include "document/window_entries.h"
#include "editing/clipboard.h"
#include "editing/edit_operation.h"
#include "editing/format_conversion.h"
#include "editing/undo_journal.h"
#include "effects/waveform_generator.h"
#include "formats/mixing.h"
#include "formats/sample_cursor.h"
#include "platform/controls.h"
#include "platform/help_windows.h"
#include "platform/main_window.h"
#include "platform/message_boxes.h"
#include "playback/playback_state.h"
#include "playback/streaming_playback.h"
#include "program/crash_recovery.h"
#include "program/document_lifecycle.h"
#include "program/named_messages.h"
#include "program/edit_reports.h"
#include "program/marker_commands.h"
#include "program/recent_files.h"
#include "program/recording.h"
#include "program/srf_batches.h"
#include "program/distribution_windows.h"
#include "program/frequency_distribution.h"
#include "program/peak_distribution.h"
#include "program/waveform_document.h"
#include "program/waveform_properties.h"
#include "view/marker_view.h"
#include "view/cursor_keys.h"
#include "view/mouse_selection.h"
#include "view/positions.h"
#include "view/spectrogram_drawing.h"
#include "view/typed_selection.h"
#include "view/waveform_drawing.h"
#include "view/zoom.h"

namespace tessarune {

namespace {

constexpr std::array effectCommandTable{
    // The Quick Effects submenu: run at once.
    EffectCommand{command::mute, opMute, 0},
    EffectCommand{command::quickFadeIn, opQuickFadeIn, 0},
    EffectCommand{command::quickFadeOut, opQuickFadeOut, 0},
    EffectCommand{command::fixDistortion, opFixDistortion, 0},
    EffectCommand{command::invert, opInvert, 0},
    EffectCommand{command::panLeftToRight, opPanLeftToRight, 0},
    EffectCommand{command::panRightToLeft, opPanRightToLeft, 0},
    EffectCommand{command::reverse, opReverse, 0},
    EffectCommand{command::swapChannels, opSwapChannels, 0},
    // The Effects menu's dialogs.
    EffectCommand{command::adjustVolumeBaseline, opVolumeBaseline, dialog::volumeBaseline},
    EffectCommand{command::changeFrequency, opChangeFrequency, dialog::changeFrequency},
    EffectCommand{command::echo, opEcho, dialog::echo},
    EffectCommand{command::fade, opFade, dialog::fade},
    EffectCommand{command::filter, opFilter, dialog::filter},
    EffectCommand{command::insertSilence, opInsertSilence, dialog::insertSilence},
    EffectCommand{command::noiseRemoval, opNoiseRemoval, dialog::noiseRemoval},
    EffectCommand{command::vibrate, opVibrate, dialog::vibrate},
    EffectCommand{command::volume, opVolume, dialog::volume},
    // The Waveform menu's.
    EffectCommand{command::modulate, opModulate, dialog::modulate},
};

template <typename Matches>
const EffectCommand* findEffectCommand(Matches matches) {
    for (const EffectCommand& row : effectCommandTable) {
        if (matches(row)) {
            return &row;
        }
    }
    return nullptr;
}

// What changes neither a document nor the selection lets playback go on: the transport,
// the redraws, looking elsewhere (zooming, the unit, the manual, the command index), and the
// position boxes' notifications that only note what the user typed. Enter in a box applies
// it, as Update Selection does.
bool leavesPlaybackRunning(CommandWord word) {
    switch (commandIdOf(word)) {
        case command::play:
        case command::pause:
        case command::stop:
        case command::playOrStop:
        case command::refreshAll:
        case command::redrawOverview:
        case command::redrawWaveform:
        case command::zoomIn:
        case command::zoomOut:
        case command::zoomToSelection:
        case command::zoomToFit:
        case command::spectrogram:
        case command::spectrogramLogFrequency:
        case command::pageBack:
        case command::pageOn:
        case command::leavePositionBox:
        case command::units:
        case command::helpContents:
        case command::helpIndex:
        case control::startBox:
        case control::lengthBox:
        case control::endBox:
            return notificationOf(word) != notification::enterPressed;
        case control::unitsCombo:
        case control::magnificationCombo:
            return true;
        default:
            return false;
    }
}

// A take goes on through its own transport keys and what only looks: Play ends it, so that
// playing and recording never run at once.
bool leavesTakeRunning(CommandWord word) {
    switch (commandIdOf(word)) {
        case command::record:
        case command::pause:
        case command::stop:
        case command::playOrStop:
            return true;
        case command::play:
            return false;
        default:
            return leavesPlaybackRunning(word);
    }
}

// Commands that only look at the documents, open or close them, leave their loads running;
// every other one needs the samples and waits for them.
bool leavesLoadRunning(CommandWord word) {
    const CommandWord id = commandIdOf(word);
    // The documents' entries, the recent files, the drawing and the controls.
    if (id >= command::firstDocument) {
        return true;
    }
    switch (id) {
        case command::newFile:
        case command::open:
        case command::close:
        case command::closeAll:
        case command::windowCloseAll:
        case command::exit:
        case command::selectAll:
        case command::zoomIn:
        case command::zoomOut:
        case command::zoomToSelection:
        case command::zoomToFit:
        case command::cursorToStart:
        case command::cursorToEnd:
        case command::cursorLeft:
        case command::cursorRight:
        case command::extendToStart:
        case command::extendToEnd:
        case command::extendLeft:
        case command::extendRight:
        case command::pageBack:
        case command::pageOn:
        case command::leavePositionBox:
        case command::nextMarker:
        case command::previousMarker:
        case command::units:
        case command::mixOptions:
        case command::recordOptions:
        case command::helpContents:
        case command::helpIndex:
        case command::about:
            return true;
        default:
            return false;
    }
}

// The range follows the table: with three documents open it covers firstDocument to firstDocument
// + 2, and with none it is empty.
bool isDocumentEntry(CommandWord id) {
    return id >= command::firstDocument &&
           id < command::firstDocument + static_cast<CommandWord>(documentTable.documentCount);
}

// refreshAll is among the commands that leave playback running, so a refresh still waiting does
// not stop what the user starts next.
void refreshLater() { postCommand(command::refreshAll); }

// Every file chosen, in the order chosen, until the table is full.
void openChosenFiles() {
    const std::vector<std::string> paths =
        chooseOpenFiles("Open Sound File", soundFileFilters, "wav");
    for (const std::string& path : paths) {
        const int countBefore = documentTable.documentCount;
        const WarningsNaming naming(path, paths.size() > 1);
        if (storeChosenPath(path)) {
            openAndNoteChosenPath();
        }
        if (countBefore == maxDocuments && documentTable.documentCount == maxDocuments) {
            break;
        }
    }
}

void closeCurrentDocument() {
    if (documentTable.documentCount > 0) {
        closeDocument();
        refreshLater();
    }
}

void selectAll() {
    AudioDocument& document = *documentTable.currentDocument;
    if (document.dataBytes == 0) {
        return;
    }
    document.selStart = 0;
    document.selLength = document.dataBytes;
    // selEnd is the first byte of the last frame, not one past it: 400 bytes at 4 a frame give
    // 396.
    document.selEnd = document.selLength - document.blockAlign;
    refreshLater();
}

// The removed range leaves a cursor where it began, not a selection over the sound that
// moved in, which a second Delete would remove as well.
void removeSelection() {
    AudioDocument& document = *documentTable.currentDocument;
    const std::int32_t start = document.selStart;
    const EditOutcome outcome = deleteSelection(documentTable.currentIndex);
    if (outcome == EditOutcome::done) {
        placeCursor(document, start);
    }
    reportEdit(outcome);
    refreshLater();
}

void cut() {
    // A selection the clipboard cannot hold is not deleted either.
    if (copySelection(documentTable.currentIndex)) {
        removeSelection();
    } else {
        refreshLater();
    }
}

// Escape in a position box: what was typed is dropped and the keys go back to the waveform.
void leavePositionBox() {
    mainWindow().takeFocus();
    showPositions();
    resetTypedSelection();
}

void pasteSubtract() {
    reportEdit(pasteSubtractClipboard(documentTable.currentIndex));
    refreshLater();
}

void crop() {
    AudioDocument& document = *documentTable.currentDocument;
    // With no selection there is nothing to crop to, and going on would move the cursor to the
    // start for no reason.
    if (document.dataBytes == 0 || document.selLength == 0) {
        return;
    }
    reportEdit(cropToSelection(documentTable.currentIndex));
    // The old offsets counted from the start of the uncropped data, so the selection is cleared
    // and the cursor put at 0. This happens whatever reportEdit returns.
    document.selStart = 0;
    document.selEnd = 0;
    document.selLength = 0;
    refreshLater();
}

// A quick effect runs at once on the selection; the others ask for their settings first.
void startEffect(const EffectCommand& effect) {
    if (effect.dialog == 0) {
        reportEdit(runQuickEffect(documentTable.currentIndex, effect.opcode));
        refreshLater();
    } else {
        showDialog(effect.dialog);
    }
}

// Convert to Stereo and Convert to Mono keep the rate and the bits.
void convertChannelsOfCurrent(int channels) {
    const int doc = documentTable.currentIndex;
    const WavHeader& header = *documentTable.currentHeader;
    reportEdit(convertLayout(doc, formatCodeOf(header.channels, header.bitsPerSample),
                             formatCodeOf(channels, header.bitsPerSample)));
    refreshLater();
}

// The six rate and bit conversions keep the channels.
void convertRateAndBitsOfCurrent(std::uint32_t rate, int bits) {
    const int doc = documentTable.currentIndex;
    const WavHeader& header = *documentTable.currentHeader;
    reportEdit(convertFormat(doc, header.sampleRate,
                             formatCodeOf(header.channels, header.bitsPerSample), rate,
                             formatCodeOf(header.channels, bits)));
    refreshLater();
}

// Mix and Subtract Waveform: over the selection, or with only a cursor, over a length the
// dialog asks for.
void applyWaveform(std::int8_t opcode, DialogId lengthDialog) {
    if (documentTable.documentCount == 0) {
        return;
    }
    const AudioDocument& document = *documentTable.currentDocument;
    if (document.selLength == 0 && document.dataBytes != 0) {
        showDialog(lengthDialog);
        return;
    }
    (void)mixWaveformIntoSelection(documentTable.currentIndex, opcode);
    refreshLater();
}

void showFeatureMessage() {
    showWarning(messages::advancedFeature, messages::featureUnavailable);
}

// Draws on the client area when a canvas can be had; without one the drawing is skipped.
template <typename Draw>
void drawOnCanvas(Draw draw) {
    // The canvas is given back as soon as draw returns, so draw must not keep the reference.
    if (Canvas* canvas = mainWindow().acquireCanvas()) {
        draw(*canvas);
        mainWindow().releaseCanvas(*canvas);
    }
}

// Undo and Redo are greyed when the current document has nothing to take back or repeat.
void greyUndoItems() {
    // With no document open, canUndo and canRedo are not called at all, as there is no document
    // for the index to name.
    const bool open = documentTable.documentCount > 0;
    mainWindow().setMenuItemEnabled(command::undo, open && canUndo(documentTable.currentIndex));
    mainWindow().setMenuItemEnabled(command::redo, open && canRedo(documentTable.currentIndex));
}

// The whole view (the painting sets the title), then the scrollbar, the magnification and
// the position boxes. Every change of a document's modified flag is followed by this
// refresh, so the Window menu follows the flag from here.
void refreshAll() {
    showModifiedInWindowEntries();
    // Comes before the painting, so that the picture, the scrollbar and the boxes all show the
    // view it leaves.
    keepFitted();
    drawOnCanvas([](Canvas& canvas) { paintView(canvas); });
    updateScrollbar();
    showMagnification();
    showPositions();
    greyUndoItems();
}

void dispatchUserCommand(CommandWord id) {
    switch (id) {
        case command::newFile:
            showDialog(dialog::newWaveFile);
            clearChosenPath();
            break;
        case command::open:
            openChosenFiles();
            break;
        case command::close:
            closeCurrentDocument();
            break;
        case command::closeAll:
        case command::windowCloseAll:
            closeAllDocuments(CloseAllMode::closeWhatCan);
            break;
        case command::save:
            saveDocument();
            break;
        case command::saveAs:
            saveDocumentAs();
            break;
        case command::saveAll:
            saveAllDocuments();
            break;
        case command::exit:
            mainWindow().postClose();
            break;
        case command::undo:
            journalUndoStep(documentTable.currentIndex, undo(documentTable.currentIndex),
                            RecoveryStepKind::undo);
            break;
        case command::redo:
            journalUndoStep(documentTable.currentIndex, redo(documentTable.currentIndex),
                            RecoveryStepKind::redo);
            break;
        case command::cut:
            cut();
            break;
        case command::copy:
            copySelection(documentTable.currentIndex);
            break;
        case command::paste: {
            // The view shows where the pasted part begins.
            const std::int32_t pasteStart = documentTable.currentDocument->selStart;
            if (reportEdit(pasteClipboard(documentTable.currentIndex))) {
                bringIntoView(*documentTable.currentDocument, pasteStart);
            }
            refreshLater();
            break;
        }
        case command::pasteMix:
            reportEdit(pasteMixClipboard(documentTable.currentIndex));
            refreshLater();
            break;
        case command::pasteSubtract:
            pasteSubtract();
            break;
        case command::deleteSelection:
            removeSelection();
            break;
        case command::cropToSelection:
            crop();
            break;
        case command::selectAll:
            selectAll();
            break;
        case command::addMarker:
            addMarkerAtCursor();
            break;
        case command::markers:
            markerAtPointer.reset();
            showDialog(dialog::markers);
            break;
        case command::renameMarker:
            // The list opens on the marker of the context menu.
            showDialog(dialog::markers);
            break;
        case command::deleteMarker:
            deleteMarkerAtPointer();
            break;
        case command::nextMarker:
            goToNeighbourMarker(+1);
            break;
        case command::previousMarker:
            goToNeighbourMarker(-1);
            break;
        case command::dropDraggedMarker:
            dropDraggedMarker();
            break;
        case command::convertToStereo:
            convertChannelsOfCurrent(2);
            break;
        case command::convertToMono:
            convertChannelsOfCurrent(1);
            break;
        case command::convertTo11025Hz8Bit:
            convertRateAndBitsOfCurrent(11025, 8);
            break;
        case command::convertTo11025Hz16Bit:
            convertRateAndBitsOfCurrent(11025, 16);
            break;
        case command::convertTo22050Hz8Bit:
            convertRateAndBitsOfCurrent(22050, 8);
            break;
        case command::convertTo22050Hz16Bit:
            convertRateAndBitsOfCurrent(22050, 16);
            break;
        case command::convertTo44100Hz8Bit:
            convertRateAndBitsOfCurrent(44100, 8);
            break;
        case command::convertTo44100Hz16Bit:
            convertRateAndBitsOfCurrent(44100, 16);
            break;
        case command::play:
            playCommand();
            break;
        // While a take runs the transport keys are the take's.
        case command::pause:
            takeRuns() ? pauseRecording() : pauseCommand();
            break;
        case command::stop:
            takeRuns() ? stopRecording() : stopCommand();
            break;
        case command::playOrStop:
            takeRuns() ? stopRecording() : playOrStopCommand();
            break;
        case command::record:
            recordCommand();
            break;
        case command::recordOptions:
            showDialog(dialog::recordOptions);
            break;
        case command::zoomIn:
            zoomIn();
            break;
        case command::zoomOut:
            zoomOut();
            break;
        case command::zoomToSelection:
            zoomToSelection();
            break;
        case command::zoomToFit:
            zoomToFit();
            break;
        case command::spectrogram:
            toggleSpectrogram();
            break;
        case command::spectrogramLogFrequency:
            toggleSpectrogramLogFrequency();
            break;
        case command::cursorToStart:
            moveCursor(CursorMove::toStart, false);
            break;
        case command::cursorToEnd:
            moveCursor(CursorMove::toEnd, false);
            break;
        case command::cursorLeft:
            moveCursor(CursorMove::columnLeft, false);
            break;
        case command::cursorRight:
            moveCursor(CursorMove::columnRight, false);
            break;
        case command::extendToStart:
            moveCursor(CursorMove::toStart, true);
            break;
        case command::extendToEnd:
            moveCursor(CursorMove::toEnd, true);
            break;
        case command::extendLeft:
            moveCursor(CursorMove::columnLeft, true);
            break;
        case command::extendRight:
            moveCursor(CursorMove::columnRight, true);
            break;
        case command::pageBack:
            scrollPage(-1);
            break;
        case command::pageOn:
            scrollPage(1);
            break;
        case command::leavePositionBox:
            leavePositionBox();
            break;
        case command::batchAssemble:
            showDialog(dialog::batchAssemble);
            break;
        case command::batchExtract:
            batchExtract();
            break;
        case command::vibrate:
            // It mixes in another open document.
            if (documentTable.documentCount != 0) {
                showDialog(dialog::vibrate);
            }
            break;
        case command::convertFormat:
            showDialog(dialog::convertFormat);
            break;
        case command::units:
            showDialog(dialog::displayUnits);
            break;
        case command::mixOptions:
            showDialog(dialog::mixOptions);
            break;
        case command::newWaveform:
            showDialog(dialog::newWaveform);
            break;
        case command::editWaveform:
            showDialog(dialog::waveformEditor);
            break;
        case command::mixWaveform:
            applyWaveform(opMixWaveform, dialog::mixWaveform);
            break;
        case command::subtractWaveform:
            applyWaveform(opSubtractWaveform, dialog::subtractWaveform);
            break;
        case command::copySpecial:
            showDialog(dialog::copySpecial);
            break;
        case command::about:
            showDialog(dialog::about);
            break;
        case command::waveformProperties:
            // A cancelled measurement shows nothing.
            if (measureCurrentProperties()) {
                showDialog(dialog::waveformProperties);
            }
            break;
        case command::hiddenFeature1:
        case command::hiddenFeature2:
        case command::hiddenFeature3:
            showFeatureMessage();
            break;
        case command::frequencyDistribution:
            openFrequencyDistribution();
            break;
        case command::peakDistribution:
            openPeakDistribution();
            break;
        case command::helpContents:
            helpWindows().showManual();
            break;
        case command::helpIndex:
            helpWindows().showCommandIndex();
            break;
        default:
            if (const EffectCommand* effect = effectCommandOf(id)) {
                startEffect(*effect);
            }
            break;
    }
}

// A box that holds no time is named and given the keys; the selection stays as it was.
// True when the typed positions were applied.
bool applyTypedPositions() {
    if (const std::optional<ControlId> box = applyTypedSelection()) {
        showWarning(messages::notATime, messages::updateSelection);
        controls().setFocus(*box);
        return false;
    }
    return true;
}

void dispatchControl(CommandWord id, std::uint16_t code) {
    switch (id) {
        case command::redrawOverview:
            drawOnCanvas(
                [](Canvas& canvas) { drawOverview(*documentTable.currentDocument, canvas); });
            break;
        case command::redrawWaveform:
            // The overview frames the view and shows the selection: it follows both.
            drawOnCanvas([](Canvas& canvas) {
                drawWaveform(*documentTable.currentDocument, canvas);
                drawOverview(*documentTable.currentDocument, canvas);
            });
            break;
        case control::startBox:
        case control::lengthBox:
        case control::endBox:
            if (code == notification::editChanged) {
                noteBoxEdited(static_cast<ControlId>(id));
            } else if (code == notification::enterPressed) {
                // Applied, the keys go back to the waveform: Space plays, Delete deletes.
                if (applyTypedPositions()) {
                    mainWindow().takeFocus();
                }
            }
            break;
        case control::unitsCombo:
            if (code == notification::selectionChanged) {
                applyChosenUnit();
            }
            break;
        case control::magnificationCombo:
            if (code == notification::selectionChanged) {
                applyChosenMagnification();
            }
            break;
        case control::updateSelectionButton:
            applyTypedPositions();
            break;
        default:
            break;
    }
}

}  // namespace

void dispatchCommand(CommandWord word) {
    const CommandWord id = commandIdOf(word);
    if (takeRuns() && !leavesTakeRunning(word)) {
        stopRecording();
    }
    if (playbackState.playMode != PlayMode::stopped && !leavesPlaybackRunning(word)) {
        sendCommand(command::stop);
    }
    // A cancelled wait closed the document the command was meant for.
    if (loadRunning() && !leavesLoadRunning(word) && !finishLoads()) {
        return;
    }

    if (isDocumentEntry(id)) {
        selectDocument(static_cast<int>(id - command::firstDocument));
        refreshLater();
    } else if (isRecentFileEntry(id)) {
        openRecentFile(id);
    } else if (id == command::removeMissingRecentFiles) {
        forgetMissingRecentFiles();
    } else if (id == command::clearRecentFiles) {
        clearRecentFiles();
    } else if (id > command::refreshAll) {
        dispatchControl(id, notificationOf(word));
    } else if (id == command::refreshAll) {
        refreshAll();
    } else if (id >= command::firstUserCommand && id <= command::lastUserCommand) {
        dispatchUserCommand(id);
    }
    // A take grows at every tick: measured again each time, it would hold up the recording.
    // The windows catch up once it ends.
    if (!takeRuns()) {
        followDistributionWindows();
    }
}

std::span<const EffectCommand> effectCommands() { return effectCommandTable; }

const EffectCommand* effectCommandOf(CommandWord command) {
    return findEffectCommand(
        [command](const EffectCommand& row) { return row.command == command; });
}

const EffectCommand* effectCommandOfOpcode(std::int8_t opcode) {
    return findEffectCommand([opcode](const EffectCommand& row) { return row.opcode == opcode; });
}

}  // namespace tessarune
