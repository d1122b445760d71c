// The frame of a companion program's run: its exit statuses, its message
// lines, and the one place where a refusal becomes a line and a status.
#pragma once

#include <new>
#include <string_view>

#include "common/refusal.h"

namespace memlens {

// The exit statuses every companion documents.
constexpr int exit_success = 0;
constexpr int exit_refused = 1;  // an input refused, an output not written
constexpr int exit_usage = 2;    // a wrong command line

// Runs `body` and returns its status. What ends it early is reported on
// `err_fd` as one line and gives the status: a refusal
// "PROGRAM: FILE: reason" and 1, a usage refusal
// "PROGRAM: reason; see 'PROGRAM --help'" and 2, a failed allocation
// "PROGRAM: out of memory" and 1. A template, so that calling it allocates
// nothing outside the frame (a std::function of the body would), and the
// lines are said without throwing: a line that cannot be made for want of
// memory is said as "PROGRAM: out of memory".
template <typename body_type>
int run_companion(std::string_view program, int err_fd, const body_type& body);

namespace companion_run_detail {

int refused_status(std::string_view program, int err_fd, const refusal& refused) noexcept;
int usage_status(std::string_view program, int err_fd, const usage_refusal& refused) noexcept;
int out_of_memory_status(std::string_view program, int err_fd) noexcept;

}  // namespace companion_run_detail

template <typename body_type>
int run_companion(std::string_view program, int err_fd, const body_type& body) {
    try {
        return body();
    } catch (const refusal& refused) {
        return companion_run_detail::refused_status(program, err_fd, refused);
    } catch (const usage_refusal& refused) {
        return companion_run_detail::usage_status(program, err_fd, refused);
    } catch (const std::bad_alloc&) {
        return companion_run_detail::out_of_memory_status(program, err_fd);
    }
}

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
