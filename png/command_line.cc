#include "png/command_line.h"

#include <getopt.h>

#include <charconv>
#include <vector>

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
};

constexpr option long_options[] = {
    {"no-border", no_argument, nullptr, no_border},
    {"no-sprites", no_argument, nullptr, no_sprites},
    {"scale", required_argument, nullptr, scale},
    {"chargen", required_argument, nullptr, character_rom_file},
    {"background", required_argument, nullptr, background},
    {"lower-case", no_argument, nullptr, lower_case},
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
    "  --no-sprites      leave the sprites out\n"
    "  --scale N         draw every pixel N x N pixels large (1-16, default 1)\n"
    "  --chargen FILE    the character ROM (4096 bytes) for a snapshot without one\n"
    "  --background N    colour 0-15 behind a PETSCII screen or sprite set (default 0)\n"
    "  --lower-case      draw a PETSCII screen without its character set in lower case\n"
    "  -h, --help        show this text and exit\n"
    "  -V, --version     show the version and exit\n"
    "\n"
    "Exit status: 0 picture written, 1 input refused or output not written,\n"
    "2 wrong command line.\n";

std::size_t whole_number(const char* option_name, const char* text, std::size_t low, std::size_t high) {
    const std::string_view value(text);
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || number < low || number > high) {
        refuse_usage(std::string(option_name) + " takes a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not '" + std::string(value) + "'");
    }
    return number;
}

}  // namespace

picture_options read_command_line(int argc, const char* const* argv) {
    // getopt_long reorders the pointers it is given, not the texts: it gets
    // a copy of the array. optind 0 starts it afresh for each run in one
    // process; opterr 0 leaves the messages to us.
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(const_cast<char*>(argv[i]));
    }
    arguments.push_back(nullptr);
    optind = 0;
    opterr = 0;
    picture_options options;
    for (;;) {
        const int code = getopt_long(argc, arguments.data(), "hV", long_options, nullptr);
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
            options.scale = whole_number("--scale", optarg, 1, max_scale);
            break;
        case character_rom_file:
            options.character_rom_file = optarg;
            break;
        case background:
            options.background = static_cast<std::uint8_t>(whole_number("--background", optarg, 0, 15));
            break;
        case lower_case:
            options.petscii_rom_half = rom_half::lower_case;
            break;
        case 'h':
            options.wants_help = true;
            break;
        case 'V':
            options.wants_version = true;
            break;
        default: {
            // optind has passed the argument that getopt_long refused; optopt
            // holds the code of a known option whose value was missing or
            // not wanted, 0 for an unknown long option, the letter of an
            // unknown short one.
            const std::size_t refused = static_cast<std::size_t>(optind > 0 ? optind - 1 : 0);
            const std::string given = refused < static_cast<std::size_t>(argc) ? arguments[refused] : "";
            if (optopt >= no_border || optopt == 'h' || optopt == 'V') {
                if (given.find('=') != std::string::npos) {
                    refuse_usage("option '" + given.substr(0, given.find('=')) + "' takes no value");
                }
                refuse_usage("option '" + given + "' needs a value");
            }
            if (given.starts_with("--") == false && optopt != 0) {
                refuse_usage(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
            }
            refuse_usage("unknown option '" + given + "'");
        }
        }
    }
    if (options.wants_help || options.wants_version) {
        return options;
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
