#include "driver/error_number.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace memlens {
namespace {

TEST(ErrorNumber, TranslatesTheSystemErrorsThatShareANumber) {
    struct row {
        int errno_value;
        int error_number;
    };
    const row rows[] = {
        {ENOENT, 2},   {ENAMETOOLONG, 3}, {ENFILE, 4},   {EMFILE, 4},   {EACCES, 5},  {EEXIST, 5},
        {EISDIR, 5},   {EROFS, 5},        {ENOTEMPTY, 5}, {EBADF, 6},   {EINTR, 101}, {EIO, 101},
        {EAGAIN, 101}, {ENOSPC, 101},     {EPIPE, 101},  {ENOMEM, 217}, {EFAULT, 217}, {EINVAL, 218},
    };
    for (const row& r : rows) {
        EXPECT_EQ(error_number_from_errno(r.errno_value), r.error_number) << "errno " << r.errno_value;
    }
}

TEST(ErrorNumber, ReportsEveryOtherSystemErrorAsItself) {
    for (const int errno_value : {ENOTDIR, EFBIG, ESPIPE, ELOOP, EDQUOT, EPERM, ETXTBSY, 1, 255}) {
        EXPECT_EQ(error_number_from_errno(errno_value), errno_value);
    }
}

}  // namespace
}  // namespace memlens
