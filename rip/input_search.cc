#include "rip/input_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

namespace memlens {

namespace {

constexpr std::string_view snapshot_suffix = ".vsf";

constexpr std::string_view no_snapshot_found = "no snapshot (*.vsf) in this folder or below it";

bool ends_with_snapshot_suffix(const std::string& name) {
    if (name.size() < snapshot_suffix.size()) {
        return false;
    }
    const std::string_view end = std::string_view(name).substr(name.size() - snapshot_suffix.size());
    return std::equal(end.begin(), end.end(), snapshot_suffix.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

std::string last_part(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return name;
    }
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// A find below a folder input: its path below the folder, and the reason it
// cannot be read (a folder that cannot be listed), if any.
struct found {
    std::string relative;
    std::string reason;
};

class folder_search {
public:
    explicit folder_search(std::string root) : root_(std::move(root)) {}

    std::vector<found> run(const struct stat& root_status) {
        visited_.insert({root_status.st_dev, root_status.st_ino});
        search("");
        // Bytes compared as unsigned, as std::string compares them.
        std::sort(finds_.begin(), finds_.end(), [](const found& a, const found& b) { return a.relative < b.relative; });
        return std::move(finds_);
    }

private:
    void search(const std::string& relative) {
        const std::string folder = joined(root_, relative);
        // Closed also when a name cannot be taken for want of memory.
        std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
        if (listing == nullptr) {
            finds_.push_back({relative, std::string("cannot read the folder: ") + std::strerror(errno)});
            return;
        }
        // Each name with the type the listing gives, which needs no search
        // permission on the folder: a folder that can be listed but not
        // searched still tells its folders and snapshots apart.
        std::vector<std::pair<std::string, unsigned char>> names;
        for (const dirent* entry = ::readdir(listing.get()); entry != nullptr; entry = ::readdir(listing.get())) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.emplace_back(name, entry->d_type);
            }
        }
        // Closed before the folders below are searched, so that a deep tree
        // holds one listing open at a time.
        listing.reset();
        for (const auto& [name, type] : names) {
            const std::string below = joined(relative, name);
            struct stat status {};
            // Followed through links: a link to a snapshot is a snapshot, a
            // link to a folder a folder, once.
            if (::stat(joined(root_, below).c_str(), &status) != 0) {
                const int error = errno;
                // What cannot be examined is said, when it is a folder or a
                // snapshot by its listing, or may be one (a type the listing
                // does not know); a link that leads nowhere is neither
                // unless its name makes it a snapshot.
                const bool is_snapshot_name = ends_with_snapshot_suffix(name);
                if (type == DT_DIR) {
                    finds_.push_back({below, std::string("cannot read the folder: ") + std::strerror(error)});
                } else if (is_snapshot_name || (type == DT_UNKNOWN && error != ENOENT)) {
                    finds_.push_back({below, std::string("cannot examine: ") + std::strerror(error)});
                }
                continue;
            }
            if (S_ISDIR(status.st_mode)) {
                if (visited_.insert({status.st_dev, status.st_ino}).second) {
                    search(below);
                }
            } else if (S_ISREG(status.st_mode) && ends_with_snapshot_suffix(name)) {
                finds_.push_back({below, ""});
            }
        }
    }

    std::string root_;
    std::set<std::pair<dev_t, ino_t>> visited_;
    std::vector<found> finds_;
};

std::string name_of_path(const std::string& relative) {
    const std::size_t slash = relative.rfind('/');
    if (slash == std::string::npos) {
        return without_snapshot_suffix(relative);
    }
    return relative.substr(0, slash + 1) + without_snapshot_suffix(relative.substr(slash + 1));
}

}  // namespace

std::string without_snapshot_suffix(const std::string& file_name) {
    if (ends_with_snapshot_suffix(file_name) == false) {
        return file_name;
    }
    const std::string name = file_name.substr(0, file_name.size() - snapshot_suffix.size());
    if (name.empty() || name == "." || name == "..") {
        return file_name;
    }
    return name;
}

std::vector<rip_input> find_inputs(const std::vector<std::string>& operands) {
    std::vector<rip_input> inputs;
    for (const std::string& operand : operands) {
        struct stat status {};
        if (::stat(operand.c_str(), &status) != 0 || S_ISDIR(status.st_mode) == false) {
            // Not a folder: the snapshot reader says what is wrong with it.
            // A name with nothing behind its last '/' still needs a folder
            // of its own, not the output folder itself.
            const std::string file_name = last_part(operand);
            const std::string name = file_name.empty() ? "snapshot" : without_snapshot_suffix(file_name);
            inputs.push_back({operand, name, name, "", false});
            continue;
        }
        std::vector<found> finds = folder_search(operand).run(status);
        if (finds.empty()) {
            inputs.push_back({operand, "", "", std::string(no_snapshot_found), false});
        }
        for (found& each : finds) {
            const std::string name = name_of_path(each.relative);
            inputs.push_back({joined(operand, each.relative), name, last_part(name), std::move(each.reason), true});
        }
    }
    return inputs;
}

}  // namespace memlens
