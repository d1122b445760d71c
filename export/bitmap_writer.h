// The bitmap picture files: Koala multicolour and hires.
#pragma once

#include <string>

#include "snapshot/machine_state.h"
#include "video/video_state.h"

namespace memlens {

// Writes the Koala file (10003 bytes, load address $6000): bitmap, screen
// matrix, colour RAM and border colour, reporting each block as it goes.
void write_koala(const std::string& name, const video_state& video, const machine_state& machine);

// Writes the hires file (9003 bytes, load address $6000): the same without
// the colour RAM.
void write_hires(const std::string& name, const video_state& video, const machine_state& machine);

}  // namespace memlens
