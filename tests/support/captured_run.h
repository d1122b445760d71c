// Runs a program to its end with both of its output streams collected, for
// the programs whose standard error counts (the companions).
#pragma once

#include <string>

#include "tests/support/child_launcher.h"

namespace memlens::testing {

struct captured_run {
    // The exit status, or -1 when the process ended by a signal.
    int exit_status = -1;
    // The signal that ended the process, or 0.
    int signal = 0;
    std::string output;
    std::string errors;
};

// Starts `setup` with its standard output and standard error on files in
// memory (so that nothing needs draining while it runs and no file appears
// in a directory a test looks into), waits for it and collects both.
captured_run run_capturing(child_setup setup);

}  // namespace memlens::testing
