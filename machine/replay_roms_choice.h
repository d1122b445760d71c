// The KERNAL and BASIC ROMs a replay runs with: the snapshot's own (its
// C64ROM record), else the files the user names, else the ones VICE
// installs. (Its character ROM is the one the snapshot's pictures are drawn
// with: choose_character_rom.)
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "machine/frame_replay.h"
#include "machine/replay_state.h"

namespace memlens {

// A ROM file the user named, and its bytes.
template <typename rom>
struct named_rom {
    std::string name;
    rom bytes{};
};

// What --kernal and --basic give, read before any snapshot, so that a file
// that is no such ROM refuses the run once, whatever the snapshots hold.
struct given_replay_roms {
    std::optional<named_rom<kernal_rom>> kernal;
    std::optional<named_rom<basic_rom>> basic;
};

// Reads the files; refuses (a refusal naming it) one that cannot be read or
// is not 8192 bytes.
given_replay_roms read_given_replay_roms(const std::optional<std::string>& kernal,
                                         const std::optional<std::string>& basic);

struct replay_rom_choice {
    replay_roms roms;
    // Whole sentences, each on its own line.
    std::vector<std::string> notes;
};

// For each of the two alone: the snapshot's own, else the given file, else
// the first file of VICE's data folders (vice_rom_folders) named "kernal" or
// "kernal-901227-03.bin", "basic" or "basic-901226-01.bin" that has the
// ROM's size, else none; roms.character is left empty. When the snapshot's
// own wins over a given file, a note says so: "run with the snapshot's own
// KERNAL ROM, not with FILE".
replay_rom_choice choose_replay_roms(const replay_state& state, const given_replay_roms& given);

}  // namespace memlens
