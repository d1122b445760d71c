#include "common/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <utility>

#include "common/refusal.h"
#include "common/system_call.h"

namespace memlens {

namespace {

// Reads `into.size()` bytes of `fd` from its position, or fewer where the
// file ends, but stops once `enough` are in; returns how many it read.
// Refuses `path` when the system fails the read.
std::size_t read_up_to(int fd, const std::string& path, std::span<std::uint8_t> into, std::size_t enough) {
    std::size_t done = 0;
    while (done < enough) {
        const ssize_t got =
            transfer_repeating(fd, POLLIN, [&] { return ::read(fd, into.data() + done, into.size() - done); });
        if (got < 0) {
            refuse_for_errno(path, "cannot read", errno);
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace

regular_file::regular_file(const std::string& path, std::uint64_t whole_up_to) : path_(path) {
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
    if (size_ > whole_up_to) {
        return;
    }
    // A byte more than the size is asked for, so that a file that has grown
    // shows in the same read; what it grew by is not read, as a file read
    // in parts reads only the length it had. Once the size is in, no read
    // waits for the end of the file.
    image_.resize(static_cast<std::size_t>(size_) + 1);
    const std::size_t got = read_up_to(fd_, path_, image_, static_cast<std::size_t>(size_));
    ::close(fd_);
    fd_ = -1;
    has_changed_size_ = got != size_;
    image_.resize(std::min(got, static_cast<std::size_t>(size_)));
    is_read_whole_ = true;
}

regular_file::regular_file(std::string name, std::vector<std::uint8_t> image)
    : path_(std::move(name)), size_(image.size()), is_read_whole_(true), image_(std::move(image)) {}

regular_file::~regular_file() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void regular_file::read_at(std::uint64_t position, std::span<std::uint8_t> into) const {
    assert(holds(position, into.size()));
    if (is_read_whole_) {
        // What a file that became shorter before its read lacks is refused
        // as a read in parts would find it missing.
        if (position + into.size() > image_.size()) {
            refuse(path_, "cannot read: the file became shorter while it was read");
        }
        std::copy_n(image_.begin() + static_cast<std::ptrdiff_t>(position), into.size(), into.begin());
        return;
    }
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
    const regular_file file(path, limit);
    small_file result{file.size(), {}};
    if (file.is_read_whole() == false) {
        return result;
    }
    if (file.has_changed_size()) {
        refuse(path, "changed its size while it was read");
    }
    result.bytes.assign(file.image().begin(), file.image().end());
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
