// Whether a folder below the output folder is an earlier rip's, which a
// run may replace or a later run remove: one that holds a rip.json and
// nothing else but the files that its rip.json names. A file of the user's
// put into it, or an input of the run, keeps the folder.
#pragma once

#include <sys/types.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace memlens {

// Files by device and inode: the inputs of a run, which nothing the run
// replaces or removes may take with it.
using file_identities = std::set<std::pair<dev_t, ino_t>>;

// The names in the folder `folder_fd` (not "." or ".."). Empty when it
// cannot be listed.
std::vector<std::string> folder_names_of(int folder_fd);

// Why the folder `folder_fd`, which messages call `shown`, is not an earlier
// rip's to replace: "the folder S holds no rip.json, so it is not one
// memlens-rip wrote", "the folder S holds N, which its rip.json does not
// name", "the folder S holds N, an input of this run"; empty when it is.
std::string earlier_rip_kept_because(int folder_fd, const std::string& shown, const file_identities& inputs);

// Removes the folder `name` in `parent_fd` with the files in it, when it
// holds regular files only (an earlier rip's, checked as above, or a
// temporary folder being written); false, with the folder kept whole as
// far as it can be, when it holds anything else or a step fails.
bool remove_folder_of_files(int parent_fd, const std::string& name);

}  // namespace memlens
