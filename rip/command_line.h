// The command line of memlens-rip: memlens-rip [options] <snapshot or folder>...
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "c64/picture_formats.h"
#include "companion/option_table.h"

namespace memlens {

// More workers than this gain nothing on any machine the program meets
// and cost a thread each.
constexpr std::size_t max_jobs = 256;
// A minute of PAL frames.
constexpr unsigned max_rip_frames = 3000;

// The ROM files, the palette, --help and --version are companion_options'.
struct rip_options : companion_options {
    // Where the snapshots' folders and the page go; made when missing.
    std::string output = ".";
    // The number of snapshots ripped at once; 0: one for every core.
    std::size_t jobs = 0;
    // Whether each snapshot's machine runs one frame for replay.png.
    bool replays = true;
    // Every pixel of every picture drawn this many pixels large.
    std::size_t scale = 1;
    // The editors' formats --formats asked for, besides the ones always
    // written, in the table's order.
    std::vector<const picture_format_row*> formats;
    // The frames replayed after the snapshot for frames.png and the
    // animations (0: none); with the replay only.
    unsigned frame_count = 50;
    bool is_frame_count_given = false;
    // No progress line and no notes; refusals are still said.
    bool is_quiet = false;
    std::vector<std::string> inputs;
};

// Reads the options and names of argv[1] to argv[argc - 1]. Refuses
// (status 2) an unknown option, an option without its value, a value out
// of range, an empty output name or --palette, a --formats name that no
// format has, and a command line without a snapshot or folder, unless
// --help or --version is given.
rip_options read_rip_command_line(int argc, const char* const* argv);

// The text that --help prints.
std::string_view rip_usage_text();

}  // namespace memlens
