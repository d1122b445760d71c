#include "common/system_call.h"

#include <fcntl.h>
#include <unistd.h>

namespace memlens {

int open_for_reading(const char* path, int flags) {
    const int fd = open_repeating([&] { return ::open(path, O_RDONLY | O_NONBLOCK | flags); });
    if (fd >= 0 || errno != EWOULDBLOCK) {
        return fd;
    }
    return open_repeating([&] { return ::open(path, O_RDONLY | flags); });
}

void wait_until_ready(int fd, short event) {
    pollfd watched{fd, event, 0};
    while (::poll(&watched, 1, -1) < 0 && errno == EINTR) {}
}

int write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (bytes.empty() == false) {
        const ssize_t written =
            transfer_repeating(fd, POLLOUT, [&] { return ::write(fd, bytes.data(), bytes.size()); });
        if (written < 0) {
            return errno;
        }
        if (written == 0) {
            // Nothing written of a non-empty write: said as the system says
            // a failed one, in errno too (callers of write_text read it).
            errno = EIO;
            return EIO;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return 0;
}

}  // namespace memlens
