#include "tests/support/run_memlens.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <regex>
#include <stdexcept>

namespace memlens::testing {

std::string memlens_executable() {
    return MEMLENS_EXECUTABLE;
}

run_result run_memlens(const run_options& options) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    child_setup setup;
    setup.executable = options.executable.empty() ? memlens_executable() : options.executable;
    setup.arguments = options.arguments;
    setup.working_directory = options.working_directory;
    setup.sink = options.sink;
    setup.output_fd = ends[1];
    setup.drop_privileges = options.drop_privileges;
    setup.file_size_limit = options.file_size_limit;
    setup.umask = options.umask;
    const pid_t child = launch_child(setup);
    ::close(ends[1]);
    run_result result;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(ends[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        result.output.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(ends[0]);
    const child_end end = wait_for_child(child);
    result.exit_status = end.exit_status;
    result.signal = end.signal;
    return result;
}

run_result run_memlens(const std::vector<std::string>& arguments, const std::string& working_directory) {
    run_options options;
    options.arguments = arguments;
    options.working_directory = working_directory;
    return run_memlens(options);
}

::testing::AssertionResult is_error_report(const std::string& report, int error_number) {
    const std::regex shape("Runtime error " + std::to_string(error_number) +
                           " at \\$([0-9A-F]{8})\n  \\$([0-9A-F]{8})\n(  \\$[0-9A-F]{8}\n)*\n");
    std::smatch match;
    if (std::regex_match(report, match, shape) == false) {
        return ::testing::AssertionFailure() << "not an error report for " << error_number << ":\n" << report;
    }
    if (match[1] != match[2]) {
        return ::testing::AssertionFailure() << "the first two addresses differ:\n" << report;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult stopped_with(const run_result& result, const std::string& before, int error_number) {
    if (result.exit_status != error_number) {
        return ::testing::AssertionFailure() << "exit status " << result.exit_status << " (signal " << result.signal
                                             << "), expected " << error_number << "; output:\n"
                                             << result.output;
    }
    if (result.output.compare(0, before.size(), before) != 0) {
        return ::testing::AssertionFailure() << "output does not begin as expected.\nexpected:\n"
                                             << before << "\nactual:\n"
                                             << result.output;
    }
    return is_error_report(result.output.substr(before.size()), error_number);
}

}  // namespace memlens::testing
