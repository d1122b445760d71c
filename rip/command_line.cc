#include "rip/command_line.h"

#include <getopt.h>

#include <charconv>

#include "common/command_line.h"
#include "common/refusal.h"

namespace memlens {

namespace {

enum option_code : int {
    chargen = 256,
    kernal,
    basic,
    palette,
    no_replay,
    scale,
};

constexpr option long_options[] = {
    {"output", required_argument, nullptr, 'o'},
    {"jobs", required_argument, nullptr, 'j'},
    {"chargen", required_argument, nullptr, chargen},
    {"kernal", required_argument, nullptr, kernal},
    {"basic", required_argument, nullptr, basic},
    {"no-replay", no_argument, nullptr, no_replay},
    {"palette", required_argument, nullptr, palette},
    {"scale", required_argument, nullptr, scale},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

constexpr std::string_view usage =
    "Usage: memlens-rip [options] <snapshot or folder>...\n"
    "Writes every graphic the VIC-II was using in each VICE snapshot of a C64:\n"
    "for each one a folder with its screen, memlens's files, its font and\n"
    "sprites in the formats C64 editors load and as pictures, and rip.json;\n"
    "then index.html, a page of the whole run, and index.json, each input's\n"
    "outcome. A folder is searched, with every folder below it, for *.vsf\n"
    "files; another machine's snapshots found there are skipped.\n"
    "\n"
    "Options:\n"
    "  -o, --output DIR  where the folders and the page go (default: .)\n"
    "  -j, --jobs N      rip N snapshots at once (1-256, default: one a core)\n"
    "  --chargen FILE    the character ROM (4096 bytes) for snapshots without one\n"
    "  --kernal FILE     the KERNAL ROM (8192 bytes) the replay runs where a\n"
    "                    snapshot holds none\n"
    "  --basic FILE      the BASIC ROM (8192 bytes), likewise\n"
    "  --no-replay       run no snapshot's machine: no replay.png\n"
    "  --palette NAME|FILE\n"
    "                    the colours: pepto (default), colodore, vice (VICE's\n"
    "                    screenshots, by chip model), a VICE palette file (a path\n"
    "                    with a slash), or NAME.vpl from a VICE data folder\n"
    "  --scale N         draw every pixel of the pictures N x N pixels large\n"
    "                    (1-16, default 1)\n"
    "  -q, --quiet       no progress line and no notes\n"
    "  -h, --help        show this text and exit\n"
    "  -V, --version     show the version and exit\n"
    "\n"
    "Exit status: 0 every snapshot ripped (or skipped), 1 any refused or not\n"
    "written, 2 wrong command line.\n";

// The folder without the slashes that end it, so that the paths built on
// it read as the user would write them; "/" stays.
std::string without_end_slashes(std::string folder) {
    while (folder.size() > 1 && folder.ends_with('/')) {
        folder.pop_back();
    }
    return folder;
}

}  // namespace

rip_options read_rip_command_line(int argc, const char* const* argv) {
    const std::vector<char*> arguments = getopt_arguments(argc, argv);
    rip_options options;
    for (;;) {
        const int code = getopt_long(argc, arguments.data(), ":o:j:qhV", long_options, nullptr);
        if (code == -1) {
            break;
        }
        switch (code) {
        case 'o':
            if (std::string_view(optarg).empty()) {
                refuse_usage("--output needs a folder name");
            }
            options.output = without_end_slashes(optarg);
            break;
        case 'j':
            options.jobs = whole_number_option("--jobs", optarg, 1, max_jobs);
            break;
        case chargen:
            options.character_rom_file = optarg;
            break;
        case kernal:
            options.kernal_rom_file = optarg;
            break;
        case basic:
            options.basic_rom_file = optarg;
            break;
        case no_replay:
            options.replays = false;
            break;
        case palette:
            options.palette = palette_option(optarg);
            break;
        case scale:
            options.scale = whole_number_option("--scale", optarg, 1, max_scale);
            break;
        case 'q':
            options.is_quiet = true;
            break;
        case 'h':
            options.wants_help = true;
            break;
        case 'V':
            options.wants_version = true;
            break;
        default:
            refuse_option(arguments, argc, long_options);
        }
    }
    if (options.wants_help || options.wants_version) {
        return options;
    }
    if (options.replays == false && (options.kernal_rom_file.has_value() || options.basic_rom_file.has_value())) {
        refuse_usage("--kernal and --basic are the ROMs of the replay, which --no-replay turns off");
    }
    for (int i = optind; i < argc; ++i) {
        options.inputs.emplace_back(arguments[static_cast<std::size_t>(i)]);
    }
    if (options.inputs.empty()) {
        refuse_usage("expected at least one snapshot or folder");
    }
    return options;
}

std::string_view rip_usage_text() {
    return usage;
}

}  // namespace memlens
