// The ROMs a replay runs with: the snapshot's own (its C64ROM record), else
// the files the user names, else the ones VICE installs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "machine/frame_replay.h"
#include "machine/replay_state.h"

namespace memlens {

struct replay_rom_files {
    // --kernal, --basic and --chargen.
    std::optional<std::string> kernal;
    std::optional<std::string> basic;
    std::optional<std::string> character;
};

struct replay_rom_choice {
    replay_roms roms;
    // Whole sentences, each on its own line.
    std::vector<std::string> notes;
};

// For each ROM alone: the snapshot's own, else the named file, else the
// first file of VICE's data folders (vice_rom_folders) named "kernal" or
// "kernal-901227-03.bin", "basic" or "basic-901226-01.bin", "chargen" or
// "chargen-901225-01.bin" that has the ROM's size, else none. A named file
// is read in any case, and refused (a refusal naming it) when it cannot be
// read or is not 8192 bytes (KERNAL, BASIC) or 4096 (character ROM); when
// the snapshot's own wins over it, a note says so: "run with the
// snapshot's own KERNAL ROM, not with FILE".
replay_rom_choice choose_replay_roms(const replay_state& state, const replay_rom_files& files);

}  // namespace memlens
