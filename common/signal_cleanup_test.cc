// What a signal leaves of the temporary paths a program registered: nothing,
// and the process ends by that signal; a signal ignored at the start stays
// ignored.
#include "common/signal_cleanup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/builders/snapshot_bytes.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens {
namespace {

using testing::exists;
using testing::put_file;
using testing::scoped_temp_dir;

struct child_end {
    bool is_signaled = false;
    int signal = 0;
    int exit_status = -1;
};

// Runs `body` in a child process, so that its signals and its threads are
// its own, and tells how it ended.
template <typename body_type>
child_end in_child(body_type body) {
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    child_end end;
    end.is_signaled = WIFSIGNALED(status);
    end.signal = end.is_signaled ? WTERMSIG(status) : 0;
    end.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return end;
}

// A process of one thread takes the signals by a handler; one that starts
// threads (start_signal_cleanup first) by the cleanup thread. Both remove
// a folder with all it holds.
TEST(SignalCleanup, EachSignalRemovesTheRegisteredPathsAndEndsTheProcessByIt) {
    for (const bool starts_threads : {false, true})
        for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(signal_number);
            SCOPED_TRACE(starts_threads ? "cleanup thread" : "handler");
            const scoped_temp_dir dir;
            const std::string file = dir.file(".memlens-file");
            const std::string folder = dir.file(".memlens-folder");
            const std::string kept = dir.file("kept");
            const child_end end = in_child([&] {
                if (starts_threads) {
                    ASSERT_TRUE(start_signal_cleanup());
                }
                {
                    const cleanup_lock lock;
                    put_file(file, pattern(10, 1));
                    ::mkdir(folder.c_str(), 0700);
                    put_file(folder + "/inside", pattern(10, 2));
                    ::mkdir((folder + "/below").c_str(), 0700);
                    put_file(folder + "/below/deeper", pattern(10, 4));
                    register_temporary(file, lock);
                    register_temporary(folder, lock);
                    put_file(kept, pattern(10, 3));
                    register_temporary(kept, lock);
                    forget_temporary(kept, lock);
                }
                ::kill(::getpid(), signal_number);
                // The handler has ended the process already; the cleanup thread
                // does so meanwhile.
                ::pause();
                ::_exit(3);
            });
            EXPECT_TRUE(end.is_signaled);
            EXPECT_EQ(end.signal, signal_number);
            EXPECT_FALSE(exists(file));
            EXPECT_FALSE(exists(folder));
            EXPECT_TRUE(exists(kept));
        }
}

// What was renamed into place and forgotten stays, in both ways of taking
// the signals; a path registered after it is still removed.
TEST(SignalCleanup, APathRenamedIntoPlaceAndForgottenStays) {
    for (const bool starts_threads : {false, true}) {
        SCOPED_TRACE(starts_threads ? "cleanup thread" : "handler");
        const scoped_temp_dir dir;
        const std::string temporary = dir.file(".memlens-temporary");
        const std::string placed = dir.file("placed");
        const std::string later = dir.file(".memlens-later");
        const child_end end = in_child([&] {
            if (starts_threads) {
                ASSERT_TRUE(start_signal_cleanup());
            }
            {
                const cleanup_lock lock;
                put_file(temporary, pattern(10, 1));
                register_temporary(temporary, lock);
            }
            ::rename(temporary.c_str(), placed.c_str());
            forget_renamed_temporary(temporary);
            {
                const cleanup_lock lock;
                put_file(later, pattern(10, 2));
                register_temporary(later, lock);
            }
            ::kill(::getpid(), SIGTERM);
            ::pause();
            ::_exit(3);
        });
        EXPECT_TRUE(end.is_signaled);
        EXPECT_TRUE(exists(placed));
        EXPECT_FALSE(exists(later));
    }
}

TEST(SignalCleanup, ASignalIgnoredAtTheStartStaysIgnored) {
    const scoped_temp_dir dir;
    const std::string file = dir.file(".memlens-file");
    const child_end end = in_child([&] {
        ::signal(SIGHUP, SIG_IGN);
        {
            const cleanup_lock lock;
            put_file(file, pattern(10, 1));
            register_temporary(file, lock);
        }
        ::kill(::getpid(), SIGHUP);
        ::usleep(100000);
        ::_exit(7);
    });
    EXPECT_FALSE(end.is_signaled);
    EXPECT_EQ(end.exit_status, 7);
    EXPECT_TRUE(exists(file));
}

}  // namespace
}  // namespace memlens
