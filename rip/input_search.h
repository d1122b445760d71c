// The snapshots a run rips, from the names on its command line: a file is
// taken as it is; a folder is searched, every folder below it too, for
// files whose names end in ".vsf" in any letter case, in the order of their
// paths' bytes, so that a run gives the same order on every machine.
#pragma once

#include <string>
#include <vector>

namespace memlens {

struct rip_input {
    // The path as given, or the folder as given joined with the path found
    // below it.
    std::string path;
    // The folder name the snapshot asks for below the output folder: its
    // file name without ".vsf"; of one found in a folder, its path below
    // that folder without ".vsf" ("a/b/game").
    std::string name;
    // What memlens's files are named after: the last part of `name`.
    std::string stem;
    // Why it cannot be read, found by the search itself (a folder below an
    // input that cannot be listed, a folder input without a snapshot);
    // empty otherwise.
    std::string reason;
    // Found by the search of a folder, not named on the command line: a
    // snapshot of another machine among such finds is passed over.
    bool is_found = false;
};

// The inputs of `operands` in order, each folder's finds sorted. A folder
// reached again through a symbolic link (a loop, or a second way to it) is
// not searched again. Never refuses: what cannot be read is an input with
// its reason, and so is a folder in which the search finds no snapshot at
// all ("no snapshot (*.vsf) in this folder or below it").
std::vector<rip_input> find_inputs(const std::vector<std::string>& operands);

// `file_name` without a final ".vsf" in any letter case; the whole name
// when nothing, ".", or ".." would be left.
std::string without_snapshot_suffix(const std::string& file_name);

}  // namespace memlens
