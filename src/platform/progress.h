// Long work of the program: once it has run for a while the front end shows its name, a bar
// and Cancel, and every step of the work asks whether to go on. The work stays on the
// program's one thread, which owns every document; showing a step lets the front end handle
// its waiting events, painting included.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

namespace tessarune {

class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    // A steady clock, in milliseconds.
    virtual std::int64_t milliseconds() = 0;
    // Shows the work's name, an empty bar and, when it can be cancelled, Cancel.
    virtual void open(std::string_view name, bool cancellable) = 0;
    // Moves the bar to fraction (0 to 1) and handles the waiting events; false once the
    // user asked to cancel.
    [[nodiscard]] virtual bool update(double fraction) = 0;
    virtual void close() = 0;
    // Whether the user can press Cancel here; where nobody can, nothing is kept for it.
    virtual bool offersCancel() const { return true; }
};

// What the window waits before it shows work; the terminal waits longer.
inline constexpr std::int64_t windowProgressDelayMs = 500;

// Work is shown once it has run showAfterMs. Without a display (null) it is never shown and
// never cancelled.
void installProgressDisplay(ProgressDisplay* display,
                            std::int64_t showAfterMs = windowProgressDelayMs);
ProgressDisplay* installedProgressDisplay();

// Cancel is not offered where what the work changes could not be put back.
enum class Cancelling { offered, impossible };

// One piece of long work, from construction to destruction. Work begun inside another is a
// part of it: only the outermost is shown, and a cancel ends them all.
class LongWork {
public:
    explicit LongWork(std::string_view name, Cancelling cancelling = Cancelling::offered);
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

    // The user cancelled it: whatever it changed is to be put back.
    [[nodiscard]] bool cancelled() const;
};

// The share [from, to) of the enclosing share's bar that the steps inside it report on, such
// as one channel of two.
class WorkShare {
public:
    WorkShare(double from, double to);
    ~WorkShare();
    WorkShare(const WorkShare&) = delete;
    WorkShare& operator=(const WorkShare&) = delete;

private:
    double enclosingFrom_;
    double enclosingWidth_;
};

// A step of the running work, `fraction` (0 to 1) of the innermost share done; false when the
// work is to stop. True when no work runs.
[[nodiscard]] bool workGoesOn(double fraction);
// A step of work that cannot stop halfway, such as a move of bytes: the work is shown once it
// is due, its bar at `fraction` of the innermost share, but Cancel pressed now is kept for the
// next step that can stop.
void workShows(double fraction);
// Whether the running work was cancelled; false when none runs.
[[nodiscard]] bool workCancelled();
// Whether work begun now could be cancelled by the user: a copy kept only for Cancel is
// wasted otherwise.
[[nodiscard]] bool workCanBeCancelled();

// A routine's steps, counted in its own units (frames, bytes) out of total: it asks
// workGoesOn only every `interval` units, so that a step costs one comparison, and never
// when no work can be shown.
class WorkMeter {
public:
    static constexpr std::int64_t defaultInterval = std::int64_t{1} << 16;

    explicit WorkMeter(std::int64_t total, std::int64_t interval = defaultInterval);

    // Counts units more done; false when the work is to stop.
    [[nodiscard]] bool advance(std::int64_t units) {
        done_ += units;
        return done_ < nextCheck_ || check();
    }

private:
    bool check();

    std::int64_t total_;
    std::int64_t interval_;
    std::int64_t done_ = 0;
    std::int64_t nextCheck_ = std::numeric_limits<std::int64_t>::max();
};

}  // namespace tessarune
