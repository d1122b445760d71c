// The sprite set file: the eight sprites that the sprite pointers select.
#pragma once

#include <string>

#include "snapshot/machine_state.h"
#include "video/video_state.h"

namespace memlens {

// Writes the sprite set file (514 bytes, load address $2000): for sprites 1
// to 8 the 63 bytes at the sprite's address, each followed by a 0 byte.
void write_sprites(const std::string& name, const video_state& video, const machine_state& machine);

}  // namespace memlens
