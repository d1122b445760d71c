// The program entry: banner, argument test, usage text, and the run.
#pragma once

namespace memlens {

// Exit statuses of the program besides the error numbers of error_stop.
constexpr int exit_complete = 0;
constexpr int exit_usage_or_rejected = 1;

// Runs the program on the command line (argv[0] is the program's own name)
// with its console on the stream fd, and returns the exit status. Every end
// of the program writes out the waiting console text before returning.
[[gnu::noinline]] int run_program(int argc, const char* const* argv, int console_fd);

}  // namespace memlens
