// The output folder of a run: made when missing, held open so that every
// folder and file below it is reached from its descriptor (beneath.h), and
// locked, so that one run at a time writes into it: two runs into one
// folder would otherwise take each other's folders for the user's and
// leave a page that lists neither's whole.
#pragma once

#include <string>
#include <string_view>

#include "rip/beneath.h"

namespace memlens {

class output_folder {
public:
    // Makes the folder `path` and the folders above it when missing (links
    // in the name the user gave are followed), opens it and takes its lock
    // (flock, exclusive). When another run holds the lock, says
    // "PROGRAM: PATH: another memlens-rip is writing into this folder;
    // waiting for it to end" on `err_fd` and waits. Refuses (naming `path`)
    // a folder that cannot be made or opened.
    output_folder(const std::string& path, std::string_view program, int err_fd);

    const std::string& path() const { return path_; }
    int fd() const { return fd_.get(); }

    // The path of `below` (a name inside the folder, "a/b/game"): joined
    // to the output folder's path, as messages name it (quoted_name) and
    // the signal's cleanup finds it.
    std::string path_of(const std::string& below) const;

private:
    std::string path_;
    owned_fd fd_;
};

// Makes the folder `path` and every folder above it that is missing;
// refuses, naming `path`, when one cannot be made or is no folder.
void make_folders(const std::string& path);

}  // namespace memlens
