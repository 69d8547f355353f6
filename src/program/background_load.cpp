#include "program/background_load.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "document/command_ids.h"
#include "document/messages.h"
#include "document/text_buffer.h"
#include "platform/commands.h"
#include "platform/message_boxes.h"
#include "platform/open_file.h"
#include "platform/progress.h"
#include "platform/timers.h"
#include "program/document_files.h"
#include "program/document_lifecycle.h"

namespace tessarune {

namespace {

// Read at once: the first minutes of a CD-quality sound, in a few milliseconds.
constexpr std::int32_t defaultFirstBytes = 16 << 20;
// Read at each tick: short enough that the window answers between two.
constexpr std::int32_t defaultPieceBytes = 8 << 20;
// Each read is copied while it is still in the processor's cache.
constexpr std::int32_t readBytes = 1 << 20;

bool backgroundAllowed = false;
std::int32_t firstBytes = defaultFirstBytes;
std::int32_t pieceBytes = defaultPieceBytes;

std::int32_t wholeFrames(std::int32_t bytes, std::int32_t blockAlign) {
    return std::max(blockAlign, bytes / blockAlign * blockAlign);
}

// A read is no longer than a piece, so that the pieces of a test are steps of their own.
std::int32_t readSize() { return std::min(readBytes, pieceBytes); }

int firstLoading() {
    for (int doc = 0; doc < documentTable.documentCount; ++doc) {
        if (isLoading(documentTable.documents[static_cast<std::size_t>(doc)])) {
            return doc;
        }
    }
    return -1;
}

// Reads up to count more bytes after those held and lets the view know of them; false when
// the file did not give them or the work was cancelled.
bool readMore(AudioDocument& document, std::int32_t count, WorkMeter* meter) {
    const std::int32_t end = std::min(document.dataBytes, document.windowLength + count);
    const std::int64_t framesBefore = document.windowLength / document.blockAlign;
    bool read = true;
    while (read && document.windowLength < end) {
        const std::int32_t size = std::min(readSize(), end - document.windowLength);
        const std::span<std::uint8_t> room(document.samples.data() + document.windowLength,
                                           static_cast<std::size_t>(size));
        read = readAt(document.arrivingFrom.descriptor(), room,
                      document.dataOffset + document.windowLength) == size;
        if (read) {
            document.windowLength += size;
            read = meter == nullptr || meter->advance(size);
        }
    }
    // Growth that leaves the revision as it was: the new frames only join the cache.
    noteSamplesReplaced(document, document.revision, framesBefore, 0,
                        document.windowLength / document.blockAlign - framesBefore);
    if (document.windowLength == document.dataBytes) {
        document.arrivingFrom = OpenFile{};
    }
    return read;
}

// The document of a load that failed or was cancelled goes, as an open that did not finish
// leaves none; the document that was current stays current.
void closeUnfinished(int doc) {
    const int current = documentTable.currentIndex;
    const int last = documentTable.documentCount - 1;
    selectDocument(doc);
    discardCurrentDocument();
    if (current != doc) {
        selectDocument(current == last ? doc : current);
    }
    postCommand(command::refreshAll);
}

void stopTimerWhenDone() {
    if (!loadRunning()) {
        timers().stopTimer(loadTimer);
    }
}

}  // namespace

void allowBackgroundLoads(bool allowed) { backgroundAllowed = allowed; }

void setLoadPieceBytes(std::int32_t first, std::int32_t piece) {
    firstBytes = first;
    pieceBytes = piece;
}

bool startBackgroundLoad(AudioDocument& document, std::FILE* file, bool& failed) {
    failed = false;
    const std::int32_t first = wholeFrames(firstBytes, document.blockAlign);
    if (!backgroundAllowed || document.dataBytes <= first ||
        document.samples.capacity() < document.dataBytes) {
        return false;
    }
    document.arrivingFrom = OpenFile::sharing(::fileno(file));
    failed = !document.arrivingFrom.isOpen() || !loadSampleWindow(document, 0, first, file);
    if (failed) {
        document.arrivingFrom = OpenFile{};
        return true;
    }
    timers().startTimer(loadTimer, loadTimerPeriodMs);
    return true;
}

bool loadRunning() { return firstLoading() >= 0; }

void loadTimerTick() {
    const int doc = firstLoading();
    if (doc >= 0) {
        AudioDocument& document = documentTable.documents[static_cast<std::size_t>(doc)];
        if (!readMore(document, wholeFrames(pieceBytes, document.blockAlign), nullptr)) {
            showWarning(messages::cannotOpenForReading, messages::errorLoadingFile);
            closeUnfinished(doc);
        } else if (doc == documentTable.currentIndex) {
            postCommand(command::refreshAll);
        }
    }
    stopTimerWhenDone();
}

bool finishLoads() {
    for (int doc = firstLoading(); doc >= 0; doc = firstLoading()) {
        AudioDocument& document = documentTable.documents[static_cast<std::size_t>(doc)];
        const char* found = fileNameOfPath(document.path.data());
        const std::string_view name = found != nullptr ? found : "";
        bool read = false;
        bool cancelled = false;
        {
            const LongWork running(formatText("Opening %.*s",
                                              nameRoom(name, std::string_view("Opening ").size()),
                                              name.data()));
            const std::int32_t left = document.dataBytes - document.windowLength;
            WorkMeter meter(left, readSize());
            read = readMore(document, left, &meter);
            cancelled = running.cancelled();
        }
        if (!read) {
            if (!cancelled) {
                showWarning(messages::cannotOpenForReading, messages::errorLoadingFile);
            }
            closeUnfinished(doc);
            stopTimerWhenDone();
            return false;
        }
        if (doc == documentTable.currentIndex) {
            postCommand(command::refreshAll);
        }
    }
    stopTimerWhenDone();
    return true;
}

void resetBackgroundLoads() {
    for (AudioDocument& document : documentTable.documents) {
        document.arrivingFrom = OpenFile{};
    }
    firstBytes = defaultFirstBytes;
    pieceBytes = defaultPieceBytes;
}

}  // namespace tessarune
