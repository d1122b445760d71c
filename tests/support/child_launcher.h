// Starts a program as a child process the way a user's shell would, with the
// descriptors, limits and user a test asks for. Both test runners use it.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace memlens::testing {

// What the child's standard output is.
enum class console_sink {
    given,     // child_setup::output_fd
    dev_full,  // /dev/full: every write fails with ENOSPC
    closed,    // descriptor 1 closed
};

struct child_setup {
    std::string executable;
    // The command-line arguments behind the program's own name.
    std::vector<std::string> arguments;
    // The child's working directory; empty keeps the test's.
    std::string working_directory;
    console_sink sink = console_sink::given;
    // Becomes standard output with console_sink::given.
    int output_fd = -1;
    // Becomes standard error when set; otherwise the test's own.
    int error_fd = -1;
    // Standard input is /dev/null, unless it is to be closed.
    bool closes_input = false;
    // Run as an ordinary user (nobody, 65534) when the test runs as root, so
    // that permissions count.
    bool drop_privileges = false;
    // The user (and group) it drops to: nobody, unless a test needs one of
    // its own, such as one whose count of processes no other test shares.
    uid_t unprivileged_user = 65534;
    // RLIMIT_FSIZE for the child. SIGXFSZ keeps its default action: whatever
    // the program does about a write beyond the limit, it does itself.
    std::optional<rlim_t> file_size_limit;
    // Further limits for the child, each a resource (RLIMIT_NOFILE, ...)
    // and the value it gets as both its soft and its hard limit.
    std::vector<std::pair<int, rlim_t>> limits;
    // The child's file-creation mask.
    mode_t umask = 022;
};

// Forks and executes; the child gets the default actions for SIGPIPE and
// SIGXFSZ and no blocked signal, whatever the test runner set. Throws std::runtime_error when the
// process cannot be started; a child that cannot set itself up exits with
// 127 and says why on its standard error.
pid_t launch_child(const child_setup& setup);

// How a child ended.
struct child_end {
    // The exit status, or -1 when the process ended by a signal.
    int exit_status = -1;
    // The signal that ended the process, or 0.
    int signal = 0;
};

child_end wait_for_child(pid_t child);

// The argv of `words` for execv: pointers into the strings, then a null.
std::vector<char*> argument_vector(std::vector<std::string>& words);

}  // namespace memlens::testing
