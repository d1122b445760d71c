// The four writers of the run: each writes its layout of the captured state
// under the full file name it is given.
#pragma once

#include <string>

#include "snapshot/machine_state.h"
#include "video/video_state.h"

namespace memlens {

void write_koala(const std::string& name, const machine_state& machine, const video_state& video);
void write_hires(const std::string& name, const machine_state& machine, const video_state& video);
void write_petscii(const std::string& name, const machine_state& machine, const video_state& video);
void write_sprites(const std::string& name, const machine_state& machine, const video_state& video);

}  // namespace memlens
