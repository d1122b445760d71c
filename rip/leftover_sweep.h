// The temporaries that runs which ended early (killed, or out of
// descriptors or space) left in the output folder: a later run removes
// them, by the owner their names record (run_owner.h), and never a live
// run's. The output folder's lock is held meanwhile, so no run of this
// version is at work in it.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "rip/earlier_rip.h"
#include "rip/output_folder.h"

namespace memlens {

struct sweep_result {
    // Temporary files and folders removed.
    std::size_t removed = 0;
    // Lines to say of those kept: a temporary folder that holds more than
    // the files of a rip, as the output folder shows it.
    std::vector<std::string> kept;
};

// Removes the leftovers of ended runs from the folders `folders` below the
// output folder ("" for the output folder itself, "a/b" for one below it),
// the folders that this run writes into; a folder that is missing or
// reached only through a link is passed over. A leftover that is not only
// the files a rip writes, or holds an input of the run, is kept.
sweep_result remove_leftovers(const output_folder& output, const std::set<std::string>& folders,
                              const file_identities& inputs);

}  // namespace memlens
