#include "common/output_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/quoted_name.h"
#include "common/refusal.h"
#include "common/signal_cleanup.h"
#include "common/system_call.h"

namespace memlens {

namespace {

// As many as the system follows before it answers ELOOP.
constexpr int max_link_hops = 40;

// Writes all of `content` to `fd`, naming `path` when the system refuses.
void write_all(int fd, const std::string& path, std::span<const std::uint8_t> content) {
    while (content.empty() == false) {
        const ssize_t written =
            transfer_repeating(fd, POLLOUT, [&] { return ::write(fd, content.data(), content.size()); });
        if (written < 0) {
            refuse_for_errno(path, "cannot write", errno);
        }
        content = content.subspan(static_cast<std::size_t>(written));
    }
}

mode_t creation_mode() {
    // umask can only be read by setting it; it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

// The temporary file beside the target, removed again unless it was renamed
// into place; registered for removal on a signal while it exists.
class temporary_file {
public:
    temporary_file(const std::string& target, const std::string& shown) : shown_(shown) {
        const std::string directory = directory_of(target);
        const std::string pattern = (directory == "/" ? "" : directory) + "/.memlens-XXXXXX";
        name_.assign(pattern.begin(), pattern.end());
        name_.push_back('\0');
        const cleanup_lock lock;
        fd_ = ::mkostemp(name_.data(), O_CLOEXEC);
        if (fd_ < 0) {
            refuse_for_errno(shown_, "cannot create a temporary file in " + quoted_name(directory), errno);
        }
        // The name as a string before the registry takes it, so that
        // neither the registration nor the destructor's forgetting makes one.
        try {
            path_ = name_.data();
            register_temporary(path_, lock);
        } catch (...) {
            ::unlink(name_.data());
            ::close(fd_);
            throw;
        }
    }

    ~temporary_file() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (is_renamed_ == false) {
            const cleanup_lock lock;
            ::unlink(name_.data());
            forget_temporary(path_, lock);
        }
    }

    temporary_file(const temporary_file&) = delete;
    temporary_file& operator=(const temporary_file&) = delete;

    void write(std::span<const std::uint8_t> content) { write_all(fd_, shown_, content); }

    // mkstemp creates the file for its owner alone; the output gets the mode
    // that a file created by open(2) with 0666 would have.
    void set_mode(mode_t mode) {
        if (::fchmod(fd_, mode) != 0) {
            refuse_for_errno(shown_, "cannot set the file mode", errno);
        }
    }

    // On the disk before the rename, so that a crash cannot leave an empty
    // file in place of the old one; close reports late write errors too.
    void finish() {
        if (::fsync(fd_) != 0) {
            refuse_for_errno(shown_, "cannot write", errno);
        }
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            refuse_for_errno(shown_, "cannot write", errno);
        }
    }

    void rename_to(const std::string& target) {
        const cleanup_lock lock;
        if (::rename(name_.data(), target.c_str()) != 0) {
            refuse_for_errno(shown_, "cannot replace", errno);
        }
        is_renamed_ = true;
        forget_temporary(path_, lock);
    }

private:
    std::string shown_;
    std::vector<char> name_;
    std::string path_;
    int fd_ = -1;
    bool is_renamed_ = false;
};

// A device, a FIFO, or a file that only its descriptor names: written where
// it stands, as a redirection would write it. O_NONBLOCK: a FIFO without a
// reader is refused (ENXIO) instead of waiting for one.
void write_in_place(const std::string& path, std::span<const std::uint8_t> content, int flags) {
    const int fd = open_repeating([&] { return ::open(path.c_str(), O_WRONLY | O_CLOEXEC | flags); });
    if (fd < 0) {
        refuse_for_errno(path, "cannot open", errno);
    }
    try {
        write_all(fd, path, content);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0) {
        refuse_for_errno(path, "cannot write", errno);
    }
}

void write_through_temporary(const std::string& path, const std::string& target,
                             std::span<const std::uint8_t> content) {
    temporary_file file(target, path);
    file.write(content);
    file.set_mode(creation_mode());
    file.finish();
    file.rename_to(target);
}

bool is_same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Up to head_size first bytes of the regular file at `path`; refuses it
// when they cannot be read, since what it holds cannot then be judged.
std::vector<std::uint8_t> head_of(const std::string& path) {
    const int fd = open_for_reading(path.c_str(), O_CLOEXEC);
    std::vector<std::uint8_t> head(head_size);
    ssize_t got = -1;
    if (fd >= 0) {
        got = transfer_repeating(fd, POLLIN, [&] { return ::read(fd, head.data(), head.size()); });
    }
    const int error = errno;
    if (fd >= 0) {
        ::close(fd);
    }
    if (got < 0) {
        refuse(path, std::string("not replaced: cannot read it to see what it holds: ") + std::strerror(error) +
                         " (-f or --force replaces it)");
    }
    head.resize(static_cast<std::size_t>(got));
    return head;
}

// Refuses the regular file `status` at `path` when `rule` keeps it.
void check_replacing(const std::string& path, const struct stat& status, const replacing_rule& rule) {
    struct stat input_status {};
    if (rule.input.empty() == false && ::stat(rule.input.c_str(), &input_status) == 0 &&
        is_same_file(status, input_status)) {
        refuse(path, "not replaced: it is the input file");
    }
    if (rule.is_forced || rule.kept_because == nullptr) {
        return;
    }
    const std::string reason = rule.kept_because(head_of(path));
    if (reason.empty() == false) {
        refuse(path, "not replaced: " + reason + " (-f or --force replaces it)");
    }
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

std::string followed_link(const std::string& path) {
    std::string current = path;
    for (int hops = 0;; ++hops) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || S_ISLNK(status.st_mode) == false) {
            return current;
        }
        if (hops == max_link_hops) {
            refuse_for_errno(path, "cannot write", ELOOP);
        }
        std::vector<char> target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1);
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0) {
            refuse_for_errno(path, "cannot write", errno);
        }
        const std::string next(target.data(), static_cast<std::size_t>(length));
        const std::string directory = directory_of(current);
        if (next.starts_with('/') || directory == ".") {
            current = next;
        } else {
            current = (directory == "/" ? "" : directory) + "/" + next;
        }
    }
}

void write_output_file(const std::string& path, std::span<const std::uint8_t> content, const replacing_rule& rule) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        // No file yet, or a link to a name where none is yet: the file is
        // made where the link points. A folder that is not there or not a
        // folder is named by the temporary file that cannot be made in it.
        write_through_temporary(path, followed_link(path), content);
        return;
    }
    if (S_ISDIR(status.st_mode)) {
        refuse_for_errno(path, "cannot replace", EISDIR);
    }
    if (S_ISREG(status.st_mode) == false) {
        write_in_place(path, content, O_NONBLOCK);
        return;
    }
    // The rename would replace a file that the user has protected.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        refuse_for_errno(path, "cannot replace", errno);
    }
    check_replacing(path, status, rule);
    const std::string target = followed_link(path);
    struct stat target_status {};
    if (::stat(target.c_str(), &target_status) != 0 || is_same_file(status, target_status) == false) {
        // A link that only the system can follow, such as /dev/stdout to a
        // file that was redirected: the file it names is written in place.
        write_in_place(path, content, O_TRUNC);
        return;
    }
    write_through_temporary(path, target, content);
}

}  // namespace memlens
