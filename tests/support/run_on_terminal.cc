#include "tests/support/run_on_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <stdexcept>
#include <thread>

#include "tests/support/child_launcher.h"
#include "tests/support/run_memlens.h"

namespace memlens::testing {

pseudo_terminal::pseudo_terminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    const char* slave_name = ::ptsname(master_);
    if (slave_name == nullptr) {
        throw std::runtime_error("ptsname failed");
    }
    slave_ = ::open(slave_name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) {
        throw std::runtime_error("cannot open the slave end");
    }
    termios settings{};
    if (::tcgetattr(slave_, &settings) != 0) {
        throw std::runtime_error("tcgetattr failed");
    }
    ::cfmakeraw(&settings);
    if (::tcsetattr(slave_, TCSANOW, &settings) != 0) {
        throw std::runtime_error("tcsetattr failed");
    }
}

pseudo_terminal::~pseudo_terminal() {
    close_slave();
    close_master();
}

void pseudo_terminal::close_slave() {
    if (slave_ >= 0) {
        ::close(slave_);
        slave_ = -1;
    }
}

void pseudo_terminal::close_master() {
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

started_memlens::started_memlens(const started_options& options) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    child_setup setup;
    setup.executable = memlens_executable();
    setup.arguments = options.arguments;
    setup.working_directory = options.working_directory;
    setup.sink = options.sink;
    setup.output_fd = options.output_fd;
    setup.error_fd = ends[1];
    setup.closes_input = options.closes_input;
    setup.file_size_limit = options.file_size_limit;
    pid_ = launch_child(setup);
    ::close(ends[1]);
    error_read_end_ = ends[0];
}

started_memlens::~started_memlens() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        static_cast<void>(wait());
    }
    if (error_read_end_ >= 0) {
        ::close(error_read_end_);
    }
}

ending started_memlens::wait() {
    ending result;
    if (pid_ <= 0) {
        return result;
    }
    result.error_output = read_to_end(error_read_end_);
    ::close(error_read_end_);
    error_read_end_ = -1;
    const child_end end = wait_for_child(pid_);
    pid_ = -1;
    result.exit_status = end.exit_status;
    result.signal = end.signal;
    return result;
}

std::string read_arriving(int fd, std::size_t wanted, std::chrono::milliseconds quiet) {
    std::string arrived;
    char chunk[4096];
    while (arrived.size() < wanted) {
        pollfd watched{fd, POLLIN, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(quiet.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        const std::size_t room = std::min(sizeof chunk, wanted - arrived.size());
        const ssize_t got = ::read(fd, chunk, room);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // 0 is the end of a pipe; a pseudo-terminal's master reports EIO
        // once no process holds the slave end any more.
        if (got <= 0) {
            break;
        }
        arrived.append(chunk, static_cast<std::size_t>(got));
    }
    return arrived;
}

std::string read_to_end(int fd, std::chrono::milliseconds quiet) {
    return read_arriving(fd, std::numeric_limits<std::size_t>::max(), quiet);
}

int open_fifo_for_writing(const std::string& path, std::chrono::milliseconds patience) {
    // Without O_NONBLOCK the open would wait for ever if memlens never came
    // to open the FIFO; with it, the open fails until a reader is there.
    const auto give_up = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            const int flags = ::fcntl(fd, F_GETFL);
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            return fd;
        }
        if (errno != ENXIO || std::chrono::steady_clock::now() > give_up) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace memlens::testing
