// The folders of a run's snapshots below the output folder: the name each
// asks for, or, where two would meet, the later one's name with "-2",
// "-3", ... in input order.
#pragma once

#include <string>
#include <vector>

namespace memlens {

// One folder name for each of `names` ("game", "a/b/game"), in order, no
// two alike and none inside another: a name whose folder would hold
// another's, or stand inside another's, counts as meeting it, and the
// part where they meet gets the number. "index.html" is the page's and
// "index.json" the run's index.
std::vector<std::string> unique_folder_names(const std::vector<std::string>& names);

}  // namespace memlens
