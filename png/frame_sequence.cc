#include "png/frame_sequence.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/output_writer.h"
#include "common/quoted_name.h"
#include "common/refusal.h"
#include "common/signal_cleanup.h"
#include "common/system_call.h"

namespace memlens {

std::string sequence_file_name(unsigned number) {
    std::string digits = std::to_string(number);
    if (digits.size() < 4) {
        digits.insert(0, 4 - digits.size(), '0');
    }
    return "frame-" + digits + ".png";
}

frame_sequence_folder::frame_sequence_folder(std::string path) : path_(std::move(path)) {
    struct stat status {};
    if (::lstat(path_.c_str(), &status) == 0) {
        refuse(path_, "exists already: --sequence writes a new folder, and this one is kept");
    }
    const std::string parent = directory_of(path_);
    std::string pattern = (parent == "/" ? "" : parent) + "/.memlens-png-XXXXXX";
    const cleanup_lock lock;
    if (::mkdtemp(pattern.data()) == nullptr) {
        refuse_for_errno(path_, "cannot create a temporary folder in " + quoted_name(parent), errno);
    }
    temporary_ = pattern;
    // A registration that runs out of memory takes the folder with it: no
    // destructor runs for a constructor that throws.
    try {
        register_temporary(temporary_, lock);
    } catch (...) {
        ::rmdir(temporary_.c_str());
        throw;
    }
}

frame_sequence_folder::~frame_sequence_folder() {
    if (is_placed_ == false) {
        const cleanup_lock lock;
        std::error_code ignored;
        std::filesystem::remove_all(temporary_, ignored);
        forget_temporary(temporary_, lock);
    }
}

void frame_sequence_folder::add(unsigned number, std::span<const std::uint8_t> png) {
    const std::string name = temporary_ + "/" + sequence_file_name(number);
    const int fd = open_repeating(
        [&] { return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(0666)); });
    if (fd < 0) {
        refuse_for_errno(path_, "cannot create " + sequence_file_name(number), errno);
    }
    if (const int error = write_all(fd, png); error != 0) {
        ::close(fd);
        refuse_for_errno(path_, "cannot write " + sequence_file_name(number), error);
    }
    // On the disk before the folder is put in place.
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        refuse_for_errno(path_, "cannot write " + sequence_file_name(number), error);
    }
    if (::close(fd) != 0) {
        refuse_for_errno(path_, "cannot write " + sequence_file_name(number), errno);
    }
}

void frame_sequence_folder::finish() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::chmod(temporary_.c_str(), static_cast<mode_t>(0777 & ~mask)) != 0) {
        refuse_for_errno(path_, "cannot set the folder's mode", errno);
    }

    const cleanup_lock lock;
    if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) != 0) {
        refuse_for_errno(path_, "cannot put the folder in place", errno);
    }
    is_placed_ = true;
    forget_temporary(temporary_, lock);
}

}  // namespace memlens
