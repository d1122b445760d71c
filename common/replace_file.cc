#include "common/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace memlens {

namespace {

[[noreturn]] void fail(const std::string& what, int error) {
    throw output_failed(what + ": " + std::strerror(error));
}

// The temporary file, removed again unless it was renamed into place.
class temporary_file {
public:
    explicit temporary_file(const std::string& directory) {
        const std::string pattern = (directory == "/" ? "" : directory) + "/.memlens-XXXXXX";
        name_.assign(pattern.begin(), pattern.end());
        name_.push_back('\0');
        fd_ = ::mkostemp(name_.data(), O_CLOEXEC);
        if (fd_ < 0) {
            fail("cannot create a temporary file in " + directory, errno);
        }
    }

    ~temporary_file() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (is_renamed_ == false) {
            ::unlink(name_.data());
        }
    }

    temporary_file(const temporary_file&) = delete;
    temporary_file& operator=(const temporary_file&) = delete;

    void write_all(std::span<const std::uint8_t> content) {
        while (content.empty() == false) {
            const ssize_t written = ::write(fd_, content.data(), content.size());
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written < 0) {
                fail("cannot write", errno);
            }
            content = content.subspan(static_cast<std::size_t>(written));
        }
    }

    // mkstemp creates the file for its owner alone; the output gets the mode
    // that a file created by open(2) with 0666 would have.
    void set_mode(mode_t mode) {
        if (::fchmod(fd_, mode) != 0) {
            fail("cannot set the file mode", errno);
        }
    }

    // On the disk before the rename, so that a crash cannot leave an empty
    // file in place of the old one; close reports late write errors too.
    void finish() {
        if (::fsync(fd_) != 0) {
            fail("cannot write", errno);
        }
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            fail("cannot write", errno);
        }
    }

    void rename_to(const std::string& path) {
        if (::rename(name_.data(), path.c_str()) != 0) {
            fail("cannot replace", errno);
        }
        is_renamed_ = true;
    }

private:
    std::vector<char> name_;
    int fd_ = -1;
    bool is_renamed_ = false;
};

mode_t creation_mode() {
    // umask can only be read by setting it; it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

void replace_file(const std::string& path, std::span<const std::uint8_t> content) {
    temporary_file file(directory_of(path));
    file.write_all(content);
    file.set_mode(creation_mode());
    file.finish();
    file.rename_to(path);
}

}  // namespace memlens
