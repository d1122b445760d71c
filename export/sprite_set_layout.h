// The sprite set file: the eight sprites that the sprite pointers select.
#pragma once

#include "export/file_layout.h"

namespace memlens {

// The sprite set file (514 bytes, load address $2000): for sprites 1 to 8
// the 63 bytes at the sprite's address, each followed by a 0 byte. All eight
// are stored whatever the sprite enable register says.
file_layout sprite_set_layout(const machine_state& machine, const video_state& video);

}  // namespace memlens
