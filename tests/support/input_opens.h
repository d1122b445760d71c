// How often a program run opens a file, counted with strace, which follows
// every open of the program and its threads. For the tests that each input
// is read once; they are skipped where strace is not installed or cannot
// trace (a container without ptrace).
#pragma once

#include <string>
#include <vector>

namespace memlens::testing {

// Whether strace can trace a program here.
bool can_count_opens();

// Runs `program` with `arguments` to whatever end (a refusal reads the
// input too), its opens logged in `log`; false when it could not start.
bool run_logging_opens(const std::string& program, const std::vector<std::string>& arguments, const std::string& log);

// The opens of `path` that `log` holds.
int opens_in(const std::string& log, const std::string& path);

// Runs `program` with `arguments` to whatever end, the system calls named
// in `calls` (strace's list, "fsync,renameat") of each thread logged apart,
// in `log_prefix`.TID, with the path of every descriptor; the logs' names,
// empty when it could not start.
std::vector<std::string> run_tracing_threads(const std::string& program, const std::vector<std::string>& arguments,
                                             const std::string& calls, const std::string& log_prefix);

// Both: the opens of `path` in one run.
int opens_of(const std::string& path, const std::string& program, const std::vector<std::string>& arguments,
             const std::string& log);

}  // namespace memlens::testing
