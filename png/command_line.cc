#include "png/command_line.h"

#include <getopt.h>

#include <charconv>
#include <vector>

#include "common/command_line.h"
#include "common/refusal.h"

namespace memlens {

namespace {

enum option_code : int {
    no_border = 256,
    no_sprites,
    scale,
    character_rom_file,
    background,
    lower_case,
    drawn,
    palette,
    replay,
    kernal_rom_file,
    basic_rom_file,
};

constexpr option long_options[] = {
    {"no-border", no_argument, nullptr, no_border},
    {"no-sprites", no_argument, nullptr, no_sprites},
    {"scale", required_argument, nullptr, scale},
    {"chargen", required_argument, nullptr, character_rom_file},
    {"background", required_argument, nullptr, background},
    {"lower-case", no_argument, nullptr, lower_case},
    {"drawn", no_argument, nullptr, drawn},
    {"palette", required_argument, nullptr, palette},
    {"replay", no_argument, nullptr, replay},
    {"kernal", required_argument, nullptr, kernal_rom_file},
    {"basic", required_argument, nullptr, basic_rom_file},
    {"force", no_argument, nullptr, 'f'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

constexpr std::string_view usage =
    "Usage: memlens-png [options] <input> <output.png>\n"
    "Draws the screen of a VICE snapshot of a C64, or a file that memlens wrote\n"
    "(-koala.kla, -hires.hir, -petscii.bin, -spriteset.spr), as a PNG picture.\n"
    "\n"
    "Options:\n"
    "  --no-border       the bare 320 x 200 picture, without border and scroll\n"
    "  --drawn           a snapshot as the frame VICE drew (VICE 3.6 and later)\n"
    "  --no-sprites      leave the sprites out\n"
    "  --scale N         draw every pixel N x N pixels large (1-16, default 1)\n"
    "  --chargen FILE    the character ROM (4096 bytes) for a snapshot without one\n"
    "  --background N    colour 0-15 behind a PETSCII screen or sprite set (default 0)\n"
    "  --lower-case      draw a PETSCII screen without its character set in lower case\n"
    "  --palette NAME|FILE\n"
    "                    the colours: pepto (default), colodore, vice (VICE's\n"
    "                    screenshots, by chip model), a VICE palette file (a path\n"
    "                    with a slash), or NAME.vpl from a VICE data folder\n"
    "  --replay          run the snapshot's machine on through one whole frame and\n"
    "                    draw the frame it showed, raster effects and all\n"
    "  --kernal FILE     the KERNAL ROM (8192 bytes) for --replay\n"
    "  --basic FILE      the BASIC ROM (8192 bytes) for --replay\n"
    "  -f, --force       replace the file at <output.png> even when it is not a PNG\n"
    "  -h, --help        show this text and exit\n"
    "  -V, --version     show the version and exit\n"
    "\n"
    "Exit status: 0 picture written, 1 input refused or output not written,\n"
    "2 wrong command line.\n";

}  // namespace

picture_options read_command_line(int argc, const char* const* argv) {
    const std::vector<char*> arguments = getopt_arguments(argc, argv);
    picture_options options;
    for (;;) {
        const int code = getopt_long(argc, arguments.data(), "fhV", long_options, nullptr);
        if (code == -1) {
            break;
        }
        switch (code) {
        case no_border:
            options.shows_border = false;
            break;
        case no_sprites:
            options.shows_sprites = false;
            break;
        case scale:
            options.scale = whole_number_option("--scale", optarg, 1, max_scale);
            break;
        case character_rom_file:
            options.character_rom_file = optarg;
            break;
        case background:
            options.background = static_cast<std::uint8_t>(whole_number_option("--background", optarg, 0, 15));
            break;
        case lower_case:
            options.petscii_rom_half = rom_half::lower_case;
            break;
        case drawn:
            options.shows_drawn_frame = true;
            break;
        case palette:
            options.palette = palette_option(optarg);
            break;
        case replay:
            options.replays = true;
            break;
        case kernal_rom_file:
            options.kernal_rom_file = optarg;
            break;
        case basic_rom_file:
            options.basic_rom_file = optarg;
            break;
        case 'f':
            options.is_forced = true;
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
    if (options.shows_drawn_frame && options.replays) {
        refuse_usage("--drawn and --replay are two different frames; give one of them");
    }
    if (options.shows_drawn_frame && options.shows_sprites == false) {
        refuse_usage("--no-sprites cannot take the sprites out of the frame VICE drew (--drawn)");
    }
    if (options.replays == false && (options.kernal_rom_file.has_value() || options.basic_rom_file.has_value())) {
        refuse_usage("--kernal and --basic are the ROMs of --replay, which is not given");
    }
    if (options.replays && options.shows_sprites == false) {
        refuse_usage("--no-sprites cannot take the sprites out of the frame that --replay runs");
    }
    const int names = argc - optind;
    if (names != 2) {
        refuse_usage("expected <input> <output.png>, got " + std::to_string(names) +
                     (names == 1 ? " file name" : " file names"));
    }
    options.input = arguments[static_cast<std::size_t>(optind)];
    options.output = arguments[static_cast<std::size_t>(optind) + 1];
    return options;
}

std::string_view usage_text() {
    return usage;
}

}  // namespace memlens
