#include "rip/folder_writer.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <random>
#include <utility>
#include <vector>

#include "common/quoted_name.h"
#include "common/refusal.h"
#include "common/signal_cleanup.h"
#include "common/system_call.h"
#include "rip/run_owner.h"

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

std::vector<std::string> parts_of(const std::string& folder) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = folder.find('/', start);
        parts.push_back(folder.substr(start, slash - start));
        if (slash == std::string::npos) {
            return parts;
        }
        start = slash + 1;
    }
}

// A new name beside `target` for a temporary file or folder: the owner's
// prefix, then six random letters. mkstemp's alphabet; a name that is taken
// is drawn again by the caller.
std::string temporary_name() {
    static constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 draw{std::random_device{}()};
    std::string name = own_temporary_prefix();
    for (int n = 0; n < 6; ++n) {
        name.push_back(letters[draw() % letters.size()]);
    }
    return name;
}

// The folder that holds `parts` but the last, reached from the output
// folder one part at a time; a missing one is made.
owned_fd open_parent(const output_folder& output, const std::vector<std::string>& parts, const std::string& input) {
    owned_fd parent(::fcntl(output.fd(), F_DUPFD_CLOEXEC, 0));
    if (parent.is_open() == false) {
        refuse_for_errno(input, "cannot open the folder " + quoted_name(output.path()), errno);
    }
    std::string below;
    for (std::size_t n = 0; n + 1 < parts.size(); ++n) {
        below += (below.empty() ? "" : "/") + parts[n];
        if (::mkdirat(parent.get(), parts[n].c_str(), 0777) != 0 && errno != EEXIST) {
            refuse_for_errno(input, "cannot make the folder " + quoted_name(output.path_of(below)), errno);
        }
        owned_fd next(open_beneath(parent.get(), parts[n], O_RDONLY | O_DIRECTORY));
        if (next.is_open() == false) {
            refuse(input, "cannot make the folder " + named_text(output.path_of(below), beneath_error_text(errno)));
        }
        parent = std::move(next);
    }
    return parent;
}

// Writes `content` as the new file `name` in `folder_fd`, and closes it,
// so that a worker holds one file's descriptor at a time whatever the
// count of files.
void write_new_file(int folder_fd, const std::string& name, std::span<const std::uint8_t> content,
                    const std::string& shown, const std::string& input) {
    int fd = -1;
    {
        // Made under the lock: once a signal's cleanup has begun to remove
        // the temporary folder, no new file may appear in it, or the folder
        // would stay behind. The bytes may follow outside it.
        const cleanup_lock lock;
        fd = open_beneath(folder_fd, name, O_WRONLY | O_CREAT | O_EXCL, static_cast<mode_t>(0666));
    }
    if (fd < 0) {
        refuse_for_errno(input, "cannot create " + quoted_name(shown), errno);
    }
    owned_fd file(fd);
    if (const int error = write_all(fd, content); error != 0) {
        refuse_for_errno(input, "cannot write " + quoted_name(shown), error);
    }
    // The write-back starts now, while the other files are written, so that
    // the flush at the end finds little or nothing left to wait for; a
    // system that cannot start it early only loses the head start.
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    // The descriptor is gone whatever close answers: it is not repeated.
    if (::close(file.release()) != 0) {
        refuse_for_errno(input, "cannot write " + quoted_name(shown), errno);
    }
}

