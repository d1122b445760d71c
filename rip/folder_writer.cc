#include "rip/folder_writer.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>
#include <vector>

#include "common/output_writer.h"
#include "common/refusal.h"
#include "common/signal_cleanup.h"
#include "common/system_call.h"

namespace memlens {

namespace {

mode_t creation_mask() {
    // umask can only be read by setting it; it is put back at once. Read
    // once, before any worker runs, since the setting is the process's.
    static const mode_t mask = [] {
        const mode_t current = ::umask(0);
        ::umask(current);
        return current;
    }();
    return mask;
}

// A file written into the temporary folder and still open, so that it can
// be made durable once all of the folder's files are written.
class written_file {
public:
    written_file(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    ~written_file() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    written_file(written_file&& other) noexcept : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}
    written_file(const written_file&) = delete;
    written_file& operator=(const written_file&) = delete;
    written_file& operator=(written_file&&) = delete;

    int fd() const { return fd_; }

    // Once the file system holds it (flush_folder_files); close reports
    // late write errors too.
    void finish(const std::string& input) {
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0) {
            refuse_for_errno(input, "cannot write " + path_, errno);
        }
    }

private:
    std::string path_;
    int fd_;
};

written_file write_new_file(const std::string& path, std::span<const std::uint8_t> content, const std::string& input) {
    int fd = -1;
    {
        // Made under the lock: once a signal's cleanup has begun to remove
        // the temporary folder, no new file may appear in it, or the folder
        // would stay behind. The bytes may follow outside it.
        const cleanup_lock lock;
        fd = open_repeating(
            [&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(0666)); });
    }
    if (fd < 0) {
        refuse_for_errno(input, "cannot create " + path, errno);
    }
    written_file file(path, fd);
    while (content.empty() == false) {
        const ssize_t written =
            transfer_repeating(fd, POLLOUT, [&] { return ::write(fd, content.data(), content.size()); });
        if (written < 0) {
            refuse_for_errno(input, "cannot write " + path, errno);
        }
        content = content.subspan(static_cast<std::size_t>(written));
    }
    // The write-back starts now, while the other files are written, so that
    // the flush at the end finds little or nothing left to wait
    // for; a system that cannot start it early only loses the head start.
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    return file;
}

// Every file of a folder on the disk before the folder is renamed into
// place, so that a crash cannot leave a complete-looking folder of empty
// files: one flush of their file system (syncfs), where one fsync a file
// made a journal commit each on ext4; the folders the other workers write
// meanwhile go into the same commit.
void flush_folder_files(const std::vector<written_file>& files, const std::string& folder, const std::string& input) {
    if (files.empty() == false && ::syncfs(files.front().fd()) != 0) {
        refuse_for_errno(input, "cannot write " + folder, errno);
    }
}

bool is_earlier_rip(const std::string& path) {
    struct stat status {};
    return ::lstat((path + "/" + rip_json_name).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The temporary folder beside the target, removed with all it holds unless
// it went into place; registered for removal on a signal while it exists.
class temporary_folder {
public:
    temporary_folder(const std::string& parent, const std::string& input) : input_(input) {
        std::string pattern = parent + "/.memlens-rip-XXXXXX";
        const cleanup_lock lock;
        if (::mkdtemp(pattern.data()) == nullptr) {
            refuse_for_errno(input_, "cannot create a temporary folder in " + parent, errno);
        }
        path_ = pattern;
        register_temporary(path_, lock);
    }

    ~temporary_folder() {
        if (is_placed_ == false) {
            remove();
        }
    }

    temporary_folder(const temporary_folder&) = delete;
    temporary_folder& operator=(const temporary_folder&) = delete;

    const std::string& path() const { return path_; }

    // mkdtemp makes the folder for its owner alone; it gets the mode that
    // mkdir(2) with 0777 would give.
    void set_mode() {
        if (::chmod(path_.c_str(), static_cast<mode_t>(0777 & ~creation_mask())) != 0) {
            refuse_for_errno(input_, "cannot set the mode of " + path_, errno);
        }
    }

    void place_as(const std::string& target) {
        const bool is_replacing = is_earlier_rip(target);
        {
            const cleanup_lock lock;
            // The swap puts the new folder in place and the old one under the
            // temporary name in one step: the name never stands empty.
            const unsigned flags = is_replacing ? RENAME_EXCHANGE : RENAME_NOREPLACE;
            if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), flags) != 0) {
                refuse_for_errno(input_, "cannot put " + target + " in place", errno);
            }
            if (is_replacing == false) {
                is_placed_ = true;
                forget_temporary(path_, lock);
                return;
            }
        }
        // The old folder, now under the temporary name, stays registered
        // while it is removed.
        is_placed_ = true;
        remove();
    }

private:
    // Under the lock, so that this removal and a signal's never work on
    // the same folder at once.
    void remove() {
        const cleanup_lock lock;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        forget_temporary(path_, lock);
    }

    std::string input_;
    std::string path_;
    bool is_placed_ = false;
};

}  // namespace

void make_folders(const std::string& path) {
    std::size_t slash = path.find('/', 1);
    for (;;) {
        const std::string part = path.substr(0, slash);
        if (part.empty() == false && ::mkdir(part.c_str(), 0777) != 0) {
            const int error = errno;
            struct stat status {};
            if (error != EEXIST || ::stat(part.c_str(), &status) != 0 || S_ISDIR(status.st_mode) == false) {
                refuse_for_errno(path, "cannot make the folder " + part, error == EEXIST ? ENOTDIR : error);
            }
        }
        if (slash == std::string::npos) {
            return;
        }
        slash = path.find('/', slash + 1);
    }
}

void write_rip_folder(const std::string& output, const std::string& folder, std::span<const rip_file> files,
                      const std::string& input) {
    creation_mask();
    const std::string target = output + "/" + folder;
    const std::string parent = directory_of(target);
    try {
        make_folders(parent);
    } catch (const refusal& refused) {
        refuse(input, refused.reason());
    }
    struct stat status {};
    if (::lstat(target.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode) == false) {
            refuse(input, target + " exists and is not a folder of memlens-rip: it is kept");
        }
        if (is_earlier_rip(target) == false) {
            refuse(input,
                   "the folder " + target + " holds no rip.json, so it is not one memlens-rip wrote: it is kept");
        }
    }
    temporary_folder temporary(parent, input);
    std::vector<written_file> written;
    written.reserve(files.size());
    for (const rip_file& file : files) {
        written.push_back(write_new_file(temporary.path() + "/" + file.name, file.bytes, input));
    }
    flush_folder_files(written, temporary.path(), input);
    for (written_file& file : written) {
        file.finish(input);
    }
    temporary.set_mode();
    temporary.place_as(target);
}

}  // namespace memlens
