#include "common/output_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "common/output_writer.h"
#include "common/refusal.h"

namespace memlens {

output_spool::output_spool(const std::string& shown) : shown_(shown) {
    const char* folder = std::getenv("TMPDIR");
    const std::string directory = folder != nullptr && *folder != '\0' ? folder : "/tmp";
    fd_ = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without nameless files: a named one, unlinked at once.
        std::string name = directory + "/.memlens-spool-XXXXXX";
        fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd_ >= 0) {
            ::unlink(name.c_str());
        }
    }
    if (fd_ < 0) {
        refuse_for_errno(shown_, "cannot create a temporary file in " + directory, errno);
    }
}

output_spool::~output_spool() {
    ::close(fd_);
}

void output_spool::write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    while (bytes.empty() == false) {
        const ssize_t written = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            refuse_for_errno(shown_, "cannot write", written < 0 ? errno : ENOSPC);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
        offset += static_cast<std::uint64_t>(written);
    }
}

void output_spool::append(std::span<const std::uint8_t> bytes) {
    write_at(size_, bytes);
    size_ += bytes.size();
}

void output_spool::patch(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    write_at(offset, bytes);
}

void output_spool::write_as(const std::string& path, const replacing_rule& rule) const {
    write_output_file(path, fd_, size_, rule);
}

}  // namespace memlens
