#include "rip/leftover_sweep.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/quoted_name.h"
#include "rip/run_owner.h"
#include "rip/snapshot_rip.h"

namespace memlens {

namespace {

// The folder `below` reached from the output folder one part at a time;
// not open when a part is missing or a link.
owned_fd open_below(const output_folder& output, const std::string& below) {
    owned_fd folder(::fcntl(output.fd(), F_DUPFD_CLOEXEC, 0));
    std::size_t start = 0;
    while (folder.is_open() && start < below.size()) {
        const std::size_t slash = below.find('/', start);
        const std::string part = below.substr(start, slash - start);
        folder = owned_fd(open_beneath(folder.get(), part, O_RDONLY | O_DIRECTORY));
        start = slash == std::string::npos ? below.size() : slash + 1;
    }
    return folder;
}

// Whether the folder `name` in `folder_fd` may go as a rip's leftover: a
// swapped-out earlier folder holds its rip.json and what that names; one
// being written holds none yet, and only regular files.
bool is_rip_leftover(int folder_fd, const std::string& name, const std::string& shown, const file_identities& inputs) {
    const owned_fd leftover(open_beneath(folder_fd, name, O_RDONLY | O_DIRECTORY));
    if (leftover.is_open() == false) {
        return false;
    }
    struct stat status {};
    if (::fstatat(leftover.get(), rip_json_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
        return earlier_rip_kept_because(leftover.get(), shown, inputs).empty();
    }
    for (const std::string& each : folder_names_of(leftover.get())) {
        if (::fstatat(leftover.get(), each.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            S_ISREG(status.st_mode) == false || inputs.contains({status.st_dev, status.st_ino})) {
            return false;
        }
    }
    return true;
}

}  // namespace

sweep_result remove_leftovers(const output_folder& output, const std::set<std::string>& folders,
                              const file_identities& inputs) {
    sweep_result result;
    for (const std::string& below : folders) {
        const owned_fd folder = open_below(output, below);
        if (folder.is_open() == false) {
            continue;
        }
        for (const std::string& name : folder_names_of(folder.get())) {
            if (owner_of(name) != owner_state::ended) {
                continue;
            }
            const std::string shown = output.path_of(below.empty() ? name : below + "/" + name);
            struct stat status {};
            if (::fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;
            }
            if (S_ISREG(status.st_mode)) {
                // The page's temporary file.
                if (::unlinkat(folder.get(), name.c_str(), 0) == 0) {
                    result.removed += 1;
                }
            } else if (S_ISDIR(status.st_mode)) {
                if (is_rip_leftover(folder.get(), name, shown, inputs) && remove_folder_of_files(folder.get(), name)) {
                    result.removed += 1;
                } else {
                    result.kept.push_back(quoted_name(shown) +
                                          ": a temporary folder of a run that ended early holds more than the files "
                                          "of a rip: it is kept");
                }
            }
        }
    }
    return result;
}

}  // namespace memlens
