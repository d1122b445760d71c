// The replay of a snapshot file as the picture programs run it: its running
// state read, its ROMs chosen, one frame replayed.
#pragma once

#include <string>
#include <vector>

#include "machine/frame_replay.h"
#include "machine/replay_roms_choice.h"

namespace memlens {

struct snapshot_file_replay {
    // A state the replay cannot read falls back as the replay itself does:
    // no frame, and the reader's problem as the reason.
    frame_replay replay;
    // What choose_replay_roms said of the ROMs, whole sentences.
    std::vector<std::string> rom_notes;
};

// Replays the snapshot at `path`, whose header read_c64_snapshot accepted,
// with `character` as its character ROM: the one its pictures of the
// instant are drawn with (choose_character_rom), so that one choice, and
// one note of it, serves both; `files.character` is not read. Refuses
// (naming it) a KERNAL or BASIC file that `files` names and that is no such
// ROM, as choose_replay_roms does.
snapshot_file_replay replay_snapshot_file(const std::string& path, const replay_rom_files& files,
                                          const std::optional<character_rom>& character);

}  // namespace memlens
