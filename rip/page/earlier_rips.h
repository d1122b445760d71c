// The rip folders that stand in an output folder from earlier runs, read
// back from their rip.json as cards, so that the page of a run shows every
// rip the folder holds, not only the run's own.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "rip/page/page.h"

namespace memlens {

// A rip.json is at most this long (a few kilobytes as written, its notes and
// file names few): a longer one is nobody's rip, for the page as for the
// run that would replace its folder.
constexpr std::size_t rip_json_most_bytes = 1 << 20;

// The card of the rip in `folder` (below the output folder) whose rip.json
// holds `text`, as the page shows it, marked is_earlier; none when the text
// is not a rip.json that memlens-rip writes (the reason in `problem`).
std::optional<rip_card> card_from_rip_json(const std::string& text, const std::string& folder, std::string& problem);

struct earlier_rips {
    // In the order of their folders' paths' bytes.
    std::vector<rip_card> cards;
    // "FOLDER/rip.json: not on the page: REASON" (the name quoted as
    // quoted_name quotes it) for each rip.json that
    // could not be read, and a line when the search stopped early.
    std::vector<std::string> notes;
};

// Every folder below `output` (its path as the user gave it) holding a
// rip.json, but those in `known` (the run's own): the search enters no
// symbolic link and no folder whose name begins with '.', does not search
// below a rip folder, and stops after `folder_limit` folders, so that an
// output folder of the user's own (the default is ".") costs little.
earlier_rips find_earlier_rips(const std::string& output, const std::set<std::string>& known,
                               std::size_t folder_limit = 20000);

}  // namespace memlens
