// The frame of a companion program's run: its exit statuses, its message
// lines, and the one place where a refusal becomes a line and a status.
#pragma once

#include <functional>
#include <string_view>

namespace memlens {

// The exit statuses every companion documents.
constexpr int exit_success = 0;
constexpr int exit_refused = 1;  // an input refused, an output not written
constexpr int exit_usage = 2;    // a wrong command line

// Runs `body` and returns its status. What ends it early is reported on
// `err_fd` as one line and gives the status: a refusal
// "PROGRAM: FILE: reason" and 1, a usage refusal
// "PROGRAM: reason; see 'PROGRAM --help'" and 2, a failed allocation
// "PROGRAM: out of memory" and 1.
int run_companion(std::string_view program, int err_fd, const std::function<int()>& body);

// Writes "PROGRAM: `text`" and a line end to `fd` (see write_line). A
// stream that cannot take it leaves nobody to tell, so it is not reported.
void say(std::string_view program, int fd, std::string_view text);

// The line --version prints: "PROGRAM (memlens) VERSION".
std::string version_line(std::string_view program);

// Prints `usage` (for --help) or the version line (for --version) on
// `out_fd` and gives status 0; a standard output that cannot take it is a
// refusal of "standard output", since the user asked for that text.
int show_help_or_version(int out_fd, bool wants_help, std::string_view usage, std::string_view program);

}  // namespace memlens
