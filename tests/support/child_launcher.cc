#include "tests/support/child_launcher.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string_view>

namespace memlens::testing {

namespace {

[[noreturn]] void child_fail(std::string_view what) {
    // The child has no console of its own to report on; 127 tells the test.
    if (::write(STDERR_FILENO, what.data(), what.size()) < 0) {
        ::_exit(127);
    }
    ::_exit(127);
}

void put_on(int fd, int target, std::string_view what) {
    if (fd != target && ::dup2(fd, target) < 0) {
        child_fail(what);
    }
}

void set_up_descriptors(const child_setup& setup) {
    if (setup.error_fd >= 0) {
        put_on(setup.error_fd, STDERR_FILENO, "dup2 of standard error failed\n");
    }
    const int nothing = ::open("/dev/null", O_RDONLY);
    if (nothing < 0) {
        child_fail("cannot open /dev/null\n");
    }
    put_on(nothing, STDIN_FILENO, "dup2 of standard input failed\n");
    switch (setup.sink) {
    case console_sink::given:
        put_on(setup.output_fd, STDOUT_FILENO, "dup2 of standard output failed\n");
        break;
    case console_sink::dev_full: {
        const int full = ::open("/dev/full", O_WRONLY);
        if (full < 0) {
            child_fail("cannot open /dev/full\n");
        }
        put_on(full, STDOUT_FILENO, "dup2 of /dev/full failed\n");
        break;
    }
    case console_sink::closed:
        ::close(STDOUT_FILENO);
        break;
    }
    if (setup.closes_input) {
        ::close(STDIN_FILENO);
    }
}

[[noreturn]] void run_child(const child_setup& setup, const std::vector<char*>& argv) {
    if (setup.working_directory.empty() == false && ::chdir(setup.working_directory.c_str()) != 0) {
        child_fail("chdir failed\n");
    }
    set_up_descriptors(setup);
    ::umask(setup.umask);
    if (setup.file_size_limit.has_value()) {
        const rlimit limit{*setup.file_size_limit, *setup.file_size_limit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            child_fail("setrlimit failed\n");
        }
    }
    for (const auto& [resource, value] : setup.limits) {
        const rlimit limit{value, value};
        if (::setrlimit(static_cast<__rlimit_resource>(resource), &limit) != 0) {
            child_fail("setrlimit failed\n");
        }
    }
    if (setup.drop_privileges && ::geteuid() == 0) {
        const uid_t user = setup.unprivileged_user;
        if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) {
            child_fail("cannot drop privileges\n");
        }
    }
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    // A program run in the test's own process may have left signals blocked
    // there (the companions wait for SIGINT, SIGTERM and SIGHUP in a thread
    // of their own); the child starts as a shell would start it.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execv(argv[0], argv.data());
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

pid_t launch_child(const child_setup& setup) {
    std::vector<std::string> words{setup.executable};
    words.insert(words.end(), setup.arguments.begin(), setup.arguments.end());
    const std::vector<char*> argv = argument_vector(words);
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        run_child(setup, argv);
    }
    return child;
}

child_end wait_for_child(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    child_end end;
    if (WIFEXITED(status)) {
        end.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        end.signal = WTERMSIG(status);
    }
    return end;
}

}  // namespace memlens::testing
