#include "common/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>

#include "common/refusal.h"
#include "common/system_call.h"

namespace memlens {

regular_file::regular_file(const std::string& path) : path_(path) {
    // A FIFO does not hold the open until a writer comes; it is refused
    // below.
    fd_ = open_for_reading(path.c_str(), O_CLOEXEC);
    if (fd_ < 0) {
        refuse_for_errno(path, "cannot open", errno);
    }
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
        const int error = errno;
        ::close(fd_);
        refuse_for_errno(path, "cannot read", error);
    }
    if (S_ISREG(status.st_mode) == false) {
        ::close(fd_);
        refuse(path, "not a regular file");
    }
    size_ = static_cast<std::uint64_t>(status.st_size);
}

regular_file::~regular_file() {
    ::close(fd_);
}

void regular_file::read_at(std::uint64_t position, std::span<std::uint8_t> into) const {
    assert(holds(position, into.size()));
    while (into.empty() == false) {
        // Below the length that fstat gave as an off_t, so the cast keeps it.
        const ssize_t got = transfer_repeating(
            fd_, POLLIN, [&] { return ::pread(fd_, into.data(), into.size(), static_cast<off_t>(position)); });
        if (got < 0) {
            refuse_for_errno(path_, "cannot read", errno);
        }
        if (got == 0) {
            refuse(path_, "cannot read: the file became shorter while it was read");
        }
        const std::size_t delivered = static_cast<std::size_t>(got);
        position += delivered;
        into = into.subspan(delivered);
    }
}

small_file read_small_file(const std::string& path, std::uint64_t limit) {
    const regular_file file(path);
    small_file result{file.size(), {}};
    if (result.size > limit) {
        return result;
    }
    // One byte more than the size, so that a file that grew shows.
    result.bytes.resize(static_cast<std::size_t>(result.size) + 1);
    std::size_t done = 0;
    while (done < result.bytes.size()) {
        const ssize_t got = transfer_repeating(file.fd(), POLLIN, [&] {
            return ::read(file.fd(), result.bytes.data() + done, result.bytes.size() - done);
        });
        if (got < 0) {
            refuse_for_errno(path, "cannot read", errno);
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    if (done != result.size) {
        refuse(path, "changed its size while it was read");
    }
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

}  // namespace memlens