// Whether file `name` of folder `folder_fd` begins with `head` (false when
// it cannot be read).
bool begins_with(int folder_fd, const char* name, std::string_view head) {
    const owned_fd file(open_beneath(folder_fd, name, O_RDONLY));
    if (file.is_open() == false) {
        return false;
    }
    std::string start(head.size(), '\0');
    std::size_t got = 0;
    while (got < start.size()) {
        const ssize_t n = ::read(file.get(), start.data() + got, start.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return start == head;
}

// Every file of the folder on the disk before the folder is renamed into
// place, so that a crash cannot leave a complete-looking folder of empty
// files: one flush of their file system (syncfs, through the temporary
// folder's descriptor), where one fsync a file made a journal commit each
// on ext4; the folders the other workers write meanwhile go into the same
// commit, and no file needs its descriptor again. It also writes what other
// programs have left unwritten on that file system, which an fdatasync of
// each file would not; but each of those waits for a flush of the disk's
// cache of its own, and measured slower for one snapshot and for several
// workers (doc/rip-collections.md).
void make_durable(int folder_fd, const std::string& shown, const std::string& input) {
    if (::syncfs(folder_fd) != 0) {
        refuse_for_errno(input, "cannot write " + quoted_name(shown), errno);
    }
}

// The temporary folder beside the target, removed with all it holds unless
// it went into place; registered for removal on a signal while it exists.
class temporary_folder {
public:
    temporary_folder(const output_folder& output, int parent_fd, const std::string& parent_below,
                     const std::string& input)
        : parent_fd_(parent_fd), input_(input) {
        const cleanup_lock lock;
        for (;;) {
            // Every name is made before the folder is, so that nothing
            // that may fail for want of memory comes between the folder and
            // its registration.
            name_ = temporary_name();
            path_ = output.path_of(parent_below.empty() ? name_ : parent_below + "/" + name_);
            if (::mkdirat(parent_fd_, name_.c_str(), 0700) == 0) {
                break;
            }
            if (errno != EEXIST) {
                refuse_for_errno(
                    input_, "cannot create a temporary folder in " + quoted_name(output.path_of(parent_below)), errno);
            }
        }
        try {
            register_temporary(path_, lock);
        } catch (...) {
            ::unlinkat(parent_fd_, name_.c_str(), AT_REMOVEDIR);
            throw;
        }
        fd_ = owned_fd(open_beneath(parent_fd_, name_, O_RDONLY | O_DIRECTORY));
        if (fd_.is_open() == false) {
            const int error = errno;
            remove();
            refuse_for_errno(input_, "cannot open a temporary folder in " + quoted_name(output.path_of(parent_below)),
                             error);
        }
    }

    ~temporary_folder() {
        if (is_placed_ == false) {
            remove();
        }
    }

    temporary_folder(const temporary_folder&) = delete;
    temporary_folder& operator=(const temporary_folder&) = delete;

    int fd() const { return fd_.get(); }

    // mkdirat made the folder for its owner alone; it gets the mode that
    // mkdir(2) with 0777 would give.
    void set_mode(const std::string& shown) {
        if (::fchmod(fd_.get(), static_cast<mode_t>(0777 & ~creation_mask())) != 0) {
            refuse_for_errno(input_, "cannot set the mode of " + quoted_name(shown), errno);
        }
    }

    // Puts the folder in place as `target`; the earlier rip's folder that
    // stood there, if any, is swapped out and removed. Returns a note when
    // it cannot be removed.
    std::optional<std::string> place_as(const std::string& target, bool is_replacing, const std::string& shown) {
        {
            const cleanup_lock lock;
            // The swap puts the new folder in place and the old one under the
            // temporary name in one step: the name never stands empty.
            const unsigned flags = is_replacing ? RENAME_EXCHANGE : RENAME_NOREPLACE;
            if (::renameat2(parent_fd_, name_.c_str(), parent_fd_, target.c_str(), flags) != 0) {
                refuse_for_errno(input_, "cannot put " + quoted_name(shown) + " in place", errno);
            }
            is_placed_ = true;
            if (is_replacing == false) {
                forget_temporary(path_, lock);
                return std::nullopt;
            }
        }
        // The old folder, now under the temporary name, stays registered
        // while it is removed.
        if (remove() == false) {
            return "the earlier folder of " + quoted_name(shown) + " could not be removed: it is kept as " +
                   quoted_name(path_);
        }
        return std::nullopt;
    }

private:
    // Under the lock, so that this removal and a signal's never work on
    // the same folder at once. Never throws, since a destructor calls it:
    // a removal that runs out of memory is tried once more, and what is
    // left then is a leftover that a later run removes.
    bool remove() noexcept {
        const cleanup_lock lock;
        bool is_removed = false;
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                is_removed = remove_folder_of_files(parent_fd_, name_);
                break;
            } catch (const std::bad_alloc&) {
                continue;
            }
        }
        forget_temporary(path_, lock);
        return is_removed;
    }

    int parent_fd_;
    std::string input_;
    std::string name_;
    std::string path_;
    owned_fd fd_;
    bool is_placed_ = false;
};

}  // namespace

