#include "companion/snapshot_pictures.h"

#include "c64/character_rom_search.h"
#include "common/quoted_name.h"
#include "common/regular_file.h"
#include "picture/drawn_picture.h"
#include "picture/snapshot_screen.h"

namespace memlens {

snapshot_pictures::snapshot_pictures(const c64_snapshot& snapshot, const std::string& input, const character_rom* rom)
    : snapshot_(snapshot), input_(input), state_(vic_instant_of(snapshot, rom)), frame_(frame_of(snapshot)) {}

screen_picture snapshot_pictures::instant(bool shows_border, bool shows_sprites) const {
    return render_screen(state_, {.frame = frame_, .shows_border = shows_border, .shows_sprites = shows_sprites});
}

std::optional<std::string> snapshot_pictures::instant_note(const screen_picture& picture) const {
    if (picture.misses_rom == false) {
        return std::nullopt;
    }
    return named_text(input_, no_character_rom_screen_note());
}

const drawn_frame* snapshot_pictures::stored_frame() const {
    if (snapshot_.drawn_frame.has_value() == false || snapshot_.drawn_frame->is_blank()) {
        return nullptr;
    }
    return &*snapshot_.drawn_frame;
}

indexed_image snapshot_pictures::stored_picture(bool shows_border) const {
    return drawn_frame_picture(*stored_frame(), {.frame = frame_, .shows_border = shows_border});
}

std::optional<std::string> snapshot_pictures::differs_note(const screen_picture* whole_instant) const {
    const drawn_frame* stored = stored_frame();
    if (stored == nullptr) {
        return std::nullopt;
    }
    std::optional<screen_picture> drawn_here;
    if (whole_instant == nullptr) {
        drawn_here = instant(true, true);
        whole_instant = &*drawn_here;
    }
    if (whole_instant->misses_rom || window_differs(*stored, whole_instant->image, frame_) == false) {
        return std::nullopt;
    }
    return named_text(input_, drawn_frame_differs_note);
}

snapshot_file_replay replay_snapshot(const regular_file& file, const given_replay_roms& given,
                                     const std::optional<character_rom>& character, bool runs_next_frame) {
    snapshot_file_replay run = replay_snapshot_file(file, given, character, runs_next_frame);
    for (std::string& note : run.rom_notes) {
        note = named_text(file.path(), note);
    }
    return run;
}

}  // namespace memlens
