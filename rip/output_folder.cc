#include "rip/output_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "common/companion_run.h"
#include "common/quoted_name.h"
#include "common/refusal.h"
#include "common/system_call.h"

namespace memlens {

void make_folders(const std::string& path) {
    std::size_t slash = path.find('/', 1);
    for (;;) {
        const std::string part = path.substr(0, slash);
        if (part.empty() == false && ::mkdir(part.c_str(), 0777) != 0) {
            const int error = errno;
            struct stat status {};
            if (error != EEXIST || ::stat(part.c_str(), &status) != 0 || S_ISDIR(status.st_mode) == false) {
                refuse_for_errno(path, "cannot make the folder " + quoted_name(part),
                                 error == EEXIST ? ENOTDIR : error);
            }
        }
        if (slash == std::string::npos) {
            return;
        }
        slash = path.find('/', slash + 1);
    }
}

output_folder::output_folder(const std::string& path, std::string_view program, int err_fd) : path_(path) {
    make_folders(path);
    fd_ = owned_fd(open_repeating([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (fd_.is_open() == false) {
        refuse_for_errno(path, "cannot open the folder", errno);
    }
    // The lock goes with the descriptor: a run that ends, however it ends,
    // lets go of it.
    if (::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) {
        return;
    }
    if (errno != EWOULDBLOCK) {
        refuse_for_errno(path, "cannot lock the folder", errno);
    }
    say(program, err_fd, named_text(path, "another memlens-rip is writing into this folder; waiting for it to end"));
    while (::flock(fd_.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            refuse_for_errno(path, "cannot lock the folder", errno);
        }
    }
}

std::string output_folder::path_of(const std::string& below) const {
    return path_.ends_with('/') ? path_ + below : path_ + "/" + below;
}

}  // namespace memlens
