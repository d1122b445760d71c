// Repeats of system calls that the system asks to be made again.
#pragma once

#include <poll.h>

#include <cerrno>
#include <cstdint>
#include <span>

namespace memlens {

// Opening is repeated while the system answers EINTR.
template <typename call_type>
auto open_repeating(call_type call) {
    auto result = call();
    while (result < 0 && errno == EINTR) {
        result = call();
    }
    return result;
}

// Opens `path` for reading only, repeating on EINTR, without waiting for the
// writer of a FIFO (O_NONBLOCK), which would otherwise hold the open for
// ever if none came. A regular file whose lease another process holds
// answers such an open with EWOULDBLOCK; it is then opened the usual way,
// waiting as any open waits for the holder to let go. `flags` are added to
// O_RDONLY. Returns the descriptor, or -1 with errno set.
int open_for_reading(const char* path, int flags);

// Waits until `fd` is ready for `event` (POLLIN or POLLOUT). A failed wait
// is not reported: the repeated call then gives the real answer.
void wait_until_ready(int fd, short event);

// Reading and writing are repeated while the system answers EINTR or EAGAIN;
// only the last answer counts. After EAGAIN the descriptor is waited for
// first, so that a stalled reader of a non-blocking pipe costs no processor
// time.
template <typename call_type>
auto transfer_repeating(int fd, short event, call_type call) {
    auto result = call();
    while (result < 0 && (errno == EINTR || errno == EAGAIN)) {
        if (errno == EAGAIN) {
            wait_until_ready(fd, event);
        }
        result = call();
    }
    return result;
}

// Writes all of `bytes` to `fd` (each write repeated as transfer_repeating
// repeats it):
// 0, or the errno of the write the system refused.
int write_all(int fd, std::span<const std::uint8_t> bytes);

}  // namespace memlens
