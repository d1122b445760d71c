// The running states of the sample snapshots, for the tests that replay
// them against VICE's frames.
#pragma once

#include <memory>
#include <string>

#include "machine/frame_replay.h"
#include "machine/replay_state.h"

namespace memlens::testing {

// The running state the snapshot at `path` holds; a test failure, and
// none, when it holds none.
std::unique_ptr<replay_state> sample_machine(const std::string& path);

// The ROMs of the snapshot at `path`, which saved them: the samples saved
// without run with these. A test failure when it holds no character ROM.
replay_roms roms_of_sample(const std::string& path);

}  // namespace memlens::testing
