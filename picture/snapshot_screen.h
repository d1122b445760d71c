// What the VIC-II of a snapshot's C64 draws from: its registers, its colour
// RAM, and its RAM seen through the bank that CIA2 port A selects.
#pragma once

#include "picture/screen_render.h"
#include "vice/vice_snapshot.h"

namespace memlens {

// The chip's state in `snapshot`, whose RAM must outlive the result, with
// `rom` (may be null: not known) as the character ROM of banks 0 and 2.
vic_instant vic_instant_of(const c64_snapshot& snapshot, const character_rom* rom);

// The frame VICE shows of the snapshot's chip: NTSC's for an NTSC model,
// PAL's for every other and when the snapshot stores no known model.
inline visible_frame frame_of(const c64_snapshot& snapshot) {
    return visible_frame_of(standard_of(snapshot));
}

}  // namespace memlens
