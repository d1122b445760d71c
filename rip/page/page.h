// The page of a run: one card per input, as memlens-rip writes index.html.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace memlens {

struct rip_card {
    std::string input;   // the input's path as the user gave it (or as found in a folder)
    std::string folder;  // the snapshot's folder relative to the output folder ("a/b/game", "game-2"); empty when none
                         // was written
    bool is_ripped = false;
    std::string reason;  // why it was refused; empty when ripped
    std::string mode;    // "standard text", "multicolor bitmap", ... as rip.json's mode
    std::uint16_t bank = 0, bitmap = 0, screen = 0, font = 0;  // as memlens's report gives them
    std::vector<std::string> files;  // the file names in the folder, in the order rip.json lists them, rip.json last
    std::vector<std::string> notes;
};
// The whole page, one card per input in input order.
std::string rip_page(const std::vector<rip_card>& cards);

}  // namespace memlens
