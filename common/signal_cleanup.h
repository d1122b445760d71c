// Temporary files and folders that an interrupted program must not leave
// behind. Once the first is registered, SIGINT, SIGTERM and SIGHUP (those
// that were not ignored when the program started) remove every path still
// registered, then end the process by the signal's default action, so that
// a shell sees the usual status of an interrupted command (128 + the
// signal's number). A program of one thread takes them by a signal handler;
// one that starts threads has them waited for by a thread of their own.
#pragma once

#include <signal.h>

#include <mutex>
#include <string>

namespace memlens {

// Held while a temporary path comes into being or goes into place, so that
// a signal cannot come between the file system and the registry: a signal
// that arrives meanwhile is acted on once the lock is released.
class cleanup_lock {
public:
    cleanup_lock();
    ~cleanup_lock();

    cleanup_lock(const cleanup_lock&) = delete;
    cleanup_lock& operator=(const cleanup_lock&) = delete;

private:
    // With the cleanup thread: the registry's mutex.
    std::unique_lock<std::mutex> lock_;
    // With the handler: the signals blocked, and the mask to put back.
    bool is_masking_ = false;
    sigset_t mask_before_lock_{};
};

// Blocks the three signals in the calling thread, so that every thread it
// starts from now on leaves them to the cleanup thread, and starts that
// thread. A program that starts threads calls it first; otherwise the first
// cleanup_lock installs the handler. False when the system gives no thread
// for it (ulimit -u): the handler then takes the signals, which is sound
// only while the process has one thread, so the program starts none.
[[nodiscard]] bool start_signal_cleanup();

// `path` (a file, or a folder and all it holds) is removed if a signal
// comes before it is forgotten.
void register_temporary(const std::string& path, const cleanup_lock& lock);
void forget_temporary(const std::string& path, const cleanup_lock& lock);

// Forgets `path` once it has been renamed away from its temporary name,
// without the lock where the handler takes the signals: a signal in between
// would only remove a name that is no longer there.
void forget_renamed_temporary(const std::string& path);

}  // namespace memlens
