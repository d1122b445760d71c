// The picture files: Koala multicolour, hires, and the PETSCII screen.
#pragma once

#include "export/file_layout.h"

namespace memlens {

// The Koala file (10003 bytes, load address $6000): bitmap, screen matrix,
// colour RAM and the background colour.
file_layout koala_layout(const machine_state& machine, const video_state& video);

// The hires file (9003 bytes, load address $6000): bitmap, screen matrix and
// the border colour.
file_layout hires_layout(const machine_state& machine, const video_state& video);

// The PETSCII screen file (load address $3000): the character set when it
// lies in RAM (4051 bytes in all, 2003 without), the screen matrix, the
// colour RAM and the border colour.
file_layout petscii_layout(const machine_state& machine, const video_state& video);

}  // namespace memlens
