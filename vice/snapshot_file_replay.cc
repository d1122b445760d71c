#include "vice/snapshot_file_replay.h"

#include "common/regular_file.h"
#include "machine/replay_state.h"
#include "vice/sid_record.h"

namespace memlens {

namespace {

// The state of `file` with the SID engine's beside it and the ROMs chosen,
// ready to run; or none, and the reader's problem.
struct runnable_state {
    replay_state_reading reading;
    replay_rom_choice roms;
};

runnable_state runnable_state_of(const regular_file& file, const given_replay_roms& given,
                                 const std::optional<character_rom>& character) {
    runnable_state runnable{.reading = read_replay_state(file), .roms = {}};
    if (runnable.reading.state != nullptr) {
        runnable.reading.state->sid = read_sid_state(file);
        runnable.roms = choose_replay_roms(*runnable.reading.state, given);
        runnable.roms.roms.character = character;
    }
    return runnable;
}

}  // namespace

snapshot_file_replay replay_snapshot_file(const regular_file& file, const given_replay_roms& given,
                                          const std::optional<character_rom>& character, bool runs_next_frame) {
    snapshot_file_replay replayed;
    runnable_state runnable = runnable_state_of(file, given, character);
    if (runnable.reading.state == nullptr) {
        replayed.replay.fallback_reason = runnable.reading.problem;
        return replayed;
    }
    replayed.rom_notes = std::move(runnable.roms.notes);
    replayed.replay = replay_frame(*runnable.reading.state, runnable.roms.roms, runs_next_frame);
    return replayed;
}

snapshot_file_frames replay_snapshot_file_frames(const regular_file& file, const given_replay_roms& given,
                                                 const std::optional<character_rom>& character, unsigned count,
                                                 frame_sink& sink) {
    snapshot_file_frames replayed;
    runnable_state runnable = runnable_state_of(file, given, character);
    if (runnable.reading.state == nullptr) {
        replayed.run.end_reason = runnable.reading.problem;
        return replayed;
    }
    replayed.rom_notes = std::move(runnable.roms.notes);
    replayed.run = replay_frames(*runnable.reading.state, runnable.roms.roms, count, sink);
    return replayed;
}

}  // namespace memlens
