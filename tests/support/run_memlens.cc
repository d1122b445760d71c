#include <gtest/gtest.h>

#include "tests/support/run_memlens.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <regex>
#include <stdexcept>

namespace memlens::testing {

namespace {

constexpr uid_t nobody = 65534;

[[noreturn]] void child_fail(const char* what) {
    // The child has no console of its own to report on; 127 tells the test.
    static_cast<void>(::write(2, what, std::char_traits<char>::length(what)));
    ::_exit(127);
}

[[noreturn]] void run_child(const run_options& options, int output_write_end, const std::vector<char*>& argv) {
    if (options.working_directory.empty() == false && ::chdir(options.working_directory.c_str()) != 0) {
        child_fail("chdir failed\n");
    }
    switch (options.sink) {
    case console_sink::pipe:
        if (::dup2(output_write_end, 1) < 0) {
            child_fail("dup2 failed\n");
        }
        break;
    case console_sink::dev_full: {
        const int full = ::open("/dev/full", O_WRONLY);
        if (full < 0 || ::dup2(full, 1) < 0) {
            child_fail("cannot open /dev/full\n");
        }
        ::close(full);
        break;
    }
    case console_sink::closed:
        ::close(1);
        break;
    }
    if (output_write_end != 1) {
        ::close(output_write_end);
    }
    ::umask(options.umask);
    if (options.file_size_limit.has_value()) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{*options.file_size_limit, *options.file_size_limit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            child_fail("setrlimit failed\n");
        }
    }
    if (options.drop_privileges && ::geteuid() == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
            child_fail("cannot drop privileges\n");
        }
    }
    // The default action for a broken pipe, whatever the test runner set.
    ::signal(SIGPIPE, SIG_DFL);
    const std::string& executable = options.executable.empty() ? memlens_executable() : options.executable;
    ::execv(executable.c_str(), argv.data());
    child_fail("exec failed\n");
}

}  // namespace

std::vector<char*> argument_vector(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    return argv;
}

std::string memlens_executable() {
    return MEMLENS_EXECUTABLE;
}

run_result run_memlens(const run_options& options) {
    std::string program = options.executable.empty() ? memlens_executable() : options.executable;
    std::vector<std::string> words{program};
    words.insert(words.end(), options.arguments.begin(), options.arguments.end());
    const std::vector<char*> argv = argument_vector(words);

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        ::close(ends[0]);
        run_child(options, ends[1], argv);
    }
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
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

run_result run_memlens(const std::vector<std::string>& arguments, const std::string& working_directory) {
    run_options options;
    options.arguments = arguments;
    options.working_directory = working_directory;
    return run_memlens(options);
}

std::string banner_lines() {
    return "memlens v1.2 [18.04.2017] *** by quietOtter\n"
           "Description: Reads a vice C64 snapshot file (*.vsf) and writes the current "
           "koala/hires/petscii and a spriteset.\n";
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
