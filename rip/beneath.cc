#include "rip/beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "common/system_call.h"

namespace memlens {

namespace {

// Cleared once the kernel has answered that it has no openat2 (before 5.6),
// or a filter such as a container's seccomp profile refuses it.
std::atomic<bool> has_openat2{true};

bool is_one_part(const std::string& name) {
    return name.empty() == false && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

owned_fd::~owned_fd() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

owned_fd& owned_fd::operator=(owned_fd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

int open_beneath(int folder_fd, const std::string& name, int flags, mode_t mode, beneath_way way) {
    if (is_one_part(name) == false) {
        errno = EINVAL;
        return -1;
    }
    flags |= O_CLOEXEC;
    if (way == beneath_way::best && has_openat2) {
        open_how how{};
        how.flags = static_cast<unsigned>(flags);
        // openat2 refuses a mode without O_CREAT or O_TMPFILE (whose bits
        // hold O_DIRECTORY's).
        const bool takes_mode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
        how.mode = takes_mode ? mode : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const long fd =
            open_repeating([&] { return ::syscall(SYS_openat2, folder_fd, name.c_str(), &how, sizeof how); });
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) {
            return static_cast<int>(fd);
        }
        // EPERM is how a seccomp filter says no; a real EPERM comes again
        // from openat below.
        has_openat2 = false;
    }
    const int fd = open_repeating([&] { return ::openat(folder_fd, name.c_str(), flags | O_NOFOLLOW, mode); });
    if (fd < 0 && errno == ENOTDIR && (flags & O_DIRECTORY) != 0) {
        // O_DIRECTORY answers a link before O_NOFOLLOW does: the link is
        // named as openat2 names it.
        struct stat status {};
        if (::fstatat(folder_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
            errno = ELOOP;
        } else {
            errno = ENOTDIR;
        }
    }
    return fd;
}

std::string beneath_error_text(int error) {
    if (error == ELOOP) {
        return "it is a symbolic link, and memlens-rip follows none inside the output folder";
    }
    return std::strerror(error);
}

}  // namespace memlens
