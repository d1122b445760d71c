// The ROMs a run lends to its snapshots that hold none: the three ROMs of
// one C64ROM record of another snapshot of the same run, the set that most
// of the snapshots holding ROMs hold (compared byte for byte; on a tie the
// one whose first holder comes first in input order), so that a collection
// of which some snapshots were saved with ROMs rips whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/character_rom.h"
#include "machine/replay_roms_choice.h"

namespace memlens {

struct run_roms {
    // Engaged together, when some snapshot lacks ROMs and another holds
    // them; each named_rom is named after the first snapshot holding the
    // set.
    std::optional<character_rom> character;
    std::optional<named_rom<kernal_rom>> kernal;
    std::optional<named_rom<basic_rom>> basic;
    // The one sentence of the run about it: whose ROMs are lent to how
    // many, and how many hold the same; empty when no snapshot lacks ROMs
    // or none holds them.
    std::string note;
};

// Reads the snapshots at `paths` (`workers` at once, at least one, as many
// as the system will start) for their C64ROM records. A snapshot that
// cannot be read is passed over: its rip says why.
run_roms find_run_roms(const std::vector<std::string>& paths, std::size_t workers);

}  // namespace memlens
