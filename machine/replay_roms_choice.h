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

replay_rom_choice choose_replay_roms(const replay_state& state, const replay_rom_files& files);

}  // namespace memlens
