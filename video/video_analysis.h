// The video state analysis and its processing report.
#pragma once

#include "snapshot/machine_state.h"
#include "video/video_state.h"

namespace memlens {

// Derives the video state and prints the processing report, which ends
// with an empty line.
video_state analyse_video_state(const machine_state& machine);

}  // namespace memlens
