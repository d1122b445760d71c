/*
 * Runs a command as a fresh child process, waits for it with wait4 and turns its status, timing or
 * a tool's report into figures. The plain path builds the command, spawns it with standard output
 * redirected, reaps it and passes anything but exit status 0 to fatal. The ptrace path forks by
 * hand instead, because the child has to ask for tracing before its exec. The two system call
 * counters put a tool's command line in front of the program's own and parse what the tool wrote
 * to the scratch file.
 */
#include "bench/process_runs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "bench/work_dir.h"

extern char** environ;

namespace memlens::bench {

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

std::vector<std::string> command_of(const launch& what) {
    std::vector<std::string> command{what.program};
    command.insert(command.end(), what.arguments.begin(), what.arguments.end());
    return command;
}

// The pointers refer to the strings inside `command`, so it must outlive the result and stay
// unchanged while the result is in use.
std::vector<char*> argv_of(std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (std::string& word : command) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    return argv;
}

// Waits for `pid`, past interrupts; the child gets them too and ends.
int wait_for(pid_t pid, rusage* usage) {
    int status = 0;
    // With options 0, an ordinary child is reported only once it has ended, but a traced child is
    // reported at its stops too, which watch_run depends on.
    while (::wait4(pid, &status, 0, usage) < 0) {
        if (errno != EINTR) {
            fatal(std::string("wait4 failed: ") + std::strerror(errno));
        }
    }
    return status;
}

void require_success(const std::vector<std::string>& command, int status) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return;
    }
    // An interrupt also ends the child, so a pending stop request is looked at before the status
    // is treated as the program's failure.
    check_stop_request();
    std::string text = command[0];
    if (WIFEXITED(status)) {
        text += " ended with exit status " + std::to_string(WEXITSTATUS(status));
    } else {
        text += " ended by signal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
    fatal(text);
}

// Starts the command in the launch's directory with its standard output.
pid_t spawn(std::vector<std::string> command, const launch& what) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (what.working_directory.empty() == false) {
        // File actions run in the child in the order they were added, so the directory changes
        // before the console file is opened; an absolute console path is unaffected.
        posix_spawn_file_actions_addchdir_np(&actions, what.working_directory.c_str());
    }
    posix_spawn_file_actions_addopen(&actions, 1, what.console_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv = argv_of(command);
    pid_t pid = 0;
    // posix_spawn returns the error number instead of setting errno, and takes argv[0] as a path
    // without searching PATH.
    const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        fatal("cannot start " + command[0] + ": " + std::strerror(error));
    }
    return pid;
}

// The number in kB behind `label` in /proc/PID/status.
std::uint64_t status_field_kib(pid_t pid, const std::string& label) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(label, 0) == 0) {
            // strtoull skips the blanks after the label and stops at the unit: "VmHWM:    5120 kB"
            // gives 5120.
            return std::strtoull(line.c_str() + label.size(), nullptr, 10);
        }
    }
    return 0;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// The command is built before the clock starts, but each run's spawn and wait lie inside the
// measured time.
double time_batch(const launch& what, int count) {
    const std::vector<std::string> command = command_of(what);
    const clock_type::time_point start = clock_type::now();
    for (int i = 0; i < count; ++i) {
        const pid_t pid = spawn(command, what);
        require_success(command, wait_for(pid, nullptr));
        check_stop_request();
    }
    return seconds_since(start);
}

