// The error numbers of system errors: real failures provoked here, then the
// rest of the table through its own rows.
#include "driver/error_number.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <set>
#include <string>

#include "tests/support/temp_dir.h"

namespace memlens {
namespace {

// The errno that a failing call left, or 0 when it did not fail.
int errno_of(int result) {
    return result < 0 ? errno : 0;
}

// Calls such as read, write and send return ssize_t, while open, link and rmdir return int; each
// overload takes its result without a conversion.
int errno_of(ssize_t result) {
    return result < 0 ? errno : 0;
}

// One way to make a system call fail. provoke returns the errno it got, with 0 meaning that
// nothing failed, and error_number is what the translation must make of it.
struct provoked_case {
    const char* name;
    std::function<int(const testing::scoped_temp_dir&)> provoke;
    int error_number;
};

// The errno values come from the kernel and not from constants, so this also checks that the table
// lists the values these failures really produce.
TEST(ErrorNumber, RealFailuresGiveTheirNumbers) {
    const provoked_case cases[] = {
        {"a missing file", [](const auto& dir) { return errno_of(::open(dir.file("missing").c_str(), O_RDONLY)); },
         error_not_found},
        {"a name part over 255 bytes",
         [](const auto& dir) { return errno_of(::open(dir.file(std::string(300, 'n')).c_str(), O_RDONLY)); },
         error_name_too_long},
        {"a directory opened for writing",
         [](const auto& dir) { return errno_of(::open(dir.path().c_str(), O_WRONLY)); }, error_access_denied},
        {"an existing file created exclusively",
         [](const auto& dir) {
             const std::string name = dir.file("there");
             ::close(::open(name.c_str(), O_WRONLY | O_CREAT, 0600));
             // The first open creates the file, so O_EXCL makes this one fail with EEXIST.
             return errno_of(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600));
         },
         error_access_denied},
        {"a directory that is not empty removed",
         [](const auto& dir) {
             ::mkdir(dir.file("full").c_str(), 0700);
             ::mkdir(dir.file("full/inner").c_str(), 0700);
             // The inner directory makes the removal fail with ENOTEMPTY.
             return errno_of(::rmdir(dir.file("full").c_str()));
         },
         error_access_denied},
        {"a hard link to a directory, refused even to root",
         [](const auto& dir) {
             ::mkdir(dir.file("linked").c_str(), 0700);
             // Linux refuses this with EPERM, the value that would otherwise pass through as 1.
             return errno_of(::link(dir.file("linked").c_str(), dir.file("link").c_str()));
         },
         error_access_denied},
        {"a closed descriptor", [](const auto&) { return errno_of(::write(-1, "x", 1)); }, error_invalid_handle},
        {"a full device",
         [](const auto&) {
             const int fd = ::open("/dev/full", O_WRONLY);
             // Writing to /dev/full fails with ENOSPC. The result is kept before the close,
             // because a later call may change errno.
             const int error = errno_of(::write(fd, "x", 1));
             ::close(fd);
             return error;
         },
         error_input_output},
        {"a pipe whose reader has gone",
         [](const auto&) {
             int ends[2];
             ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends);
             ::close(ends[1]);
             // Sending to a closed peer raises SIGPIPE, which would kill the test. MSG_NOSIGNAL
             // leaves just the EPIPE error, and it is a flag of send, hence a socket pair and not
             // a pipe.
             const int error = errno_of(::send(ends[0], "x", 1, MSG_NOSIGNAL));
             ::close(ends[0]);
             return error;
         },
         error_input_output},
        {"an empty non-blocking pipe",
         [](const auto&) {
             int ends[2];
             // If the pipe cannot be made, its own errno is returned and shows up in the failure
             // message.
             if (::pipe2(ends, O_NONBLOCK) != 0) {
                 return errno;
             }
             char byte = 0;
             // The writing end must still be open here: an empty pipe then gives EAGAIN, while a
             // closed one would give end of file, which is no failure.
             const int error = errno_of(::read(ends[0], &byte, 1));
             ::close(ends[0]);
             ::close(ends[1]);
             return error;
         },
         error_input_output},
        {"a read into an address outside the process",
         [](const auto&) {
             const int fd = ::open("/proc/self/exe", O_RDONLY);
             // An address in the first page, which no process maps.
             void* volatile outside = reinterpret_cast<void*>(std::uintptr_t{16});
             // The file is real and not empty, so the kernel has a byte to deliver and fails with
             // EFAULT on the address.
             const int error = errno_of(::read(fd, outside, 1));
             ::close(fd);
             return error;
         },
         error_out_of_memory},
        {"a negative position",
         [](const auto&) {
             const int fd = ::open("/proc/self/exe", O_RDONLY);
             // The cast picks the int overload and keeps the -1 of a failed seek.
             const int error = errno_of(static_cast<int>(::lseek(fd, -1, SEEK_SET)));
             ::close(fd);
             return error;
         },
         error_invalid_argument},
        {"a plain file as a directory (passes through as 20)",
         [](const auto&) { return errno_of(::open("/proc/self/exe/x", O_RDONLY)); }, ENOTDIR},
        {"a loop of symbolic links (passes through as 40)",
         [](const auto& dir) {
             // The link points to its own name, so opening it never reaches a file and ends with
             // ELOOP.
             if (::symlink("loop", dir.file("loop").c_str()) != 0) {
                 return errno;
             }
             return errno_of(::open(dir.file("loop").c_str(), O_RDONLY));
         },
         ELOOP},
        {"a position in a pipe (passes through as 29)",
         [](const auto&) {
             int ends[2];
             if (::pipe(ends) != 0) {
                 return errno;
             }
             const int error = errno_of(static_cast<int>(::lseek(ends[0], 0, SEEK_SET)));
             ::close(ends[0]);
             ::close(ends[1]);
             return error;
         },
         ESPIPE},
    };
    for (const provoked_case& row : cases) {
        SCOPED_TRACE(row.name);
        // A new directory for each case keeps files made by one from changing how another fails.
        const testing::scoped_temp_dir dir;
        const int errno_value = row.provoke(dir);
        // A call that unexpectedly succeeds is reported as such, not as a wrong translation of 0.
        ASSERT_NE(errno_value, 0) << "the call did not fail";
        EXPECT_EQ(error_number_from_errno(errno_value), row.error_number) << "errno " << errno_value;
    }
}

