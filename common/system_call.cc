#include "common/system_call.h"

namespace memlens {

void wait_until_ready(int fd, short event) {
    pollfd watched{fd, event, 0};
    while (::poll(&watched, 1, -1) < 0 && errno == EINTR) {}
}

}  // namespace memlens
