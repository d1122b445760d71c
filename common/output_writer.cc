#include "common/output_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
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
    if (const int error = memlens::write_all(fd, content); error != 0) {
        refuse_for_errno(path, "cannot write", error);
    }
}

// What goes into the output: bytes in memory, or those of a spool file,
// written to a descriptor.
struct output_content {
    std::span<const std::uint8_t> bytes;
    int spool = -1;
    std::uint64_t spool_size = 0;
};

// The piece of a spool copied at a time.
constexpr std::size_t spool_piece = 1 << 16;

void write_content(int fd, const std::string& path, const output_content& content) {
    if (content.spool < 0) {
        write_all(fd, path, content.bytes);
        return;
    }
    std::vector<std::uint8_t> piece(spool_piece);
    for (std::uint64_t at = 0; at < content.spool_size;) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), content.spool_size - at));
        const ssize_t got = ::pread(content.spool, piece.data(), wanted, static_cast<off_t>(at));
        if (got <= 0) {
            refuse_for_errno(path, "cannot write", got < 0 ? errno : EIO);
        }
        write_all(fd, path, std::span<const std::uint8_t>(piece.data(), static_cast<std::size_t>(got)));
        at += static_cast<std::uint64_t>(got);
    }
}

// The characters of a temporary name's six random ones, as mkstemp takes
// them.
constexpr std::string_view name_characters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Names tried before the folder is taken for one that cannot hold another.
constexpr int name_tries = 100;

// Six characters that another process, or this one a moment later, is
// unlikely to choose: the clock's nanoseconds and an address of this
// process's stack, mixed.
std::string random_name_part() {
    static std::uint64_t counter = 0;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::uint64_t bits = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
                         reinterpret_cast<std::uintptr_t>(&now) ^ (++counter * 0x9e3779b97f4a7c15u);
    // splitmix64's finaliser: every input bit moves every output bit.
    bits = (bits ^ (bits >> 30)) * 0xbf58476d1ce4e5b9u;
    bits = (bits ^ (bits >> 27)) * 0x94d049bb133111ebu;
    bits ^= bits >> 31;
    std::string part;
    for (int i = 0; i < 6; ++i) {
        part += name_characters[bits % name_characters.size()];
        bits /= name_characters.size();
    }
    return part;
}

// The temporary file beside the target, removed again unless it was renamed
// into place; registered for removal on a signal while it exists.
class temporary_file {
public:
    temporary_file(const std::string& target, const std::string& shown) : shown_(shown) {
        const std::string directory = directory_of(target);
        const cleanup_lock lock;
        // Made as open(2) makes a file of 0666, the umask and a default ACL
        // of the folder applied: the mode the output is to have.
        for (int tries = 0; fd_ < 0 && tries < name_tries; ++tries) {
            name_ = (directory == "/" ? "" : directory) + "/.memlens-" + random_name_part();
            fd_ = open_repeating([&] { return ::open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
            if (fd_ < 0 && errno != EEXIST) {
                break;
            }
        }
        if (fd_ < 0 && errno == ENOENT) {
            // The folder the user named is missing, not some file of ours.
            refuse(shown_, "the folder " + directory + " does not exist");
        }
        if (fd_ < 0) {
            refuse_for_errno(shown_, "cannot create a temporary file in " + quoted_name(directory), errno);
        }
        // A registration that runs out of memory takes the file with it:
        // no destructor runs for a constructor that throws.
        try {
            register_temporary(name_, lock);
        } catch (...) {
            ::unlink(name_.c_str());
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
            ::unlink(name_.c_str());
            forget_temporary(name_, lock);
        }
    }

    temporary_file(const temporary_file&) = delete;
    temporary_file& operator=(const temporary_file&) = delete;

    void write(const output_content& content) { write_content(fd_, shown_, content); }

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
        if (::rename(name_.c_str(), target.c_str()) != 0) {
            refuse_for_errno(shown_, "cannot replace", errno);
        }
        is_renamed_ = true;
        forget_renamed_temporary(name_);
    }

private:
    std::string shown_;
    std::string name_;
    int fd_ = -1;
    bool is_renamed_ = false;
};

// A device, a FIFO, or a file that only its descriptor names: written where
// it stands, as a redirection would write it. O_NONBLOCK: a FIFO without a
// reader is refused (ENXIO) instead of waiting for one.
void write_in_place(const std::string& path, const output_content& content, int flags) {
    const int fd = open_repeating([&] { return ::open(path.c_str(), O_WRONLY | O_CLOEXEC | flags); });
    if (fd < 0) {
        refuse_for_errno(path, "cannot open", errno);
    }
    try {
        write_content(fd, path, content);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0) {
        refuse_for_errno(path, "cannot write", errno);
    }
}

void write_through_temporary(const std::string& path, const std::string& target, const output_content& content) {
    temporary_file file(target, path);
    file.write(content);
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

namespace {

// Whether `path` leads to the file, pipe or terminal open as this
// process's standard output.
bool names_standard_output(const std::string& path) {
    struct stat named {};
    struct stat output {};
    return ::stat(path.c_str(), &named) == 0 && ::fstat(STDOUT_FILENO, &output) == 0 && is_same_file(named, output);
}

void write_output(const std::string& path, const output_content& content, const replacing_rule& rule) {
    // lstat first: for a name that is no link, the usual case, it is the
    // stat of the file too.
    struct stat status {};
    const bool is_there = ::lstat(path.c_str(), &status) == 0;
    const bool is_link = is_there && S_ISLNK(status.st_mode);
    if (is_link && names_standard_output(path)) {
        // The program's own standard output, named by a link such as
        // /dev/stdout: the bytes go into the descriptor as the shell opened
        // it (appended after >>), and the file the user redirected it to is
        // neither judged nor replaced.
        write_content(STDOUT_FILENO, path, content);
        return;
    }
    if (is_there == false || (is_link && ::stat(path.c_str(), &status) != 0)) {
        // No file yet, or a link to a name where none is yet: the file is
        // made where the link points. A folder that is not there or not a
        // folder is named by the temporary file that cannot be made in it.
        write_through_temporary(path, is_link ? followed_link(path) : path, content);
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
    const std::string target = is_link ? followed_link(path) : path;
    struct stat target_status = status;
    if ((is_link && ::stat(target.c_str(), &target_status) != 0) || is_same_file(status, target_status) == false) {
        // A link that only the system can follow, such as /dev/fd/3 to a
        // file that was redirected: the file it names is written in place.
        write_in_place(path, content, O_TRUNC);
        return;
    }
    write_through_temporary(path, target, content);
}

}  // namespace

void write_output_file(const std::string& path, std::span<const std::uint8_t> content, const replacing_rule& rule) {
    write_output(path, {.bytes = content, .spool = -1, .spool_size = 0}, rule);
}

void write_output_file(const std::string& path, int spool, std::uint64_t size, const replacing_rule& rule) {
    write_output(path, {.bytes = {}, .spool = spool, .spool_size = size}, rule);
}

}  // namespace memlens
