// The replay of a snapshot file as the picture programs run it: its running
// state read, its ROMs chosen, one frame replayed.
#pragma once

#include <string>
#include <vector>

#include "machine/frame_replay.h"
#include "machine/replay_roms_choice.h"

namespace memlens {

class regular_file;

struct snapshot_file_replay {
    // A state the replay cannot read falls back as the replay itself does:
    // no frame, and the reader's problem as the reason.
    frame_replay replay;
    // What choose_replay_roms said of the ROMs, whole sentences.
    std::vector<std::string> rom_notes;
};

// Replays the snapshot `file`, whose header read_c64_snapshot accepted,
// with the KERNAL and BASIC that choose_replay_roms takes of `given`, and
// `character` as its character ROM: the one its pictures of the instant are
// drawn with (choose_character_rom), so that one choice, and one note of
// it, serves both.
// With `runs_next_frame` the frame after is replayed too (replay_frame).
snapshot_file_replay replay_snapshot_file(const regular_file& file, const given_replay_roms& given,
                                          const std::optional<character_rom>& character, bool runs_next_frame = false);

struct snapshot_file_frames {
    // A state the replay cannot read ends the run before its first frame,
    // with the reader's problem as the reason.
    frames_replay run;
    std::vector<std::string> rom_notes;
};

// Replays the snapshot `file` as replay_snapshot_file does, through `count`
// frames (replay_frames), each handed to `sink` as it is drawn.
snapshot_file_frames replay_snapshot_file_frames(const regular_file& file, const given_replay_roms& given,
                                                 const std::optional<character_rom>& character, unsigned count,
                                                 frame_sink& sink);

}  // namespace memlens
