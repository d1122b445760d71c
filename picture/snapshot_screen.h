// What the VIC-II of a snapshot's C64 draws from: its registers, its colour
// RAM, and its RAM seen through the bank that CIA2 port A selects.
#pragma once

#include "common/vice_snapshot.h"
#include "picture/screen_render.h"

namespace memlens {

// The chip's state in `snapshot`, whose RAM must outlive the result, with
// `rom` (may be null: not known) as the character ROM of banks 0 and 2.
vic_state vic_state_of(const c64_snapshot& snapshot, const character_rom* rom);

}  // namespace memlens
