#include "program/recording.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "document/chosen_path.h"
#include "document/command_ids.h"
#include "document/messages.h"
#include "document/text_buffer.h"
#include "document/window_entries.h"
#include "editing/edit_operation.h"
#include "formats/format_list.h"
#include "platform/capture_device.h"
#include "platform/commands.h"
#include "platform/main_window.h"
#include "platform/message_boxes.h"
#include "platform/timers.h"
#include "program/background_load.h"
#include "program/capture_take.h"
#include "program/crash_recovery.h"
#include "program/document_lifecycle.h"
#include "program/edit_reports.h"
#include "view/level_meter.h"
#include "view/positions.h"
#include "view/time_text.h"
#include "view/waveform_drawing.h"

namespace tessarune {

namespace {

namespace fs = std::filesystem;

struct WindowTake {
    CaptureTake capture;
    RecordMode mode = RecordMode::stopped;
    int document = -1;
    // Insert at the cursor: the document the take goes into at its end; -1 for a new one.
    int target = -1;
};

WindowTake take;
// Numbers the takes' documents: Recording1, Recording2, ... never reused in a run.
std::int32_t recordingCounter = 0;

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

AudioDocument& documentAt(int doc) { return documentTable.documents[static_cast<std::size_t>(doc)]; }
WavHeader& headerAt(int doc) { return documentTable.headers[static_cast<std::size_t>(doc)]; }

// The next name no open document has: a recovered take may hold one from an earlier run.
std::string takeRecordingName() {
    std::string name;
    do {
        name = "Recording" + std::to_string(++recordingCounter);
    } while (openIndexOf(name.c_str()) >= 0);
    return name;
}

// The take's format: Record Options', or when it goes into a document, that document's.
WavHeader takeFormat(int target) {
    if (target >= 0) {
        return headerAt(target);
    }
    WavHeader format = headerTemplate;
    formatFromIndex(format, listedFormatOrDefault(recordOptions.formatIndex));
    return format;
}

std::int64_t lengthFrames(const WavHeader& format) {
    return recordOptions.stopAfterSeconds > 0
               ? static_cast<std::int64_t>(recordOptions.stopAfterSeconds * format.sampleRate)
               : 0;
}

// "Recording 0:01:02.345, 10.9 MB" in the Size field and the status bar while the take runs.
void showTakeStatus() {
    const AudioDocument& document = documentAt(take.document);
    const WavHeader& header = headerAt(take.document);
    const std::int64_t ms = document.frameCount * std::int64_t{1000} / header.sampleRate;
    const char* state = take.mode == RecordMode::paused ? "Paused" : "Recording";
    sizeFieldText = std::string(state) + " " + timeText(ms) + ", " +
                    std::string(formatText("%.1f MB", document.dataBytes / 1e6));
    mainWindow().setStatusText(StatusField::length, sizeFieldText);
}

// The newest frames stay in view, unless the whole take is.
void followTheEnd(AudioDocument& document) {
    if (document.magnifiedToFit) {
        return;
    }
    const std::int64_t shown = framesInView(document);
    const std::int64_t first = std::max<std::int64_t>(0, document.frameCount - shown);
    document.viewStart = static_cast<std::int32_t>(first * document.blockAlign);
}

// The meter shows what came in since the last tick; paused, its levels fall.
void showInputLevel() {
    const std::vector<std::uint8_t>& arrived = take.capture.arrived;
    const WavHeader& format = take.capture.file.header;
    if (take.mode == RecordMode::recording && !arrived.empty()) {
        meterFrames(format, arrived.data(),
                    static_cast<std::int64_t>(arrived.size()) / format.blockAlign, nowMs());
    } else {
        meterSilence(nowMs());
    }
    paintLevelMeter();
}

// Appends what arrived to the take's document; false when its block cannot grow.
bool growDocument(const std::vector<std::uint8_t>& arrived) {
    if (arrived.empty()) {
        return true;
    }
    AudioDocument& document = documentAt(take.document);
    WavHeader& header = headerAt(take.document);
    const std::int64_t needed = document.dataBytes + static_cast<std::int64_t>(arrived.size());
    if (needed > document.samples.capacity()) {
        // Growing by half again each time keeps the copies few over a long take.
        const std::int64_t wanted = std::min<std::int64_t>(
            takeLimitBytes(header.blockAlign),
            std::max(needed, std::int64_t{document.samples.capacity()} * 3 / 2));
        if (!document.samples.grow(static_cast<std::int32_t>(wanted)) &&
            !document.samples.grow(static_cast<std::int32_t>(needed))) {
            return false;
        }
    }
    std::copy(arrived.begin(), arrived.end(), document.samples.data() + document.dataBytes);
    const std::uint64_t revisionBefore = document.revision;
    const std::int64_t framesBefore = document.frameCount;
    document.dataBytes = static_cast<std::int32_t>(needed);
    document.frameCount = document.dataBytes / header.blockAlign;
    document.windowLength = document.dataBytes;
    header.dataSize = static_cast<std::uint32_t>(document.dataBytes);
    header.riffSize = header.dataSize + 36;
    markChanged(document);
    noteSamplesReplaced(document, revisionBefore, framesBefore, 0,
                        document.frameCount - framesBefore);
    return true;
}

void warnAboutTake(std::string_view text) { showWarning(text, messages::recordCaption); }

void warnWithReason(std::string_view format, const std::string& reason) {
    const std::string text(formatText(std::string(format).c_str(), reason.c_str()));
    warnAboutTake(text);
}

// The finished take stays in its own document, kept by crash recovery from its file on; a take
// file nothing keeps is not left to be offered again.
void keepTakeDocument() {
    AudioDocument& document = documentAt(take.document);
    journalTakeAdded(take.document, take.capture.file.path);
    std::error_code ignored;
    fs::remove(take.capture.file.path, ignored);
    if (document.frameCount == 0) {
        document.modified = false;
    }
}

// Insert at the cursor: the take goes into its target as one edit, and its own document goes.
// When it cannot go in, it stays a document of its own, so that nothing recorded is lost.
void insertTakeIntoTarget() {
    const int target = take.target;
    const std::int32_t takeBytes = documentAt(take.document).dataBytes;
    const EditOutcome outcome =
        takeBytes > 0 ? insertDocumentAtCursor(target, take.document) : EditOutcome::done;
    if (outcome != EditOutcome::done) {
        reportEdit(outcome);
        keepTakeDocument();
        return;
    }
    selectDocument(take.document);
    discardCurrentDocument();
    std::error_code ignored;
    fs::remove(take.capture.file.path, ignored);
    // The take document was the last slot, so the target kept its own.
    selectDocument(target);
    if (takeBytes > 0) {
        journalEditDone();
        AudioDocument& inserted = documentAt(target);
        inserted.selEnd = inserted.selStart + takeBytes - inserted.blockAlign;
        inserted.selLength = takeBytes;
    }
}

void reportTakeEnd(TakeStatus status, const TakeEnd& end) {
    switch (status) {
        case TakeStatus::limitReached:
            warnAboutTake(messages::takeReachedLimit);
            break;
        case TakeStatus::deviceFailed:
            warnAboutTake(messages::recordingDeviceStopped);
            break;
        case TakeStatus::writeFailed:
            warnWithReason(messages::takeNotWritten, take.capture.error);
            break;
        case TakeStatus::recording:
        case TakeStatus::lengthReached:
            if (!end.written) {
                warnWithReason(messages::takeNotWritten, take.capture.error);
            }
            break;
    }
    if (end.lostBytes > 0) {
        warnWithReason(messages::takeLostSound,
                       lostTimeText(end.lostBytes, take.capture.file.header));
    }
}

// Ends the take for the reason given: the rest of what arrived goes in, then the document
// gets the take and the user hears of anything that went wrong.
void finishTake(TakeStatus status) {
    timers().stopTimer(recordTimer);
    // What was queued before a pause or the stop belongs to the take too.
    if (status == TakeStatus::recording) {
        status = pumpTake(take.capture, nowMs());
        if (!growDocument(take.capture.arrived)) {
            status = TakeStatus::writeFailed;
        }
    }
    const TakeEnd end = endTake(take.capture);
    take.mode = RecordMode::stopped;
    if (take.target >= 0) {
        insertTakeIntoTarget();
    } else {
        keepTakeDocument();
    }
    reportTakeEnd(status, end);
    take.document = -1;
    take.target = -1;
    take.capture = CaptureTake{};
    resetLevelMeter();
    sizeFieldText.clear();
    postCommand(command::refreshAll);
}

// A take that could not start leaves no document and no file behind.
void dropStartedDocument() {
    selectDocument(take.document);
    discardCurrentDocument();
    take.document = -1;
    take.target = -1;
}

void reportStartFailure(TakeStart start) {
    switch (start) {
        case TakeStart::noDevice:
            warnAboutTake(messages::noRecordingDevice);
            break;
        case TakeStart::deviceFailed:
            warnWithReason(messages::recordingDeviceFailed, take.capture.error);
            break;
        case TakeStart::fileFailed:
            warnWithReason(messages::takeFileNotMade, take.capture.error);
            break;
        case TakeStart::started:
            break;
    }
}

void startTake() {
    if (!hasCaptureDevice()) {
        warnAboutTake(messages::noRecordingDevice);
        return;
    }
    const bool inserts = recordOptions.destination == TakeDestination::insertAtCursor &&
                         documentTable.documentCount > 0;
    take.target = inserts ? documentTable.currentIndex : -1;
    const WavHeader format = takeFormat(take.target);
    if (!addUntitledDocument(format, takeRecordingName(), messages::recordCaption)) {
        take.target = -1;
        return;
    }
    take.document = documentTable.currentIndex;
    take.capture = CaptureTake{};
    const TakeStart start = beginTake(take.capture, newTakePath(), format, recordOptions.device,
                                      lengthFrames(format), nowMs());
    if (start != TakeStart::started) {
        dropStartedDocument();
        reportStartFailure(start);
        postCommand(command::refreshAll);
        return;
    }
    take.mode = RecordMode::recording;
    timers().startTimer(recordTimer, recordTimerPeriodMs);
    postCommand(command::refreshAll);
}

// A take file left behind, by name; those another editor records now are not.
std::vector<std::string> unfinishedTakes() {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(takeFolder(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("take-") && name.ends_with(".wav") &&
            entry.is_regular_file(error) && !takeIsRecording(entry.path().string())) {
            found.push_back(entry.path().string());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The unfinished take opens as a new, modified document; crash recovery keeps it from its file.
void openUnfinishedTake(const std::string& path) {
    if (!repairTakeFile(path)) {
        warnWithReason(messages::unfinishedRecordingUnreadable, path);
        return;
    }
    const int countBefore = documentTable.documentCount;
    copyPath(chosenPath, path);
    openDocument();
    // The journal keeps it from its file, so the file is read whole first; a cancelled read
    // leaves the take where it was, offered again at the next start.
    if (documentTable.documentCount == countBefore || !finishLoads()) {
        return;
    }
    const int doc = documentTable.currentIndex;
    AudioDocument& document = documentAt(doc);
    journalDocumentClosed(doc);
    copyPath(document.path, takeRecordingName());
    document.untitled = true;
    markChanged(document);
    rebuildWindowEntries();
    take.capture.file.path = path;
    take.document = doc;
    keepTakeDocument();
    take = WindowTake{};
}

}  // namespace

RecordMode recordMode() { return take.mode; }
bool takeRuns() { return take.mode != RecordMode::stopped; }
int takeDocument() { return take.document; }

void recordCommand() {
    switch (take.mode) {
        case RecordMode::stopped:
            startTake();
            break;
        case RecordMode::paused:
            pauseRecording();
            break;
        case RecordMode::recording:
            break;
    }
}

void pauseRecording() {
    if (take.mode == RecordMode::stopped) {
        return;
    }
    const bool pausing = take.mode == RecordMode::recording;
    pauseTake(pausing);
    take.mode = pausing ? RecordMode::paused : RecordMode::recording;
    showTakeStatus();
    postCommand(command::refreshAll);
}

void stopRecording() {
    if (take.mode != RecordMode::stopped) {
        finishTake(TakeStatus::recording);
    }
}

void recordingTimerTick() {
    if (take.mode == RecordMode::stopped) {
        timers().stopTimer(recordTimer);
        return;
    }
    TakeStatus status = TakeStatus::recording;
    if (take.mode == RecordMode::recording) {
        status = pumpTake(take.capture, nowMs());
        if (!growDocument(take.capture.arrived)) {
            warnAboutTake(messages::takeTooLongForMemory);
            finishTake(TakeStatus::lengthReached);
            return;
        }
    }
    showInputLevel();
    if (status != TakeStatus::recording) {
        finishTake(status);
        return;
    }
    if (documentTable.currentIndex == take.document) {
        followTheEnd(documentAt(take.document));
        showTakeStatus();
        sendCommand(command::refreshAll);
        showTakeStatus();  // over the length the refresh shows
    }
}

void offerUnfinishedTakes() {
    for (const std::string& path : unfinishedTakes()) {
        if (messageBoxes().confirm(messages::unfinishedRecording, messages::recordCaption) ==
            Answer::yes) {
            openUnfinishedTake(path);
        } else if (messageBoxes().confirm(messages::deleteUnfinishedRecording,
                                          messages::recordCaption) == Answer::yes) {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    }
}

void resetRecording() {
    if (take.mode != RecordMode::stopped) {
        (void)endTake(take.capture);
    }
    take = WindowTake{};
    recordingCounter = 0;
    resetRecordOptions();
}

}  // namespace tessarune
