#include "png/replayed_screen.h"

#include "common/vic_model.h"
#include "machine/frame_replay.h"
#include "machine/snapshot_file_replay.h"

namespace memlens {

namespace {

indexed_image display_window(const indexed_image& frame, const visible_frame& place) {
    constexpr std::size_t window_width = 320;
    constexpr std::size_t window_height = 200;
    indexed_image window(window_width, window_height);
    for (std::size_t y = 0; y < window_height; ++y) {
        for (std::size_t x = 0; x < window_width; ++x) {
            window.at(x, y) = frame.at(place.window_left + x, place.window_top + y);
        }
    }
    return window;
}

std::string stand_in_note(const std::string& input, const std::string& reason) {
    return input + ": not replayed, the picture shows the snapshot's instant: " + reason;
}

}  // namespace

replayed_screen replay_screen(const picture_options& options, const std::optional<character_rom>& character) {
    replayed_screen replayed;
    const snapshot_file_replay run = replay_snapshot_file(
        options.input, {.kernal = options.kernal_rom_file, .basic = options.basic_rom_file, .character = std::nullopt},
        character);
    const frame_replay& replay = run.replay;
    for (const std::string& note : run.rom_notes) {
        replayed.notes.push_back(options.input + ": " + note);
    }
    for (const std::string& note : replay.notes) {
        replayed.notes.push_back(options.input + ": " + note);
    }
    if (replay.frame.has_value() == false) {
        replayed.notes.push_back(stand_in_note(options.input, replay.fallback_reason));
        return replayed;
    }
    replayed.model = replay.model;
    replayed.image = options.shows_border ? *replay.frame
                                          : display_window(*replay.frame, visible_frame_of(standard_of(replay.model)));
    return replayed;
}

}  // namespace memlens
