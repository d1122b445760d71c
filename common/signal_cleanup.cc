#include "common/signal_cleanup.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace memlens {

namespace {

constexpr int cleanup_signals[] = {SIGINT, SIGTERM, SIGHUP};

std::mutex& registry_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& registry() {
    static std::vector<std::string> paths;
    return paths;
}

// A signal ignored at the start stays ignored: a program run under nohup
// keeps running when its terminal goes.
sigset_t signals_to_wait_for() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal_number : cleanup_signals) {
        struct sigaction current {};
        if (::sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
            sigaddset(&set, signal_number);
        }
    }
    return set;
}

[[noreturn]] void wait_and_clean_up(sigset_t set) {
    int signal_number = 0;
    while (::sigwait(&set, &signal_number) != 0) {}
    // The lock is never released: a thread about to create or rename a
    // temporary path waits for it until the process ends.
    registry_mutex().lock();
    for (const std::string& path : registry()) {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ::signal(signal_number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal_number);
    // Not reached for the three signals, whose default action ends the
    // process; kept as the end of a function that must not return.
    std::abort();
}

// Whether this process has its cleanup thread, and the signal mask the
// thread that started it had before.
std::atomic<bool> is_started{false};
sigset_t mask_before_start;

// A child made by fork() has no cleanup thread: it gets its mask back, and
// starts a thread of its own if it registers a path.
void forget_start_in_child() {
    is_started = false;
    ::pthread_sigmask(SIG_SETMASK, &mask_before_start, nullptr);
}

}  // namespace

void start_signal_cleanup() {
    static std::mutex starting;
    const std::lock_guard<std::mutex> lock(starting);
    if (is_started) {
        return;
    }
    static const int forget_registered = ::pthread_atfork(nullptr, nullptr, forget_start_in_child);
    static_cast<void>(forget_registered);
    const sigset_t set = signals_to_wait_for();
    ::pthread_sigmask(SIG_BLOCK, &set, &mask_before_start);
    std::thread(wait_and_clean_up, set).detach();
    is_started = true;
}

cleanup_lock::cleanup_lock() {
    start_signal_cleanup();
    lock_ = std::unique_lock<std::mutex>(registry_mutex());
}

void register_temporary(const std::string& path, const cleanup_lock&) {
    registry().push_back(path);
}

void forget_temporary(const std::string& path, const cleanup_lock&) {
    std::vector<std::string>& paths = registry();
    paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
}

}  // namespace memlens
