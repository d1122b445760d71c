// The command line of memlens-png: memlens-png [options] <input> <output.png>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "companion/option_table.h"
#include "picture/file_render.h"

namespace memlens {

// A minute of PAL frames.
constexpr unsigned max_frames = 3000;

// The ROM files, the palette, --help and --version are companion_options'.
struct picture_options : companion_options {
    bool shows_border = true;
    bool shows_sprites = true;
    // A snapshot as the frame VICE drew, not as its registers show it.
    bool shows_drawn_frame = false;
    std::size_t scale = 1;
    // --replay: a snapshot's machine runs on through one whole frame, and
    // the frame it drew is the picture; with the ROMs it may need.
    bool replays = false;
    // --frames N: that many frames replayed (--replay implied), written as
    // an animation; 0 for the one picture.
    unsigned frame_count = 0;
    // --sequence DIR: the frames as numbered PNG files in a new folder, in
    // place of the output file.
    std::optional<std::string> sequence_folder;
    // The colour of 0 bits in a PETSCII screen and a sprite set.
    std::uint8_t background = 0;
    rom_half petscii_rom_half = rom_half::upper_case;
    // -f, --force: replace whatever file stands at the output (never the
    // input itself).
    bool is_forced = false;
    std::string input;
    std::string output;
};

// Reads the options and the two file names of argv[1] to argv[argc - 1].
// Refuses (status 2) an unknown option, an option without its value, a
// value out of range, an empty --palette, a count of file names other than
// two (one with --sequence), --sequence without --frames, --drawn with
// --frames, --kernal or --basic without --replay or --frames, --replay with --drawn (each
// chooses the frame), and --no-sprites with either of them (their frames
// are what the chip drew, sprites and all), unless --help or --version is
// given.
picture_options read_command_line(int argc, const char* const* argv);

// The text that --help prints.
std::string_view usage_text();

}  // namespace memlens
