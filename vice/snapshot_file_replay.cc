#include "vice/snapshot_file_replay.h"

#include "common/regular_file.h"
#include "machine/replay_state.h"

namespace memlens {

snapshot_file_replay replay_snapshot_file(const regular_file& file, const given_replay_roms& given,
                                          const std::optional<character_rom>& character) {
    snapshot_file_replay replayed;
    const replay_state_reading reading = read_replay_state(file);
    if (reading.state == nullptr) {
        replayed.replay.fallback_reason = reading.problem;
        return replayed;
    }
    replay_rom_choice roms = choose_replay_roms(*reading.state, given);
    roms.roms.character = character;
    replayed.rom_notes = std::move(roms.notes);
    replayed.replay = replay_frame(*reading.state, roms.roms);
    return replayed;
}

snapshot_file_frames replay_snapshot_file_frames(const regular_file& file, const given_replay_roms& given,
                                                 const std::optional<character_rom>& character, unsigned count,
                                                 frame_sink& sink) {
    snapshot_file_frames replayed;
    const replay_state_reading reading = read_replay_state(file);
    if (reading.state == nullptr) {
        replayed.run.end_reason = reading.problem;
        return replayed;
    }
    replay_rom_choice roms = choose_replay_roms(*reading.state, given);
    roms.roms.character = character;
    replayed.rom_notes = std::move(roms.notes);
    replayed.run = replay_frames(*reading.state, roms.roms, count, sink);
    return replayed;
}

}  // namespace memlens
