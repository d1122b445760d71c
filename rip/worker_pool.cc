#include "rip/worker_pool.h"

#include <system_error>
#include <vector>

namespace memlens {

namespace {

// Joins every thread started, also when the calling thread's own work
// ends by an exception: a thread left joinable would end the process.
class joined_threads {
public:
    explicit joined_threads(std::size_t count) { threads_.reserve(count); }
    ~joined_threads() {
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }
    joined_threads(const joined_threads&) = delete;
    joined_threads& operator=(const joined_threads&) = delete;

    // Room was reserved: the push cannot allocate, so the thread is never
    // lost to a failed allocation after it started.
    void add(std::thread thread) { threads_.push_back(std::move(thread)); }
    std::size_t size() const { return threads_.size(); }

private:
    std::vector<std::thread> threads_;
};

}  // namespace

workers_run run_workers(std::size_t count, const std::function<void()>& work, const thread_starter& start) {
    workers_run run;
    joined_threads threads(count);
    for (std::size_t n = 1; n < count; ++n) {
        try {
            threads.add(start(work));
        } catch (const std::system_error& refused) {
            run.shortfall = refused.code().message();
            break;
        }
    }
    run.started = threads.size() + 1;
    work();
    return run;
}

std::thread start_system_thread(const std::function<void()>& work) {
    return std::thread(work);
}

}  // namespace memlens
