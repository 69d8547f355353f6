#include "program/command_dispatcher.h"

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
#include "effects/invert.h"
#include "formats/sample_cursor.h"
#include "platform/controls.h"
#include "platform/main_window.h"
#include "platform/message_boxes.h"
#include "playback/playback_state.h"
#include "playback/streaming_playback.h"
#include "program/document_lifecycle.h"
#include "program/edit_reports.h"
#include "program/srf_batches.h"
#include "view/positions.h"
#include "view/typed_selection.h"
#include "view/waveform_drawing.h"

namespace tessarune {

namespace {

bool leavesPlaybackRunning(CommandWord id) {
    switch (id) {
        case command::play:
        case command::pause:
        case command::stop:
        case command::refreshAll:
        case command::redrawOverview:
        case command::redrawWaveform:
            return true;
        default:
            return false;
    }
}

bool isDocumentEntry(CommandWord id) {
    return id >= command::firstDocument &&
           id < command::firstDocument + static_cast<CommandWord>(documentTable.documentCount);
}

void refreshLater() { postCommand(command::refreshAll); }

void openChosenFile() {
    if (chooseOpenFile("Open WAV File", wavFileFilters, "wav")) {
        openDocument();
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
    document.selEnd = document.selLength - document.blockAlign;
    refreshLater();
}

void cut() {
    const int doc = documentTable.currentIndex;
    // A selection the clipboard cannot hold is not deleted either.
    if (copySelection(doc)) {
        reportEdit(deleteSelection(doc));
    }
    refreshLater();
}

void invertClipboard() {
    const WavHeader& clip = clipboard.clipHeader;
    if (clipboard.clipLength != 0) {
        invertSamples(clipboard.clipData.get(), clip, clipboard.clipLength / clip.blockAlign);
    }
}

// Mixing the clipboard in upside down; it is turned back afterwards, in whatever layout the
// mix left it.
void pasteSubtract() {
    invertClipboard();
    reportEdit(pasteMixClipboard(documentTable.currentIndex));
    invertClipboard();
    refreshLater();
}

void crop() {
    AudioDocument& document = *documentTable.currentDocument;
    if (document.dataBytes == 0 || document.selLength == 0) {
        return;
    }
    reportEdit(cropToSelection(documentTable.currentIndex));
    document.selStart = 0;
    document.selEnd = 0;
    document.selLength = 0;
    refreshLater();
}

// The Quick Effects submenu: each command's effect.
std::int8_t quickEffectOf(CommandWord id) {
    switch (id) {
        case 129:
            return opMute;
        case 130:
            return opQuickFadeIn;
        case 131:
            return opQuickFadeOut;
        case 132:
            return opFixDistortion;
        case 133:
            return opInvert;
        case 134:
            return opPanLeftToRight;
        case 135:
            return opPanRightToLeft;
        case 136:
            return opReverse;
        case 137:
            return opSwapChannels;
        default:
            return 0;
    }
}

// Convert to Stereo and Convert to Mono keep the rate and the bits.
void convertChannelsOfCurrent(int channels) {
    const int doc = documentTable.currentIndex;
    const WavHeader& header = *documentTable.currentHeader;
    if (convertLayout(doc, formatCodeOf(header.channels, header.bitsPerSample),
                      formatCodeOf(channels, header.bitsPerSample))) {
        forgetDocument(doc);
        documentTable.currentDocument->modified = true;
    }
    refreshLater();
}

// The six rate and bit conversions keep the channels.
void convertRateAndBitsOfCurrent(std::uint32_t rate, int bits) {
    const int doc = documentTable.currentIndex;
    const WavHeader& header = *documentTable.currentHeader;
    if (convertFormat(doc, header.sampleRate, formatCodeOf(header.channels, header.bitsPerSample),
                      rate, formatCodeOf(header.channels, bits))) {
        forgetDocument(doc);
        documentTable.currentDocument->modified = true;
    }
    refreshLater();
}

void showFeatureMessage() {
    showWarning(messages::advancedFeature, messages::featureUnavailable);
}

void showDocumentationMessage() {
    showWarning(messages::documentationIncomplete, messages::featureUnavailable);
}

// Draws on the client area when a canvas can be had; without one the drawing is skipped.
template <typename Draw>
void drawOnCanvas(Draw draw) {
    if (Canvas* canvas = mainWindow().acquireCanvas()) {
        draw(*canvas);
        mainWindow().releaseCanvas(*canvas);
    }
}

// The whole view (the painting sets the title), then the scrollbar, the magnification and
// the position boxes.
void refreshAll() {
    drawOnCanvas([](Canvas& canvas) { paintView(canvas); });
    updateScrollbar();
    showMagnification();
    showPositions();
}

void dispatchUserCommand(CommandWord id) {
    switch (id) {
        case command::newFile:
            showDialog(dialog::newWaveFile);
            clearChosenPath();
            break;
        case command::open:
            openChosenFile();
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
            undo(documentTable.currentIndex);
            break;
        case command::redo:
            redo(documentTable.currentIndex);
            break;
        case command::cut:
            cut();
            break;
        case command::copy:
            copySelection(documentTable.currentIndex);
            break;
        case command::paste:
            reportEdit(pasteClipboard(documentTable.currentIndex));
            refreshLater();
            break;
        case command::pasteMix:
            reportEdit(pasteMixClipboard(documentTable.currentIndex));
            refreshLater();
            break;
        case command::pasteSubtract:
            pasteSubtract();
            break;
        case command::deleteSelection:
            reportEdit(deleteSelection(documentTable.currentIndex));
            refreshLater();
            break;
        case command::cropToSelection:
            crop();
            break;
        case command::selectAll:
            selectAll();
            break;
        case 129:  // Mute
        case 130:  // Quick Fade In
        case 131:  // Quick Fade Out
        case 132:  // Fix distortion
        case 133:  // Invert Waveform Heightwise
        case 134:  // Pan Left to Right
        case 135:  // Pan Right to Left
        case 136:  // Reverse Waveform
        case 137:  // Swap Channels
            reportEdit(runQuickEffect(documentTable.currentIndex, quickEffectOf(id)));
            refreshLater();
            break;
        case 160:  // Convert to Stereo
            convertChannelsOfCurrent(2);
            break;
        case 161:  // Convert to Mono
            convertChannelsOfCurrent(1);
            break;
        case 163:
            convertRateAndBitsOfCurrent(11025, 8);
            break;
        case 164:
            convertRateAndBitsOfCurrent(11025, 16);
            break;
        case 165:
            convertRateAndBitsOfCurrent(22050, 8);
            break;
        case 166:
            convertRateAndBitsOfCurrent(22050, 16);
            break;
        case 167:
            convertRateAndBitsOfCurrent(44100, 8);
            break;
        case 168:
            convertRateAndBitsOfCurrent(44100, 16);
            break;
        case command::play:
            playCommand();
            break;
        case command::pause:
            pauseCommand();
            break;
        case command::stop:
            stopCommand();
            break;
        case 109:  // Batch Assemble...
            showDialog(dialog::batchAssemble);
            break;
        case 110:  // Batch Extract...
            batchExtract();
            break;
        case 138:  // Adjust Volume Baseline...
            showDialog(dialog::volumeBaseline);
            break;
        case 139:  // Change Frequency...
            showDialog(dialog::changeFrequency);
            break;
        case 140:  // Echo...
            showDialog(dialog::echo);
            break;
        case 142:  // Fade In/Out...
            showDialog(dialog::fade);
            break;
        case 143:  // Insert Silence...
            showDialog(dialog::insertSilence);
            break;
        case 144:  // Noise Removal...
            showDialog(dialog::noiseRemoval);
            break;
        case 145:  // Vibrate...: it mixes in another open document
            if (documentTable.documentCount != 0) {
                showDialog(dialog::vibrate);
            }
            break;
        case 146:  // Volume...
            showDialog(dialog::volume);
            break;
        case 162:  // Convert Format...
            showDialog(dialog::convertFormat);
            break;
        case 158:  // Units...
            showDialog(dialog::displayUnits);
            break;
        case 159:  // Mix Options...
            showDialog(dialog::mixOptions);
            break;
        case 201:  // Copy Special...
            showDialog(dialog::copySpecial);
            break;
        case 205:  // About
            showDialog(dialog::about);
            break;
        case 126:  // Record
        case 127:  // Record Options...
        case 141:  // Filter...
        case 147:  // New Waveform...
        case 148:  // Modulate...
        case 149:
        case 150:
        case 151:
        case 152:  // Waveform Properties...
        case 153:  // Edit Waveform...
        case 154:  // Mix Waveform...
        case 155:  // Subtract Waveform...
        case 156:  // Frequency Distribution...
        case 157:  // Peak Distribution...
            showFeatureMessage();
            break;
        case 203:  // Contents
        case 204:  // Index
            showDocumentationMessage();
            break;
        default:
            break;
    }
}

void dispatchControl(CommandWord id, std::uint16_t code) {
    switch (id) {
        case command::redrawOverview:
            drawOnCanvas(
                [](Canvas& canvas) { drawOverview(*documentTable.currentDocument, canvas); });
            break;
        case command::redrawWaveform:
            drawOnCanvas(
                [](Canvas& canvas) { drawWaveform(*documentTable.currentDocument, canvas); });
            break;
        case control::startBox:
        case control::lengthBox:
        case control::endBox:
            if (code == notification::editChanged) {
                noteBoxEdited(static_cast<ControlId>(id));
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
            applyTypedSelection();
            break;
        default:
            break;
    }
}

}  // namespace

void dispatchCommand(CommandWord word) {
    const CommandWord id = commandIdOf(word);
    if (playbackState.playMode != PlayMode::stopped && !leavesPlaybackRunning(id)) {
        sendCommand(command::stop);
    }

    if (isDocumentEntry(id)) {
        selectDocument(static_cast<int>(id - command::firstDocument));
        refreshLater();
    } else if (id > command::refreshAll) {
        dispatchControl(id, notificationOf(word));
    } else if (id == command::refreshAll) {
        refreshAll();
    } else if (id >= command::firstUserCommand && id <= command::lastUserCommand) {
        dispatchUserCommand(id);
    }
}

}  // namespace tessarune
