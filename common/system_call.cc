#include "common/system_call.h"

#include <fcntl.h>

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

}  // namespace memlens
