// The memlens-convert program: its command line, the conversion of one
// snapshot and what it tells the user.
#pragma once

namespace memlens {

// Runs memlens-convert on the command line (argv[0] is the program's own
// name) with its standard output on `out_fd` and its standard error on
// `err_fd`, and returns the exit status: 0 converted, 1 the input refused or
// the output (or the summary) not written, 2 a wrong command line. On success one summary line goes to
// `out_fd`; every failure is one line on `err_fd` and leaves no output file.
// Runs in the calling process (the tests and the fuzzer call it directly);
// it keeps no state from one call to the next.
int run_convert(int argc, char* const* argv, int out_fd, int err_fd);

}  // namespace memlens
