// Writing one snapshot's folder so that it is complete or absent at every
// instant: the files go into a new folder under a temporary name beside it,
// which is then renamed into place. An earlier rip's folder (one that holds
// rip.json) is swapped with the new one in one step and then removed; any
// other thing of that name is the user's and is never touched.
#pragma once

#include <span>
#include <string>

#include "rip/snapshot_rip.h"

namespace memlens {

// Writes `files` into `output`/`folder` (`folder` may have several parts,
// "a/b/game"; the folders above it are made when missing). Refuses (a
// refusal naming `input`) when the name is taken by something that is not
// an earlier rip's folder, or a step fails; the temporary folder is then
// gone, and whatever stood under the name is left as it was. A signal
// during the write removes the temporary folder (signal_cleanup.h).
void write_rip_folder(const std::string& output, const std::string& folder, std::span<const rip_file> files,
                      const std::string& input);

// Makes the folder `path` and every folder above it that is missing;
// refuses, naming `path`, when one cannot be made or is no folder.
void make_folders(const std::string& path);

}  // namespace memlens
