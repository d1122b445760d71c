// Repeats of system calls that the system asks to be made again.
#pragma once

#include <cerrno>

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

// Reading and writing are repeated while the system answers EINTR or EAGAIN;
// only the last answer counts.
template <typename call_type>
auto transfer_repeating(call_type call) {
    auto result = call();
    while (result < 0 && (errno == EINTR || errno == EAGAIN)) {
        result = call();
    }
    return result;
}

}  // namespace memlens
