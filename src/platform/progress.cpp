#include "platform/progress.h"

#include <algorithm>
#include <string>

namespace tessarune {

namespace {

// A shown bar moves at most this often: each move lets the front end handle its events,
// which is cheap but not free.
constexpr std::int64_t updatePeriodMs = 50;

struct RunningWork {
    ProgressDisplay* display = nullptr;
    std::int64_t showAfterMs = windowProgressDelayMs;
    int depth = 0;
    // The outermost work began with a display to show it on.
    bool showable = false;
    bool cancellable = false;
    bool shown = false;
    bool cancelled = false;
    // Cancel was pressed during a step that could not stop; the next one that can, stops.
    bool cancelPending = false;
    std::string name;
    std::int64_t startedMs = 0;
    std::int64_t lastUpdateMs = 0;
    double shareFrom = 0.0;
    double shareWidth = 1.0;
};

RunningWork running;

}  // namespace

void installProgressDisplay(ProgressDisplay* display, std::int64_t showAfterMs) {
    running.display = display;
    running.showAfterMs = showAfterMs;
}

ProgressDisplay* installedProgressDisplay() { return running.display; }

LongWork::LongWork(std::string_view name, Cancelling cancelling) {
    if (running.depth++ > 0) {
        return;
    }
    running.showable = running.display != nullptr;
    running.cancellable = cancelling == Cancelling::offered;
    running.shown = false;
    running.cancelled = false;
    running.cancelPending = false;
    running.name = name;
    running.startedMs = running.showable ? running.display->milliseconds() : 0;
    running.shareFrom = 0.0;
    running.shareWidth = 1.0;
}

LongWork::~LongWork() {
    if (--running.depth > 0) {
        return;
    }
    if (running.shown) {
        running.display->close();
    }
    running.showable = false;
    running.shown = false;
    running.cancelled = false;
    running.cancelPending = false;
}

bool LongWork::cancelled() const { return running.cancelled; }

WorkShare::WorkShare(double from, double to)
    : enclosingFrom_(running.shareFrom), enclosingWidth_(running.shareWidth) {
    // Shares nest by scaling: 0.5 to 1 inside another 0.5 to 1 starts at 0.75 and is 0.25 wide.
    // Build a share after the outermost LongWork, whose constructor resets both values.
    running.shareFrom = enclosingFrom_ + enclosingWidth_ * from;
    running.shareWidth = enclosingWidth_ * (to - from);
}

WorkShare::~WorkShare() {
    running.shareFrom = enclosingFrom_;
    running.shareWidth = enclosingWidth_;
}

namespace {

// Shows the work once it is due and moves its bar; false when the user pressed Cancel.
bool showWork(RunningWork& work, double fraction) {
    const std::int64_t now = work.display->milliseconds();
    if (!work.shown) {
        if (now - work.startedMs < work.showAfterMs) {
            return true;
        }
        work.display->open(work.name, work.cancellable);
        work.shown = true;
    } else if (now - work.lastUpdateMs < updatePeriodMs) {
        return true;
    }
    work.lastUpdateMs = now;
    // Written so that a NaN counts as nothing done.
    const double done = fraction > 0.0 ? std::min(fraction, 1.0) : 0.0;
    return work.display->update(work.shareFrom + work.shareWidth * done) || !work.cancellable;
}

}  // namespace

bool workGoesOn(double fraction) {
    RunningWork& work = running;
    if (!work.showable) {
        return true;
    }
    if (work.cancelled || work.cancelPending) {
        work.cancelled = true;
        return false;
    }
    if (!showWork(work, fraction)) {
        work.cancelled = true;
    }
    return !work.cancelled;
}

void workShows(double fraction) {
    RunningWork& work = running;
    if (work.showable && !work.cancelled && !work.cancelPending && !showWork(work, fraction)) {
        work.cancelPending = true;
    }
}

bool workCancelled() { return running.cancelled; }

bool workCanBeCancelled() {
    return running.display != nullptr && running.display->offersCancel();
}

// At least 1 each: a total of 0 would divide by zero in check.
WorkMeter::WorkMeter(std::int64_t total, std::int64_t interval)
    : total_(std::max<std::int64_t>(total, 1)), interval_(std::max<std::int64_t>(interval, 1)) {
    // When nothing can be shown, nextCheck_ keeps its maximum and advance does not reach check.
    if (running.showable) {
        // Work already cancelled stops at the first step.
        nextCheck_ = running.cancelled ? 0 : interval_;
    }
}

bool WorkMeter::check() {
    // Counted from the units done, not from the last mark, so one large advance leads to one check
    // rather than several.
    nextCheck_ = done_ + interval_;
    return workGoesOn(static_cast<double>(done_) / static_cast<double>(total_));
}

}  // namespace tessarune
