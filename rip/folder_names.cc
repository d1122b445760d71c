#include "rip/folder_names.h"

#include <set>

namespace memlens {

namespace {

// The paths that `name`'s folder stands in: "a" and "a/b" for "a/b/c".
std::vector<std::string> ancestors(const std::string& name) {
    std::vector<std::string> paths;
    for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
        paths.push_back(name.substr(0, slash));
    }
    return paths;
}

class folder_registry {
public:
    // The run's own files in the output folder: the page and index.json.
    folder_registry() {
        taken_.insert("index.html");
        taken_.insert("index.json");
    }

    // Where `name` meets a folder already given out: the length of the
    // first part of `name` that is one, or of the whole name when it is one
    // or holds one; 0 when it meets none.
    std::size_t meeting(const std::string& name) const {
        for (const std::string& above : ancestors(name)) {
            if (taken_.contains(above)) {
                return above.size();
            }
        }
        if (taken_.contains(name) || holding_.contains(name)) {
            return name.size();
        }
        return 0;
    }

    void take(const std::string& name) {
        taken_.insert(name);
        for (const std::string& above : ancestors(name)) {
            holding_.insert(above);
        }
    }

private:
    std::set<std::string> taken_;
    // Every folder that holds a given-out one.
    std::set<std::string> holding_;
};

}  // namespace

std::vector<std::string> unique_folder_names(const std::vector<std::string>& names) {
    folder_registry registry;
    std::vector<std::string> folders;
    for (const std::string& name : names) {
        // Each turn numbers the part where the name meets another with a
        // number not tried before, so the loop ends: the names given out are
        // finitely many.
        const std::size_t meet_end = registry.meeting(name);
        std::string candidate = name;
        for (unsigned number = 2; registry.meeting(candidate) != 0; ++number) {
            candidate = name.substr(0, meet_end) + "-" + std::to_string(number) + name.substr(meet_end);
        }
        registry.take(candidate);
        folders.push_back(candidate);
    }
    return folders;
}

}  // namespace memlens
