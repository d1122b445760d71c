// The PETSCII character screen file, with its character set when that lies
// in RAM.
#pragma once

#include <string>

#include "snapshot/machine_state.h"
#include "video/video_state.h"

namespace memlens {

// Writes the screen file (load address $3000): the 2048-byte character set
// when the video state has a custom font (4051 bytes in all, 2003 without),
// then the screen matrix, the colour RAM and the border colour.
void write_petscii(const std::string& name, const video_state& video, const machine_state& machine);

}  // namespace memlens
