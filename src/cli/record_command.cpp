/*
 * Records a take of a given length from a capture device into a file. The length and the presence
 * of a device are checked first; the sound then goes to a file named after the output with .part
 * added, which is renamed to the output once the take has ended. One loop on the calling thread
 * pumps the take, and a signal merely sets a flag that this loop polls, so an interrupted take is
 * ended and renamed like a full one.
 */
#include "cli/record_command.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <thread>

#include "document/messages.h"
#include "document/text_buffer.h"
#include "formats/format_list.h"
#include "platform/capture_device.h"
#include "platform/progress.h"
#include "program/capture_take.h"

namespace tessarune {

namespace {

constexpr int exitFailed = 1;
constexpr int exitUsage = 2;
// Short enough that the queue never fills, long enough to cost nothing.
constexpr auto pumpPeriod = std::chrono::milliseconds(20);

// Written by the signal handler and read by the pump loop. A handler may do very little safely;
// setting a lock-free atomic is within those limits.
std::atomic<bool> interrupted{false};

extern "C" void interruptTake(int) { interrupted = true; }

// Ctrl+C and a polite kill end the take as its length would, for the time it runs.
class InterruptEndsTake {
public:
    InterruptEndsTake() {
        // Cleared before the handlers go in; clearing it afterwards could wipe out a signal that
        // had just arrived.
        interrupted = false;
        struct sigaction action {};
        action.sa_handler = interruptTake;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previousInt_);
        sigaction(SIGTERM, &action, &previousTerm_);
    }
    ~InterruptEndsTake() {
        sigaction(SIGINT, &previousInt_, nullptr);
        sigaction(SIGTERM, &previousTerm_, nullptr);
    }
    InterruptEndsTake(const InterruptEndsTake&) = delete;
    InterruptEndsTake& operator=(const InterruptEndsTake&) = delete;

private:
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
};

// The steady clock does not jump when the system time is set, but its values mean something only
// relative to each other.
std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int failure(TerminalMessageBoxes& messages, const std::string& text) {
    messages.warn(text, messages::recordCaption);
    return exitFailed;
}

// The view need not end in a null character, so it is copied into a string before its c_str is
// passed on.
std::string withReason(std::string_view format, const std::string& reason) {
    return std::string(formatText(std::string(format).c_str(), reason.c_str()));
}

// Pumps until the take is whole, stopped or failed; the progress line shows how far it is.
TakeStatus recordUntilDone(CaptureTake& take) {
    const LongWork work("Record", Cancelling::impossible);
    while (true) {
        // The pump runs before the flag is looked at, so an interrupted take still gets a last
        // pump. The status returned may then still be recording, which the caller does not count
        // as a failure.
        const TakeStatus status = pumpTake(take, nowMs());
        if (status != TakeStatus::recording || interrupted) {
            return status;
        }
        workShows(static_cast<double>(take.file.dataBytes) / take.limitBytes);
        std::this_thread::sleep_for(pumpPeriod);
    }
}

}  // namespace

int runRecord(const std::string& out, double seconds, int formatIndex, const std::string& device,
              TerminalMessageBoxes& messages) {
    messages.setSubject(out);
    WavHeader format = headerTemplate;
    formatFromIndex(format, formatIndex);
    const double frames = std::floor(seconds * format.sampleRate);
    // Written as a negation so that NaN is refused too. At 44100 Hz, 0.00001 seconds is 0.441
    // frames, floored to 0 and refused.
    if (!(frames >= 1.0)) {
        std::cerr << "tessarune-cli: --seconds must give at least one frame\n";
        return exitUsage;
    }
    // Compared as doubles, before the frame count is cast to an integer below, so a huge length is
    // refused here instead of overflowing in that cast.
    if (frames * format.blockAlign > static_cast<double>(takeLimitBytes(format.blockAlign))) {
        std::cerr << "tessarune-cli: --seconds: the take would pass 2 GB of samples\n";
        return exitUsage;
    }
    if (!hasCaptureDevice()) {
        return failure(messages, std::string(messages::noRecordingDevice));
    }
    const std::string part = out + ".part";
    CaptureTake take;
    // In place before the take begins and until this function returns, so a signal during the
    // start, the ending or the rename does not kill the process halfway.
    const InterruptEndsTake interrupts;
    switch (beginTake(take, part, format, device, static_cast<std::int64_t>(frames), nowMs(),
                      TakeAccess::asOtherFiles)) {
        case TakeStart::started:
            break;
        case TakeStart::noDevice:
            return failure(messages, std::string(messages::noRecordingDevice));
        case TakeStart::deviceFailed:
            return failure(messages, withReason(messages::recordingDeviceFailed, take.error));
        case TakeStart::fileFailed:
            return failure(messages, withReason(messages::takeFileNotMade, part + ": " + take.error));
    }
    const TakeStatus status = recordUntilDone(take);
    // Called whatever the status, so a take cut short by a device or write failure is ended as
    // well.
    const TakeEnd end = endTake(take);
    // Returning before the rename leaves any earlier file at the output path as it was.
    if (!end.written) {
        return failure(messages, withReason(messages::takeNotWritten, take.error));
    }
    // Both names share a directory, and rename replaces an existing output in one step.
    if (std::rename(part.c_str(), out.c_str()) != 0) {
        return failure(messages, withReason(messages::takeNotWritten, std::strerror(errno)));
    }
    int result = 0;
    // The file is already in its final place from here on: these failures give a message and exit
    // code 1 but do not remove what was recorded.
    if (status == TakeStatus::deviceFailed) {
        result = failure(messages, std::string(messages::recordingDeviceStopped));
    } else if (status == TakeStatus::writeFailed) {
        result = failure(messages, withReason(messages::takeNotWritten, take.error));
    }
    // Checked separately from the status, so a take that reached its full length still exits with
    // 1 if sound was lost, and a failed one can print both messages.
    if (end.lostBytes > 0) {
        result = failure(messages, withReason(messages::takeLostSound,
                                              lostTimeText(end.lostBytes, format)));
    }
    return result;
}

}  // namespace tessarune
