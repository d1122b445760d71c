// The one way memlens-png ends early: a refused input, a failed write or a
// wrong command line becomes one line on standard error and an exit status.
#pragma once

#include <string>

namespace memlens {

// Exit statuses of memlens-png.
constexpr int exit_picture_written = 0;
constexpr int exit_refused = 1;
constexpr int exit_usage = 2;

// Carries the end of a run to the program entry. Only the refuse_
// functions throw it and only the entry catches it.
struct picture_stop {
    int status = exit_refused;
    // The line to report, without the program's name and the newline.
    std::string line;
};

// Ends the run with status 1 and "FILE: reason".
[[noreturn]] void refuse_file(const std::string& file, const std::string& reason);

// Ends the run with status 1 and "FILE: reason: the system's text for errno
// value `error`".
[[noreturn]] void refuse_file_system(const std::string& file, const std::string& reason, int error);

// Ends the run with status 2 and the reason; the entry adds the hint to
// --help.
[[noreturn]] void refuse_usage(const std::string& reason);

}  // namespace memlens
