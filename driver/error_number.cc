#include "driver/error_number.h"

#include <cerrno>
#include <utility>

namespace memlens {

namespace {

// errno values that share an error number with others; every value not
// listed here is reported as itself.
constexpr std::pair<int, int> translations[] = {
    {ENOENT, 2},
    {ENAMETOOLONG, 3},
    {ENFILE, 4},
    {EMFILE, 4},
    {EACCES, 5},
    {EEXIST, 5},
    {EISDIR, 5},
    {EROFS, 5},
    {ENOTEMPTY, 5},
    {EBADF, 6},
    {EINTR, 101},
    {EIO, 101},
    {EAGAIN, 101},
    {ENOSPC, 101},
    {EPIPE, 101},
    {ENOMEM, 217},
    {EFAULT, 217},
    {EINVAL, 218},
};

}  // namespace

int error_number_from_errno(int errno_value) {
    for (const auto& [from, to] : translations) {
        if (from == errno_value) {
            return to;
        }
    }
    return errno_value;
}

}  // namespace memlens
