#include "common/snapshot_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>

#include "common/vice_snapshot.h"

namespace memlens {

namespace {

[[noreturn]] void refuse_for_errno(const char* what, int error) {
    throw snapshot_refused(std::string(what) + ": " + std::strerror(error));
}

}  // namespace

snapshot_file::snapshot_file(const std::string& path) {
    do {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        refuse_for_errno("cannot open", errno);
    }
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
        const int error = errno;
        ::close(fd_);
        refuse_for_errno("cannot examine", error);
    }
    if (S_ISREG(status.st_mode) == false) {
        ::close(fd_);
        throw snapshot_refused("not a regular file");
    }
    size_ = static_cast<std::uint64_t>(status.st_size);
}

snapshot_file::~snapshot_file() {
    ::close(fd_);
}

void snapshot_file::read_at(std::uint64_t position, std::span<std::uint8_t> into) const {
    assert(holds(position, into.size()));
    while (into.empty() == false) {
        // Below the length that fstat gave as an off_t, so the cast keeps it.
        const ssize_t got = ::pread(fd_, into.data(), into.size(), static_cast<off_t>(position));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            refuse_for_errno("cannot read", errno);
        }
        if (got == 0) {
            throw snapshot_refused("cannot read: the file became shorter while it was read");
        }
        const std::size_t delivered = static_cast<std::size_t>(got);
        position += delivered;
        into = into.subspan(delivered);
    }
}

}  // namespace memlens
