// Runs the built memlens-png as a user would, with the environment a test
// gives it, and collects its standard output, standard error and status.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/captured_run.h"

namespace memlens::testing {

struct png_run_options {
    std::vector<std::string> arguments;
    // HOME and XDG_DATA_HOME of the child, where the ROM search looks:
    // unset unless given, so that no ROM of the user's own counts.
    std::optional<std::string> home;
    std::optional<std::string> xdg_data_home;
    // Run as an ordinary user when the test runs as root.
    bool drop_privileges = false;
};

using png_run = captured_run;

// The path of the memlens-png executable under test.
std::string png_executable();

png_run run_png(const png_run_options& options);
png_run run_png(const std::vector<std::string>& arguments);

}  // namespace memlens::testing
