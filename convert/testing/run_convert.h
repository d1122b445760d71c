// Runs the built memlens-convert executable as a user would and collects what
// it leaves: its standard output, its standard error and its exit status.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/captured_run.h"

namespace memlens::testing {

struct convert_options {
    // The command-line arguments behind the program's own name.
    std::vector<std::string> arguments;
    // The child's working directory; empty keeps the test's.
    std::string working_directory;
    // Run as user nobody when the test runs as root, so that permissions count.
    bool drop_privileges = false;
    // RLIMIT_FSIZE for the child.
    std::optional<rlim_t> file_size_limit;
    mode_t umask = 022;
};

using convert_result = captured_run;

// The path of the memlens-convert executable under test.
std::string convert_executable();

convert_result run_convert_program(const convert_options& options);

// Shorthand: just the arguments.
convert_result run_convert_program(const std::vector<std::string>& arguments);

}  // namespace memlens::testing
