// Running a program as its user would: many fresh processes one after
// another for a time per run, or one process watched for its peak memory
// and its system calls.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace memlens::bench {

struct launch {
    // An absolute path.
    std::string program;
    // The command-line arguments behind the program's own name.
    std::vector<std::string> arguments;
    // The run's working directory; empty keeps the benchmark's.
    std::string working_directory;
    // Where standard output goes (an absolute path); standard error stays
    // the benchmark's.
    std::string console_path = "/dev/null";
};

// The wall time, in seconds, of `count` runs one after another, each a
// fresh process (posix_spawn, then wait4), timed as one batch: one run is
// too short to time alone. Every run must end with exit status 0.
double time_batch(const launch& what, int count);

struct watched_run {
    double seconds = 0;
    // User and system time of the process, from wait4: what the run itself
    // cost, whatever else the machine was doing meanwhile.
    double cpu_seconds = 0;
    // VmHWM of the process at its exit: the peak resident set of the
    // program itself, from its exec on.
    std::uint64_t peak_rss_kib = 0;
    // ru_maxrss from wait4. The kernel counts in it the resident set of
    // the process before its exec, the forked copy of the benchmark, so it
    // says more about the benchmark than about the program.
    std::uint64_t ru_maxrss_kib = 0;
};

// One run under ptrace, stopped at its exit to read its peak resident set.
// It must end with exit status 0.
watched_run watch_run(const launch& what);

struct syscall_counts {
    // "strace" or "perf".
    std::string counter;
    std::uint64_t total = 0;
    // Per system call name; strace only.
    std::map<std::string, std::uint64_t> by_name;
};

// System calls of one run by `strace -f -c`, execve included; nothing
// when strace is not installed. `scratch` is a file for strace's table.
std::optional<syscall_counts> count_with_strace(const launch& what, const std::string& scratch);

// The same by `perf stat -e raw_syscalls:sys_enter` (no names, but no
// slowdown either); nothing when perf is missing or may not count here.
std::optional<syscall_counts> count_with_perf(const launch& what, const std::string& scratch);

// The absolute path of `name` on PATH, or nothing.
std::optional<std::string> find_on_path(const std::string& name);

}  // namespace memlens::bench
