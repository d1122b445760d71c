#include "rip/earlier_rip.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "common/quoted_name.h"
#include "rip/beneath.h"
#include "rip/page/earlier_rips.h"
#include "rip/rip_json.h"
#include "rip/snapshot_rip.h"

namespace memlens {

namespace {

std::string text_of(int folder_fd, const std::string& name) {
    const owned_fd fd(open_beneath(folder_fd, name, O_RDONLY | O_NONBLOCK));
    struct stat status {};
    if (fd.is_open() == false || ::fstat(fd.get(), &status) != 0 || S_ISREG(status.st_mode) == false ||
        static_cast<std::uint64_t>(status.st_size) > rip_json_most_bytes) {
        return "";
    }
    std::string text(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = ::read(fd.get(), text.data() + done, text.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return "";
        }
        done += static_cast<std::size_t>(got);
    }
    return text;
}

bool is_regular_file(int folder_fd, const std::string& name, struct stat& status) {
    return ::fstatat(folder_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::vector<std::string> folder_names_of(int folder_fd) {
    std::vector<std::string> names;
    const int copy = ::fcntl(folder_fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        return names;
    }
    // Closed also when a name cannot be taken for want of memory.
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(copy), ::closedir);
    if (listing == nullptr) {
        ::close(copy);
        return names;
    }
    // From the start, whoever read the descriptor before.
    ::rewinddir(listing.get());
    for (const dirent* entry = ::readdir(listing.get()); entry != nullptr; entry = ::readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string earlier_rip_kept_because(int folder_fd, const std::string& shown, const file_identities& inputs) {
    struct stat status {};
    if (is_regular_file(folder_fd, rip_json_name, status) == false) {
        return "the folder " + quoted_name(shown) + " holds no rip.json, so it is not one memlens-rip wrote";
    }
    const std::vector<std::string> listed = rip_json_listed_files(text_of(folder_fd, rip_json_name));
    for (const std::string& name : folder_names_of(folder_fd)) {
        const bool is_file = is_regular_file(folder_fd, name, status);
        if (is_file && inputs.contains({status.st_dev, status.st_ino})) {
            return "the folder " + quoted_name(shown) + " holds " + quoted_name(name) + ", an input of this run";
        }
        const bool is_listed =
            name == rip_json_name || std::ranges::find(listed, rip_json_stored_name(name)) != listed.end();
        if (is_file == false || is_listed == false) {
            return "the folder " + quoted_name(shown) + " holds " + quoted_name(name) +
                   ", which its rip.json does not name";
        }
    }
    return "";
}

bool remove_folder_of_files(int parent_fd, const std::string& name) {
    const owned_fd folder(open_beneath(parent_fd, name, O_RDONLY | O_DIRECTORY));
    if (folder.is_open() == false) {
        return false;
    }
    for (const std::string& each : folder_names_of(folder.get())) {
        struct stat status {};
        if (is_regular_file(folder.get(), each, status) == false || ::unlinkat(folder.get(), each.c_str(), 0) != 0) {
            return false;
        }
    }
    return ::unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace memlens
