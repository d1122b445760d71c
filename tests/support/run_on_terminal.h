// Runs memlens with its standard output on a descriptor whose other end the
// test holds (a pseudo-terminal or a pipe), so that a test can watch when
// console text arrives while memlens still runs; standard error is collected
// apart.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_launcher.h"

namespace memlens::testing {

// A pseudo-terminal whose slave end is raw: the line discipline adds no CR
// and changes no byte, so the master shows exactly what was written.
class pseudo_terminal {
public:
    // Throws std::runtime_error when the system gives no pseudo-terminal.
    pseudo_terminal();
    ~pseudo_terminal();

    pseudo_terminal(const pseudo_terminal&) = delete;
    pseudo_terminal& operator=(const pseudo_terminal&) = delete;

    int master() const { return master_; }
    int slave() const { return slave_; }
    // The test's own copy of the slave end; once the process that got the
    // slave ends, reading the master then reports the end.
    void close_slave();
    // Hangs the terminal up: writes to the slave end are refused from then on.
    void close_master();

private:
    int master_ = -1;
    int slave_ = -1;
};

struct started_options {
    std::vector<std::string> arguments;
    // The child's working directory; empty keeps the test's.
    std::string working_directory;
    // Becomes the child's standard output (the test keeps its own copy)
    // with console_sink::given.
    int output_fd = -1;
    console_sink sink = console_sink::given;
    // Standard input is /dev/null unless closed.
    bool closes_input = false;
    // RLIMIT_FSIZE for the child; SIGXFSZ keeps its default action.
    std::optional<rlim_t> file_size_limit;
};

// How a started memlens ended.
struct ending {
    // The exit status, or -1 when the process ended by a signal.
    int exit_status = -1;
    // The signal that ended the process, or 0.
    int signal = 0;
    // Everything the process wrote to its standard error.
    std::string error_output;
};

// A memlens process that runs while the test watches its output. Standard
// input is /dev/null, standard error a pipe, the broken-pipe signal has its
// default action.
class started_memlens {
public:
    // Throws std::runtime_error when the process cannot be started.
    explicit started_memlens(const started_options& options);
    // Kills a process that was not waited for, so that no test leaves one.
    ~started_memlens();

    started_memlens(const started_memlens&) = delete;
    started_memlens& operator=(const started_memlens&) = delete;

    // Collects standard error to its end, then waits for the process.
    ending wait();

    // The running process, for a look into /proc.
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int error_read_end_ = -1;
};

// Reads what arrives on `fd` until `wanted` bytes have come, the stream ends,
// or nothing has come for `quiet`.
std::string read_arriving(int fd, std::size_t wanted, std::chrono::milliseconds quiet);

// Everything that arrives on `fd` until the stream ends (or nothing has come
// for `quiet`, so that a hung process fails the test instead of hanging it).
std::string read_to_end(int fd, std::chrono::milliseconds quiet = std::chrono::seconds(20));

// Opens the FIFO `path` for writing once a reader has opened it, which
// memlens does after printing its opening text; -1 when no reader came
// within `patience`.
int open_fifo_for_writing(const std::string& path, std::chrono::milliseconds patience = std::chrono::seconds(20));

}  // namespace memlens::testing
