#include "machine/testing/sample_machines.h"

#include <gtest/gtest.h>

#include <utility>

#include "common/regular_file.h"
#include "vice/vice_snapshot.h"

namespace memlens::testing {

std::unique_ptr<replay_state> sample_machine(const std::string& path) {
    const regular_file file(path);
    read_snapshot_header(file);
    replay_state_reading reading = read_replay_state(file);
    EXPECT_NE(reading.state, nullptr) << path << ": " << reading.problem;
    return std::move(reading.state);
}

replay_roms roms_of_sample(const std::string& path) {
    const auto state = sample_machine(path);
    replay_roms roms;
    if (state != nullptr) {
        roms = {.kernal = state->kernal, .basic = state->basic, .character = state->character};
    }
    EXPECT_TRUE(roms.character.has_value()) << path << " holds no character ROM";
    return roms;
}

}  // namespace memlens::testing
