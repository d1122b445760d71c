// The video state analysis and its processing report.
#pragma once

#include "snapshot/machine_state.h"
#include "video/video_state.h"

namespace memlens {

// Derives every field of the video state from the VIC-II registers, CIA2
// port A and the eight sprite pointer bytes of `machine`. Reads nothing else.
video_state derive_video_state(const machine_state& machine);

// Derives the video state and prints the processing report, which ends
// with an empty line.
video_state analyse_video_state(const machine_state& machine);

}  // namespace memlens
