// memlens-rip as a whole: the command line, the search for the inputs,
// the rip of each snapshot into its folder by several workers at once, the
// page, the progress line and the summary.
#pragma once

namespace memlens {

// Runs memlens-rip with `argv` (argv[0] is the program's name), writing its
// summary to `out_fd` and its progress, notes and refusals to `err_fd`.
// Returns the exit status: 0 every snapshot ripped and the page written, 1
// any refused or not written (the others are complete all the same), 2 a
// wrong command line. Never ends the process, so that tests and a fuzzer
// run it in their own.
int run_rip(int argc, const char* const* argv, int out_fd, int err_fd);

}  // namespace memlens