std::optional<std::string> write_rip_folder(const output_folder& output, const std::string& folder,
                                            std::span<const rip_file> files, const std::string& input,
                                            const file_identities& inputs) {
    creation_mask();
    const std::vector<std::string> parts = parts_of(folder);
    const std::string shown = output.path_of(folder);
    const owned_fd parent = open_parent(output, parts, input);
    const std::string& last = parts.back();
    const std::string parent_below =
        folder.size() > last.size() ? folder.substr(0, folder.size() - last.size() - 1) : "";
    struct stat status {};
    bool is_replacing = false;
    if (::fstatat(parent.get(), last.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(status.st_mode) == false) {
            refuse(input, quoted_name(shown) + " exists and is not a folder of memlens-rip: it is kept");
        }
        const owned_fd earlier(open_beneath(parent.get(), last, O_RDONLY | O_DIRECTORY));
        const std::string reason = earlier.is_open() ? earlier_rip_kept_because(earlier.get(), shown, inputs)
                                                     : "the folder " + quoted_name(shown) + " cannot be read";
        if (reason.empty() == false) {
            refuse(input, reason + ": it is kept");
        }
        is_replacing = true;
    }
    temporary_folder temporary(output, parent.get(), parent_below, input);
    for (const rip_file& file : files) {
        write_new_file(temporary.fd(), file.name, file.bytes, shown + "/" + file.name, input);
    }
    make_durable(temporary.fd(), shown, input);
    temporary.set_mode(shown);
    return temporary.place_as(last, is_replacing, shown);
}

pending_run_file::pending_run_file(const output_folder& output, const char* name_in_folder, std::string_view head,
                                   std::span<const std::uint8_t> content)
    : output_(&output), name_in_folder_(name_in_folder), shown_(output.path_of(name_in_folder)) {
    struct stat status {};
    if (::fstatat(output.fd(), name_in_folder, &status, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(status.st_mode)) {
            refuse(shown_, "not replaced: " + beneath_error_text(ELOOP));
        }
        if (S_ISREG(status.st_mode) == false) {
            refuse(shown_, "not replaced: it is not a regular file");
        }
        if (begins_with(output.fd(), name_in_folder, head) == false) {
            refuse(shown_, "not replaced: memlens-rip did not write it");
        }
    }
    int fd = -1;
    {
        const cleanup_lock lock;
        for (;;) {
            name_ = temporary_name();
            temporary_ = output.path_of(name_);
            fd = open_beneath(output.fd(), name_, O_WRONLY | O_CREAT | O_EXCL, static_cast<mode_t>(0666));
            if (fd >= 0 || errno != EEXIST) {
                break;
            }
        }
        if (fd < 0) {
            refuse_for_errno(shown_, "cannot create a temporary file in " + quoted_name(output.path()), errno);
        }
        try {
            register_temporary(temporary_, lock);
        } catch (...) {
            ::unlinkat(output.fd(), name_.c_str(), 0);
            ::close(fd);
            throw;
        }
    }
    file_ = owned_fd(fd);
    if (const int error = write_all(fd, content); error != 0) {
        forget();
        refuse_for_errno(shown_, "cannot write", error);
    }
    // The write-back starts now, so that the flush of the run's first file
    // commits the blocks of the others with it (on ext4, one journal commit
    // for them all, where each file's own made one each).
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

pending_run_file::~pending_run_file() {
    if (is_placed_ == false) {
        forget();
    }
}

void pending_run_file::forget() {
    const cleanup_lock lock;
    ::unlinkat(output_->fd(), name_.c_str(), 0);
    forget_temporary(temporary_, lock);
    is_placed_ = true;
}

void pending_run_file::place() {
    if (::fsync(file_.get()) != 0) {
        const int error = errno;
        forget();
        refuse_for_errno(shown_, "cannot write", error);
    }
    const cleanup_lock lock;
    const int fd = output_->fd();
    if (::renameat(fd, name_.c_str(), fd, name_in_folder_) != 0) {
        const int error = errno;
        ::unlinkat(fd, name_.c_str(), 0);
        forget_temporary(temporary_, lock);
        is_placed_ = true;
        refuse_for_errno(shown_, "cannot replace", error);
    }
    forget_temporary(temporary_, lock);
    is_placed_ = true;
}

}  // namespace memlens
