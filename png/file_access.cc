/*
 * Reads and writes whole files for the program, with each system failure turned into a refusal
 * that carries the path. A read opens the file once, asks the open descriptor for type and size,
 * and then loops until the expected bytes and a possible extra one are in. The search for an
 * optional file goes by the path alone and answers with a bool, so a later read checks everything
 * again. Writing is left to replace_file, whose output_failed becomes a refusal here.
 */
#include "png/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/replace_file.h"
#include "png/picture_stop.h"

namespace memlens {

namespace {

// A descriptor that is closed on every way out of the function that opened
// it.
class descriptor {
public:
    explicit descriptor(int fd) : fd_(fd) {}
    ~descriptor() {
        // A failed open leaves a negative number, which must not reach close.
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A copy would close the same number twice, the second time perhaps hitting a file opened
    // since.
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;

    int fd() const { return fd_; }

private:
    int fd_;
};

int open_retrying(const char* path, int flags, mode_t mode) {
    int fd = -1;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    // After a failure errno still holds the reason of the last attempt, which the caller reports.
    return fd;
}

}  // namespace

small_file read_small_file(const std::string& path, std::uint64_t limit) {
    descriptor file(open_retrying(path.c_str(), O_RDONLY | O_CLOEXEC, 0));
    if (file.fd() < 0) {
        refuse_file_system(path, "cannot open", errno);
    }
    struct stat status {};
    if (::fstat(file.fd(), &status) != 0) {
        refuse_file_system(path, "cannot read", errno);
    }
    if (S_ISREG(status.st_mode) == false) {
        refuse_file(path, "not a regular file");
    }
    small_file result{static_cast<std::uint64_t>(status.st_size), {}};
    // The limit is checked before the buffer is sized, so an oversized file costs no memory.
    if (result.size > limit) {
        return result;
    }
    // One byte more than the size, so that a file that grew shows.
    result.bytes.resize(static_cast<std::size_t>(result.size) + 1);
    std::size_t done = 0;
    // With a size of 10 the buffer has 11 bytes: a file cut to 7 stops with done at 7, a grown one
    // fills all 11, and both differ from 10.
    while (done < result.bytes.size()) {
        const ssize_t got = ::read(file.fd(), result.bytes.data() + done, result.bytes.size() - done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            refuse_file_system(path, "cannot read", errno);
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    if (done != result.size) {
        refuse_file(path, "changed its size while it was read");
    }
    // Drops the spare byte, so that bytes.size() equals size.
    result.bytes.resize(done);
    return result;
}

bool is_readable_file_of_size(const std::string& path, std::uint64_t size) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return false;
    }
    return S_ISREG(status.st_mode) && static_cast<std::uint64_t>(status.st_size) == size &&
           ::access(path.c_str(), R_OK) == 0;
}

void write_file_replacing(const std::string& path, std::span<const std::uint8_t> content) {
    try {
        replace_file(path, content);
    } catch (const output_failed& failure) {
        refuse_file(path, failure.what());
    }
}

}  // namespace memlens
