// Runs the built memlens executable as a user would and collects what it
// leaves: its console output and its exit status.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_launcher.h"

namespace memlens::testing {

struct run_options {
    // The command-line arguments behind the program's own name.
    std::vector<std::string> arguments;
    // The child's working directory; empty keeps the test's.
    std::string working_directory;
    // `given` collects standard output into run_result::output.
    console_sink sink = console_sink::given;
    // Run as an ordinary user (nobody, 65534) when the test runs as root,
    // so that permissions count.
    bool drop_privileges = false;
    // RLIMIT_FSIZE for the child; SIGXFSZ keeps its default action.
    std::optional<rlim_t> file_size_limit;
    // The child's file-creation mask.
    mode_t umask = 022;
    // Overrides the path of the executable that runs.
    std::string executable;
};

struct run_result {
    // The exit status, or -1 when the process ended by a signal.
    int exit_status = -1;
    // The signal that ended the process, or 0.
    int signal = 0;
    std::string output;
};

// The path of the memlens executable under test.
std::string memlens_executable();

run_result run_memlens(const run_options& options);

// Shorthand: the arguments, output collected, in `working_directory`.
run_result run_memlens(const std::vector<std::string>& arguments, const std::string& working_directory = {});

// Whether `report` is an error report for `error_number`: "Runtime error N at
// $XXXXXXXX", the same address behind "  $", caller lines, an empty line.
::testing::AssertionResult is_error_report(const std::string& report, int error_number);

// Checks a run that stopped with `error_number`: exit status N, the console
// text `before` up to the failure, then the error report and nothing more.
::testing::AssertionResult stopped_with(const run_result& result, const std::string& before, int error_number);

}  // namespace memlens::testing
