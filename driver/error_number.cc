#include "driver/error_number.h"

#include <cerrno>

namespace memlens {

namespace {

constexpr errno_translation translations[] = {
    {ENOENT, error_not_found},
    {ENAMETOOLONG, error_name_too_long},
    {ENFILE, error_too_many_open_files},
    {EMFILE, error_too_many_open_files},
    // EPERM would otherwise pass through as 1, the status of the usage text
    // and of a rejected header, and a refused write could not be told apart.
    {EPERM, error_access_denied},
    {EACCES, error_access_denied},
    {EEXIST, error_access_denied},
    {EISDIR, error_access_denied},
    {EROFS, error_access_denied},
    {ENOTEMPTY, error_access_denied},
    {EBADF, error_invalid_handle},
    {EINTR, error_input_output},
    {EIO, error_input_output},
    {EAGAIN, error_input_output},
    {ENOSPC, error_input_output},
    {EPIPE, error_input_output},
    {ENOMEM, error_out_of_memory},
    {EFAULT, error_out_of_memory},
    {EINVAL, error_invalid_argument},
};

}  // namespace

std::span<const errno_translation> errno_translations() {
    return translations;
}

int error_number_from_errno(int errno_value) {
    for (const errno_translation& row : translations) {
        if (row.errno_value == errno_value) {
            return row.error_number;
        }
    }
    return errno_value;
}

}  // namespace memlens
