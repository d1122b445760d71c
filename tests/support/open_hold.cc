#include "tests/support/open_hold.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace memlens::testing {

open_hold::open_hold(const std::string& path) {
    // The system tells the holder of a broken lease by SIGIO, whose default
    // action would end the test; the test asks with F_GETLEASE instead.
    ::signal(SIGIO, SIG_IGN);
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    }
    if (::fcntl(fd_, F_SETLEASE, F_WRLCK) != 0) {
        const int error = errno;
        ::close(fd_);
        throw std::runtime_error("no lease on " + path + ": " + std::strerror(error));
    }
}

open_hold::~open_hold() {
    release();
}

bool open_hold::wait_for_opener(std::chrono::milliseconds patience) const {
    // While another open waits, the lease is being broken: F_GETLEASE gives
    // the type the holder must come down to, no longer F_WRLCK.
    const auto give_up = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < give_up) {
        if (fd_ >= 0 && ::fcntl(fd_, F_GETLEASE) != F_WRLCK) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

void open_hold::release() {
    if (fd_ >= 0) {
        ::fcntl(fd_, F_SETLEASE, F_UNLCK);
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace memlens::testing
