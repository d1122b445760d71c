#include "png/replayed_screen.h"

#include "c64/vic_model.h"
#include "common/quoted_name.h"
#include "companion/snapshot_pictures.h"
#include "machine/frame_replay.h"
#include "picture/drawn_picture.h"

namespace memlens {

namespace {

std::string stand_in_note(const std::string& input, const std::string& reason) {
    return named_text(input, "not replayed, the picture shows the snapshot's instant: " + reason);
}

}  // namespace

replayed_screen replay_screen(const picture_options& options, const regular_file& input, const given_replay_roms& given,
                              const std::optional<character_rom>& character) {
    replayed_screen replayed;
    snapshot_file_replay run = replay_snapshot(input, given, character);
    const frame_replay& replay = run.replay;
    replayed.notes = std::move(run.rom_notes);
    if (replay.frame.has_value() == false) {
        replayed.notes.push_back(stand_in_note(options.input, replay.fallback_reason));
        return replayed;
    }
    replayed.model = replay.model;
    replayed.image =
        options.shows_border ? *replay.frame : window_of(*replay.frame, visible_frame_of(standard_of(replay.model)));
    return replayed;
}

}  // namespace memlens
