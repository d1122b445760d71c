// The ROMs a run lends to its snapshots that hold none: the three ROMs of
// one C64ROM record of another snapshot of the same run, the set that most
// of the snapshots holding ROMs hold (compared byte for byte; on a tie the
// one whose first holder comes first in input order), so that a collection
// of which some snapshots were saved with ROMs rips whole.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "c64/character_rom.h"
#include "machine/replay_roms_choice.h"
#include "vice/vice_snapshot.h"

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

// Whether `snapshot` holds the ROMs it could lend: a C64ROM record read whole.
bool holds_roms(const c64_snapshot& snapshot);

// The ROM sets the snapshots of a run hold, counted as the workers read
// them (each snapshot from the reading its rip uses), and the snapshots
// that hold none. Safe from several threads.
class rom_census {
public:
    // Input `index` holds ROMs (holds_roms).
    void count(std::size_t index, const c64_snapshot& snapshot);
    void count_lacking() { lacking_ += 1; }

    // What the run lends, once every snapshot is counted; `paths` are the
    // inputs' paths by index, which name the lender.
    run_roms lent(const std::vector<std::string>& paths);

private:
    // A C64ROM record's three ROMs, as one snapshot holds them.
    struct rom_set {
        std::array<std::uint8_t, kernal_rom_size + basic_rom_size> kernal_and_basic{};
        character_rom character{};

        friend bool operator==(const rom_set&, const rom_set&) = default;
    };
    // One set of ROMs and the snapshots that hold it.
    struct holders {
        rom_set roms;
        // The first in input order names the set.
        std::size_t first = 0;
        std::size_t count = 0;
    };

    std::mutex mutex_;
    std::atomic<std::size_t> lacking_{0};
    std::vector<holders> sets_;
};

}  // namespace memlens
