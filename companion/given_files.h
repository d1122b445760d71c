// The files a companion reads before any input: the character ROM, the
// KERNAL and BASIC of a replay, and the palette, as the shared options name
// them. Read first, so that a wrong file is refused whatever the input is
// and whether or not it needs it.
#pragma once

#include <optional>

#include "c64/character_rom.h"
#include "companion/option_table.h"
#include "machine/replay_roms_choice.h"
#include "picture/palette_choice.h"

namespace memlens {

struct given_files {
    // --chargen's ROM.
    std::optional<memlens::character_rom> character_rom;
    // --kernal's and --basic's.
    given_replay_roms replay_roms;
    chosen_palette palette;
};

// Reads the ROM files `options` name and chooses its palette, in that
// order. Refuses (a refusal naming the file) a ROM that cannot be read or is
// of the wrong size, and what choose_palette refuses.
given_files read_given_files(const companion_options& options);

}  // namespace memlens
