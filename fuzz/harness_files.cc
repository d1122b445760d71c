#include "fuzz/harness_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace memlens::fuzzing {

namespace {

// Beside each private directory D stands D.lock, locked (flock) by the
// process that owns D for as long as it lives: the kernel drops the lock
// when the owner ends however it ends, so a lock that can be taken marks a
// directory whose owner is gone. The lock stands outside D, so that D holds
// only what the harness puts there.
constexpr std::string_view lock_suffix = ".lock";
// "-XXXXXX", the part mkdtemp fills in.
constexpr std::size_t unique_part_length = 7;

struct owned_directory {
    std::string path;
    // A child made by fork runs the exit handlers too, and must leave its
    // parent's directories alone.
    pid_t owner = 0;
};

std::mutex owned_mutex;
std::vector<owned_directory>& owned_directories() {
    static std::vector<owned_directory> owned;
    return owned;
}

void remove_directory_and_lock(const std::string& directory) {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    ::unlink((directory + std::string(lock_suffix)).c_str());
}

// At a normal end (libFuzzer's -runs and -max_total_time end with exit);
// a run that ends otherwise leaves its directory to the next harness of
// its kind (remove_abandoned).
void remove_owned_directories() {
    const std::lock_guard<std::mutex> lock(owned_mutex);
    for (const owned_directory& directory : owned_directories()) {
        if (directory.owner == ::getpid()) {
            remove_directory_and_lock(directory.path);
        }
    }
    owned_directories().clear();
}

// The directories named after `prefix` in `parent` whose owner has ended:
// killed, timed out or crashed.
void remove_abandoned(const std::string& parent, std::string_view prefix) {
    DIR* listing = ::opendir(parent.c_str());
    if (listing == nullptr) {
        return;
    }
    std::vector<std::string> locks;
    for (const dirent* entry = ::readdir(listing); entry != nullptr; entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name.size() == prefix.size() + unique_part_length + lock_suffix.size() && name.starts_with(prefix) &&
            name[prefix.size()] == '-' && name.ends_with(lock_suffix)) {
            locks.emplace_back(name);
        }
    }
    ::closedir(listing);
    for (const std::string& name : locks) {
        const std::string lock_path = parent + "/" + name;
        const int fd = ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            remove_directory_and_lock(lock_path.substr(0, lock_path.size() - lock_suffix.size()));
        }
        ::close(fd);
    }
}

// Takes the lock of `directory` for the rest of this process's life: made
// under another name, locked, then renamed, so that no other harness ever
// sees the lock untaken.
void own(const std::string& directory) {
    const std::string lock_path = directory + std::string(lock_suffix);
    const std::string unready = lock_path + "-new";
    const int fd = ::open(unready.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        harness_failure("cannot create", unready);
    }
    if (::flock(fd, LOCK_EX) != 0 || ::rename(unready.c_str(), lock_path.c_str()) != 0) {
        harness_failure("cannot lock", unready);
    }
    // The descriptor stays open, and with it the lock, until the process ends.
    const std::lock_guard<std::mutex> lock(owned_mutex);
    if (owned_directories().empty()) {
        std::atexit(remove_owned_directories);
    }
    owned_directories().push_back({directory, ::getpid()});
}

}  // namespace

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
    remove_abandoned(parent, prefix);
    std::string pattern = parent + "/" + std::string(prefix) + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        harness_failure("cannot create a directory from", pattern);
    }
    own(pattern);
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
