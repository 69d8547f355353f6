// Threads kept for measuring: a sound's figures are measured in many short jobs, and starting a
// thread for each costs more than the shortest of them do.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>

namespace tessarune {

// Jobs started together and awaited together. A job runs on a kept thread, or on the caller's
// thread when none can be had; wait() runs waiting jobs meanwhile, so that jobs may start and
// await jobs of their own. One group is used by one thread.
class JobGroup {
public:
    JobGroup() = default;
    // Awaits the jobs still running; their failures go unreported.
    ~JobGroup();
    JobGroup(const JobGroup&) = delete;
    JobGroup& operator=(const JobGroup&) = delete;

    void start(std::function<void()> job);
    // Returns once every job started has ended; then the first failure of one, if any, reaches
    // the caller.
    void wait();

private:
    friend class MeasuringThreads;
    void awaitAll() noexcept;

    // Guarded by the threads' lock.
    std::size_t unfinished_ = 0;
    std::exception_ptr failure_;
};

}  // namespace tessarune
