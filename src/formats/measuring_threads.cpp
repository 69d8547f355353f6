#include "formats/measuring_threads.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tessarune {

namespace {

// More threads than the machine runs at once would only take turns.
constexpr unsigned mostThreads = 16;

}  // namespace

// The kept threads and the jobs waiting for one, of all groups.
class MeasuringThreads {
public:
    static MeasuringThreads& shared() {
        static MeasuringThreads threads;
        return threads;
    }

    ~MeasuringThreads() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        jobWaits_.notify_all();
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }

    // False when no thread could be had: the caller then runs the job itself.
    bool start(JobGroup& group, std::function<void()>& job) {
        std::unique_lock lock(mutex_);
        startThreadIfNeeded();
        if (threads_.empty()) {
            return false;
        }
        ++group.unfinished_;
        waiting_.push_back({std::move(job), &group});
        lock.unlock();
        jobWaits_.notify_one();
        return true;
    }

    // Runs waiting jobs until the group's have ended.
    void await(JobGroup& group) {
        std::unique_lock lock(mutex_);
        while (group.unfinished_ > 0) {
            if (!waiting_.empty()) {
                runNext(lock);
            } else {
                jobEnds_.wait(lock);
            }
        }
    }

private:
    struct Job {
        std::function<void()> run;
        JobGroup* group;
    };

    MeasuringThreads() = default;

    // A thread for every waiting job, up to the most.
    void startThreadIfNeeded() {
        const unsigned most = std::clamp(std::thread::hardware_concurrency(), 1u, mostThreads);
        if (threads_.size() >= most || idle_ > waiting_.size()) {
            return;
        }
        try {
            threads_.emplace_back([this] { serve(); });
        } catch (const std::system_error&) {
            // The threads there are serve the jobs.
        }
    }

    void serve() {
        std::unique_lock lock(mutex_);
        while (true) {
            if (!waiting_.empty()) {
                runNext(lock);
                continue;
            }
            if (stopping_) {
                return;
            }
            ++idle_;
            jobWaits_.wait(lock);
            --idle_;
        }
    }

    // Called and returns with the lock held, which it lets go of while the job runs.
    void runNext(std::unique_lock<std::mutex>& lock) {
        Job job = std::move(waiting_.front());
        waiting_.pop_front();
        lock.unlock();
        std::exception_ptr failure;
        try {
            job.run();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !job.group->failure_) {
            job.group->failure_ = failure;
        }
        --job.group->unfinished_;
        jobEnds_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable jobWaits_;
    std::condition_variable jobEnds_;
    std::deque<Job> waiting_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

JobGroup::~JobGroup() { awaitAll(); }

void JobGroup::start(std::function<void()> job) {
    if (!MeasuringThreads::shared().start(*this, job)) {
        job();
    }
}

void JobGroup::awaitAll() noexcept { MeasuringThreads::shared().await(*this); }

void JobGroup::wait() {
    awaitAll();
    if (failure_) {
        std::exception_ptr failure = std::exchange(failure_, nullptr);
        std::rethrow_exception(failure);
    }
}

}  // namespace tessarune