watched_run watch_run(const launch& what) {
    std::vector<std::string> command = command_of(what);
    // Built before the fork, so that the child has nothing left to allocate and goes through
    // system calls straight to its exec.
    std::vector<char*> argv = argv_of(command);
    const clock_type::time_point start = clock_type::now();
    const pid_t pid = ::fork();
    if (pid < 0) {
        fatal(std::string("fork failed: ") + std::strerror(errno));
    }
    // The child leaves by _exit, which skips the exit handlers and stdio buffers it inherited.
    // Status 126 means the setup failed and 127 that the exec did; both reach require_success in
    // the parent.
    if (pid == 0) {
        if (what.working_directory.empty() == false && ::chdir(what.working_directory.c_str()) != 0) {
            ::_exit(126);
        }
        const int console = ::open(what.console_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (console < 0 || ::dup2(console, 1) < 0 || ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            ::_exit(126);
        }
        ::close(console);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    watched_run run;
    rusage usage{};
    // The first stop is the exec; from there on, stop once more at the exit.
    int status = wait_for(pid, nullptr);
    // A child that failed before or in its exec has already ended here, so the loop is skipped and
    // its status goes to the check below.
    if (WIFSTOPPED(status)) {
        ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
        ::ptrace(PTRACE_CONT, pid, nullptr, nullptr);
        for (;;) {
            // Each wait overwrites `usage`; the values that remain are those from the wait that
            // reports the end.
            status = wait_for(pid, &usage);
            if (WIFSTOPPED(status) == false) {
                break;
            }
            long deliver = 0;
            // An exit event carries its number above SIGTRAP in the status. The process still has
            // its memory at this stop, so VmHWM can be read now but no longer after the exit.
            if ((status >> 8) == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
                run.peak_rss_kib = status_field_kib(pid, "VmHWM:");
            } else {
                // Any other stop holds back a signal meant for the program; passing it on with the
                // continue lets the program react as it would untraced.
                deliver = WSTOPSIG(status);
            }
            ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(deliver));
        }
    }
    run.seconds = seconds_since(start);
    run.ru_maxrss_kib = static_cast<std::uint64_t>(usage.ru_maxrss);
    const auto seconds_of = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
    };
    run.cpu_seconds = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
    require_success(command, status);
    return run;
}

std::optional<syscall_counts> count_with_strace(const launch& what, const std::string& scratch) {
    const std::optional<std::string> strace = find_on_path("strace");
    if (strace.has_value() == false) {
        return std::nullopt;
    }
    // The "--" ends strace's own options, so the program's arguments are not taken for them.
    std::vector<std::string> command{*strace, "-f", "-c", "-U", "name,calls", "-o", scratch, "--"};
    const std::vector<std::string> traced = command_of(what);
    command.insert(command.end(), traced.begin(), traced.end());
    require_success(command, wait_for(spawn(command, what), nullptr));

    // "name calls" rows between two dashed rules, then "total N".
    syscall_counts counts{"strace", 0, {}};
    std::istringstream table(file_text(scratch));
    std::string name;
    std::string calls;
    // With two columns and no blanks in names, reading word pairs keeps the rows aligned, heading
    // and dashed rules included.
    while (table >> name >> calls) {
        if (name == "total") {
            counts.total = std::strtoull(calls.c_str(), nullptr, 10);
        } else if (name != "syscall" && name.front() != '-') {
            counts.by_name[name] = std::strtoull(calls.c_str(), nullptr, 10);
        }
    }
    ::unlink(scratch.c_str());
    if (counts.total == 0) {
        return std::nullopt;
    }
    return counts;
}

std::optional<syscall_counts> count_with_perf(const launch& what, const std::string& scratch) {
    const std::optional<std::string> perf = find_on_path("perf");
    if (perf.has_value() == false) {
        return std::nullopt;
    }
    std::vector<std::string> command{*perf, "stat", "-x", ",", "-e", "raw_syscalls:sys_enter", "-o", scratch, "--"};
    const std::vector<std::string> counted = command_of(what);
    command.insert(command.end(), counted.begin(), counted.end());
    // The status is not given to require_success, since a perf that may not count should yield no
    // result instead of ending the benchmark.
    const int status = wait_for(spawn(command, what), nullptr);
    check_stop_request();
    // CSV: the count first, then the unit and the event name; a count of
    // "<not supported>" or a refusal leaves no number.
    std::istringstream text(file_text(scratch));
    ::unlink(scratch.c_str());
    if (WIFEXITED(status) == false || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    std::string line;
    while (std::getline(text, line)) {
        if (line.find("raw_syscalls:sys_enter") != std::string::npos && line.empty() == false &&
            line[0] >= '0' && line[0] <= '9') {
            // The conversion stops at the first comma, so "1234,,raw_syscalls:sys_enter" gives
            // 1234.
            return syscall_counts{"perf", std::strtoull(line.c_str(), nullptr, 10), {}};
        }
    }
    return std::nullopt;
}

std::optional<std::string> find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream directories(path == nullptr ? "/usr/bin:/bin" : path);
    std::string directory;
    while (std::getline(directories, directory, ':')) {
        // An empty entry, as in "/usr/bin::/bin", means the current directory.
        const std::string candidate = (directory.empty() ? std::string(".") : directory) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace memlens::bench
