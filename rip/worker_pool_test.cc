// The workers start as the system gives threads: a starter that is refused
// after some leaves the run to fewer workers, at least the calling thread,
// and says why.
#include "rip/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace memlens {
namespace {

TEST(WorkerPool, AsManyWorkersRunAsTheSystemGivesThreads) {
    struct pool_case {
        std::size_t asked;
        // Threads the starter gives before it is refused.
        std::size_t given;
        std::size_t started;
        std::string shortfall;
    };
    const pool_case cases[] = {
        {1, 0, 1, ""},
        {4, 10, 4, ""},
        {4, 2, 3, "Resource temporarily unavailable"},
        {8, 0, 1, "Resource temporarily unavailable"},
    };
    for (const pool_case& each : cases) {
        SCOPED_TRACE(each.asked);
        SCOPED_TRACE(each.given);
        std::size_t starts = 0;
        const thread_starter start = [&](const std::function<void()>& work) {
            if (starts == each.given) {
                throw std::system_error(EAGAIN, std::generic_category());
            }
            starts += 1;
            return std::thread(work);
        };
        std::atomic<std::size_t> ran{0};
        const workers_run run = run_workers(
            each.asked, [&] { ran += 1; }, start);
        EXPECT_EQ(run.started, each.started);
        EXPECT_EQ(ran, each.started);
        EXPECT_EQ(run.shortfall, each.shortfall);
    }
}

}  // namespace
}  // namespace memlens
