#include "png/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "png/picture_stop.h"

namespace memlens {

namespace {

// A descriptor that is closed on every way out of the function that opened
// it.
class descriptor {
public:
    explicit descriptor(int fd) : fd_(fd) {}
    ~descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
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
    return fd;
}

// The directory part of `path`, with its slash ("" for a name alone), and
// the name after it.
std::string_view directory_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

std::string_view name_of(std::string_view path) {
    return path.substr(directory_of(path).size());
}

// A temporary file, removed unless it was renamed into place.
class temporary_file {
public:
    explicit temporary_file(const std::string& target) : target_(target) {
        // A hidden name in the target's directory, so that the rename stays
        // within one file system; O_EXCL with the process number and an
        // attempt counter keeps two runs apart.
        const std::string stem =
            std::string(directory_of(target)) + "." + std::string(name_of(target)) + "." + std::to_string(::getpid());
        constexpr int attempts = 100;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            path_ = stem + "." + std::to_string(attempt) + ".tmp";
            const int fd = open_retrying(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                fd_ = fd;
                return;
            }
            if (errno != EEXIST) {
                break;
            }
        }
        refuse_file_system(target_, "cannot create", errno);
    }

    ~temporary_file() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (is_in_place_ == false) {
            ::unlink(path_.c_str());
        }
    }

    temporary_file(const temporary_file&) = delete;
    temporary_file& operator=(const temporary_file&) = delete;

    void write_all(std::span<const std::uint8_t> content) {
        std::size_t done = 0;
        while (done < content.size()) {
            const ssize_t written = ::write(fd_, content.data() + done, content.size() - done);
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                fail("cannot write", errno);
            }
            if (written == 0) {
                fail("cannot write", ENOSPC);
            }
            done += static_cast<std::size_t>(written);
        }
    }

    // Closes the file, checking the answer (a network file system reports a
    // failed write only there), and renames it to the target.
    void put_in_place() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            fail("cannot write", errno);
        }
        if (::rename(path_.c_str(), target_.c_str()) != 0) {
            fail("cannot write", errno);
        }
        is_in_place_ = true;
    }

private:
    [[noreturn]] void fail(const char* reason, int error) { refuse_file_system(target_, reason, error); }

    std::string target_;
    std::string path_;
    int fd_ = -1;
    bool is_in_place_ = false;
};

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
    if (result.size > limit) {
        return result;
    }
    // One byte more than the size, so that a file that grew shows.
    result.bytes.resize(static_cast<std::size_t>(result.size) + 1);
    std::size_t done = 0;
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
    temporary_file file(path);
    file.write_all(content);
    file.put_in_place();
}

}  // namespace memlens
