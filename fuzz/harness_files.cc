#include "fuzz/harness_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace memlens::fuzzing {

void harness_failure(std::string_view what, const std::string& path) {
    std::fprintf(stderr, "fuzz harness: %.*s %s: %s\n", static_cast<int>(what.size()), what.data(), path.c_str(),
                 std::strerror(errno));
    std::abort();
}

std::string private_directory(std::string_view prefix) {
    std::string parent = "/dev/shm";
    if (::access(parent.c_str(), W_OK | X_OK) != 0) {
        const char* tmpdir = std::getenv("TMPDIR");
        parent = (tmpdir != nullptr && tmpdir[0] != '\0') ? tmpdir : "/tmp";
    }
    std::string pattern = parent + "/" + std::string(prefix) + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        harness_failure("cannot create a directory from", pattern);
    }
    return pattern;
}

void put_file(const std::string& path, std::span<const std::uint8_t> content, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        harness_failure("cannot create", path);
    }
    while (content.empty() == false) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written <= 0) {
            harness_failure("cannot write", path);
        }
        content = content.subspan(static_cast<std::size_t>(written));
    }
    ::close(fd);
}

std::optional<std::vector<std::uint8_t>> file_content(const std::string& path, unsigned* mode) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENAMETOOLONG) {
            return std::nullopt;
        }
        harness_failure("cannot open", path);
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        harness_failure("cannot examine", path);
    }
    if (mode != nullptr) {
        *mode = static_cast<unsigned>(status.st_mode) & 07777u;
    }
    std::vector<std::uint8_t> content(static_cast<std::size_t>(status.st_size));
    std::size_t got = 0;
    while (got < content.size()) {
        const ssize_t delivered = ::pread(fd, content.data() + got, content.size() - got, static_cast<off_t>(got));
        if (delivered <= 0) {
            harness_failure("cannot read", path);
        }
        got += static_cast<std::size_t>(delivered);
    }
    ::close(fd);
    return content;
}

}  // namespace memlens::fuzzing
