#include "formats/measuring_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace tessarune {
namespace {

TEST(JobGroup, JobsThatAwaitJobsOfTheirOwnAllEnd) {
    // Far more waiting jobs than threads: each must run the others' jobs while it waits.
    std::atomic<int> ended = 0;
    JobGroup outer;
    for (int i = 0; i < 64; ++i) {
        outer.start([&ended] {
            JobGroup inner;
            for (int k = 0; k < 8; ++k) {
                inner.start([&ended] { ++ended; });
            }
            inner.wait();
        });
    }
    outer.wait();
    EXPECT_EQ(ended.load(), 64 * 8);
}

TEST(JobGroup, AFailureReachesTheCallerOnceEveryJobHasEnded) {
    std::atomic<int> ended = 0;
    JobGroup group;
    group.start([] { throw std::runtime_error("out of memory"); });
    for (int i = 0; i < 4; ++i) {
        group.start([&ended] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++ended;
        });
    }
    EXPECT_THROW(group.wait(), std::runtime_error);
    EXPECT_EQ(ended.load(), 4);
    // The failure is reported once; the group can be used again.
    group.start([&ended] { ++ended; });
    EXPECT_NO_THROW(group.wait());
    EXPECT_EQ(ended.load(), 5);
}

}  // namespace
}  // namespace tessarune
