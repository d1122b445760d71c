// Reaching the files and folders below the output folder from its
// descriptor, one name at a time and never through a symbolic link, so that
// a link put inside the output folder cannot lead a write outside it.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>

namespace memlens {

// An open descriptor, closed when it goes.
class owned_fd {
public:
    owned_fd() = default;
    explicit owned_fd(int fd) : fd_(fd) {}
    ~owned_fd();
    owned_fd(owned_fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    owned_fd& operator=(owned_fd&& other) noexcept;
    owned_fd(const owned_fd&) = delete;
    owned_fd& operator=(const owned_fd&) = delete;

    int get() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }
    // The descriptor, no longer closed by this.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

// How open_beneath asks the kernel.
enum class beneath_way {
    // openat2 where the kernel has it, openat after it has answered that
    // it has none.
    best,
    // openat with O_NOFOLLOW alone, as on a kernel without openat2.
    without_openat2,
};

// Opens `name` in the folder `folder_fd` with `flags` (O_CLOEXEC is added),
// refusing to pass a symbolic link: with openat2 and RESOLVE_BENEATH and
// RESOLVE_NO_SYMLINKS where the kernel has it, elsewhere with openat and
// O_NOFOLLOW. `name` is one part of a path: a name with a '/', ".", ".."
// or an empty one is refused with EINVAL. Returns the descriptor, or -1
// with errno set (ELOOP for a link, whatever the way).
int open_beneath(int folder_fd, const std::string& name, int flags, mode_t mode = 0,
                 beneath_way way = beneath_way::best);

// What a refusal says of a name that open_beneath or a *at call could not
// take: the system's text, and for a link the rule it broke.
std::string beneath_error_text(int error);

}  // namespace memlens
