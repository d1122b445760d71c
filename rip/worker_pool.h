// Running one task on several workers at once with as many threads as the
// system gives: a limit on processes (ulimit -u) or on memory (ulimit -v)
// can refuse a thread, and the run then goes on with fewer, at least the
// calling thread, instead of ending.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <thread>

namespace memlens {

// Starts a thread that runs its argument; throws std::system_error when the
// system refuses one, as std::thread does.
using thread_starter = std::function<std::thread(const std::function<void()>&)>;

struct workers_run {
    // The workers that ran `work`, the calling thread among them.
    std::size_t started = 0;
    // Why fewer than asked for started (the system's text); empty when all
    // did.
    std::string shortfall;
};

// Runs `work` in `count` workers at once (at least one), the calling thread
// the last of them, and returns once all have returned. `start` starts the
// others; where it fails, no more are tried.
workers_run run_workers(std::size_t count, const std::function<void()>& work, const thread_starter& start);

// std::thread itself.
std::thread start_system_thread(const std::function<void()>& work);

}  // namespace memlens
