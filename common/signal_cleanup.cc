#include "common/signal_cleanup.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <list>
#include <system_error>
#include <thread>
#include <vector>

namespace memlens {

namespace {

constexpr int cleanup_signals[] = {SIGINT, SIGTERM, SIGHUP};

// The registry and its lock are never destroyed: a signal that comes while
// the process is ending, after the static objects' destructors ran, must
// still find them whole.
std::mutex& registry_mutex() {
    static auto* const mutex = new std::mutex;
    return *mutex;
}

// A registered path, still to be removed on a signal while it is live. The
// list never moves an entry, so that the handler can read it whatever it
// interrupts, and marking one forgotten is a single atomic store.
struct registered_path {
    explicit registered_path(std::string text) : path(std::move(text)) {}
    std::string path;
    std::atomic<bool> is_live{true};
};
static_assert(std::atomic<bool>::is_always_lock_free);

std::list<registered_path>& registry() {
    static auto* const paths = new std::list<registered_path>;
    return *paths;
}

// How the signals are taken: not yet; by a handler, in a process of one
// thread, which then costs a signal mask change where a path is registered
// instead of a thread; or by the cleanup thread, once the program starts
// threads of its own.
enum class cleanup_mode { none, handler, thread };
std::atomic<cleanup_mode> mode{cleanup_mode::none};
// The signals the handler or the thread take: those not ignored at the
// start, since a program run under nohup keeps running when its terminal
// goes.
sigset_t taken_signals;
sigset_t mask_before_start;

// A signal ignored at the start is put back to ignored; returns whether it
// was (only the first caller for a signal sees its start).
bool install(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigfillset(&action.sa_mask);
    struct sigaction before {};
    if (::sigaction(signal_number, &action, &before) != 0) {
        return false;
    }
    if (before.sa_handler == SIG_IGN) {
        ::sigaction(signal_number, &before, nullptr);
        return false;
    }
    return true;
}

// Removes `name` (in the folder `folder_fd`) and, when it is a folder, all
// it holds, with nothing but system calls that a signal handler may make;
// returns whether it is gone. The temporary folders hold files and at most
// a few levels of folders; what lies deeper than `depth` is left.
bool remove_tree(int folder_fd, const char* name, int depth) {
    if (::unlinkat(folder_fd, name, 0) == 0) {
        return true;
    }
    if (errno != EISDIR || depth == 0) {
        return errno == ENOENT;
    }
    const int fd = ::openat(folder_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    alignas(8) char entries[4096];
    for (bool removed_any = true; removed_any;) {
        removed_any = false;
        const long got = ::syscall(SYS_getdents64, fd, entries, sizeof entries);
        for (long at = 0; at < got;) {
            // struct linux_dirent64: inode 8, offset 8, record length 2,
            // type 1, then the name.
            unsigned short length = 0;
            std::memcpy(&length, entries + at + 16, sizeof length);
            const char* entry = entries + at + 19;
            if (std::strcmp(entry, ".") != 0 && std::strcmp(entry, "..") != 0) {
                removed_any = remove_tree(fd, entry, depth - 1) || removed_any;
            }
            at += length;
        }
        // What is removed leaves the listing behind it: it is read again
        // from its start until a pass removes nothing.
        ::lseek(fd, 0, SEEK_SET);
    }
    ::close(fd);
    return ::unlinkat(folder_fd, name, AT_REMOVEDIR) == 0;
}

[[noreturn]] void clean_up_and_end(int signal_number) {
    for (const registered_path& registered : registry()) {
        if (registered.is_live) {
            remove_tree(AT_FDCWD, registered.path.c_str(), 8);
        }
    }
    ::signal(signal_number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal_number);
    // Not reached for the three signals, whose default action ends the
    // process; kept as the end of a function that must not return.
    ::_exit(128 + signal_number);
}

// The handler runs only where the registry is not being changed: every
// change happens with the signals blocked (cleanup_lock).
void on_signal(int signal_number) {
    clean_up_and_end(signal_number);
}

[[noreturn]] void wait_and_clean_up(sigset_t set) {
    int signal_number = 0;
    while (::sigwait(&set, &signal_number) != 0) {}
    // The lock is never released: a thread about to create or rename a
    // temporary path waits for it until the process ends.
    registry_mutex().lock();
    clean_up_and_end(signal_number);
}

void forget_start_in_child();

void start_handler() {
    static const int forget_registered = ::pthread_atfork(nullptr, nullptr, forget_start_in_child);
    static_cast<void>(forget_registered);
    sigemptyset(&taken_signals);
    for (const int signal_number : cleanup_signals) {
        if (install(signal_number, on_signal)) {
            sigaddset(&taken_signals, signal_number);
        }
    }
    mode = cleanup_mode::handler;
}

// A child made by fork() has no cleanup thread and keeps none of the
// parent's handling: it gets its mask and the signals' default actions
// back, and takes them again if it registers a path itself.
void forget_start_in_child() {
    if (mode == cleanup_mode::thread) {
        ::pthread_sigmask(SIG_SETMASK, &mask_before_start, nullptr);
    }
    if (mode != cleanup_mode::none) {
        for (const int signal_number : cleanup_signals) {
            if (sigismember(&taken_signals, signal_number)) {
                ::signal(signal_number, SIG_DFL);
            }
        }
    }
    mode = cleanup_mode::none;
}

}  // namespace

bool start_signal_cleanup() {
    static std::mutex starting;
    const std::lock_guard<std::mutex> lock(starting);
    if (mode == cleanup_mode::thread) {
        return true;
    }
    if (mode == cleanup_mode::none) {
        start_handler();
    }
    // The handler stays, but with the signals blocked in every thread from
    // now on only the cleanup thread's sigwait takes them.
    ::pthread_sigmask(SIG_BLOCK, &taken_signals, &mask_before_start);
    try {
        std::thread(wait_and_clean_up, taken_signals).detach();
    } catch (const std::system_error&) {
        // The system gives no thread (ulimit -u): the process goes on as
        // one thread, with the handler.
        ::pthread_sigmask(SIG_SETMASK, &mask_before_start, nullptr);
        return false;
    }
    mode = cleanup_mode::thread;
    return true;
}

cleanup_lock::cleanup_lock() {
    if (mode == cleanup_mode::none) {
        start_handler();
    }
    if (mode == cleanup_mode::handler) {
        ::pthread_sigmask(SIG_BLOCK, &taken_signals, &mask_before_lock_);
        is_masking_ = true;
        return;
    }
    lock_ = std::unique_lock<std::mutex>(registry_mutex());
}

cleanup_lock::~cleanup_lock() {
    if (is_masking_) {
        // A signal that came meanwhile is taken here, the registry whole.
        ::pthread_sigmask(SIG_SETMASK, &mask_before_lock_, nullptr);
    }
}

void register_temporary(const std::string& path, const cleanup_lock&) {
    std::list<registered_path>& paths = registry();
    paths.remove_if([](const registered_path& each) { return each.is_live == false; });
    paths.emplace_back(path);
}

void forget_temporary(const std::string& path, const cleanup_lock&) {
    registry().remove_if([&](const registered_path& each) { return each.path == path; });
}

void forget_renamed_temporary(const std::string& path) {
    if (mode == cleanup_mode::handler) {
        // Only marked: the entry is taken out at the next registration, under
        // the lock.
        for (registered_path& each : registry()) {
            if (each.path == path) {
                each.is_live = false;
            }
        }
        return;
    }
    const cleanup_lock lock;
    forget_temporary(path, lock);
}

}  // namespace memlens