// The lookup returns the first matching row, so a second row for the same errno would never be
// used. The set catches such a row, since insert reports false for a value it already holds.
TEST(ErrorNumber, EveryRowOfTheTableIsFoundAndNoErrnoStandsTwice) {
    std::set<int> seen;
    for (const errno_translation& row : errno_translations()) {
        EXPECT_TRUE(seen.insert(row.errno_value).second) << "errno " << row.errno_value << " stands twice";
        EXPECT_EQ(error_number_from_errno(row.errno_value), row.error_number) << "errno " << row.errno_value;
        // Status 1 belongs to the usage text and a rejected header alone.
        EXPECT_NE(row.error_number, 1);
    }
    // The rows that no call here can provoke for certain.
    for (const int errno_value : {EACCES, EROFS, ENFILE, EMFILE, EINTR, EIO, ENOMEM}) {
        EXPECT_TRUE(seen.count(errno_value) == 1) << "errno " << errno_value << " has no row";
    }
}

// The exceptions are read from the table itself, so a new row needs no change here.
TEST(ErrorNumber, EveryOtherSystemErrorIsReportedAsItself) {
    std::set<int> translated;
    for (const errno_translation& row : errno_translations()) {
        translated.insert(row.errno_value);
    }
    // The loop ends at 133, the highest errno in the common Linux numbering.
    for (int errno_value = 1; errno_value < 134; ++errno_value) {
        if (translated.count(errno_value) == 0) {
            EXPECT_EQ(error_number_from_errno(errno_value), errno_value);
        }
    }
}

}  // namespace
}  // namespace memlens
