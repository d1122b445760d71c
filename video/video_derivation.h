// How the captured registers become the video state: the rules of the
// VIC-II for the bank, the blocks it reads and the mode. Pure: it prints
// nothing, so another program can derive memlens's video state too.
#pragma once

#include "snapshot/machine_state.h"
#include "video/video_state.h"

namespace memlens {

// Derives every field of the video state from the VIC-II registers, CIA2
// port A and the eight sprite pointer bytes of `machine`. Reads nothing else.
video_state derive_video_state(const machine_state& machine);

}  // namespace memlens
