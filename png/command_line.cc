#include "png/command_line.h"

#include <vector>

#include "common/command_line.h"
#include "common/refusal.h"
#include "companion/option_table.h"

namespace memlens {

namespace {

const std::vector<option_row<picture_options>>& option_rows() {
    static const std::vector<option_row<picture_options>> rows = {
        {"no-border", 0, "", "the bare 320 x 200 picture, without border and scroll",
         [](picture_options& options, const char*) {
             options.shows_border = false;
         }},
        {"drawn", 0, "", "a snapshot as the frame VICE drew (VICE 3.6 and later)",
         [](picture_options& options, const char*) {
             options.shows_drawn_frame = true;
         }},
        {"no-sprites", 0, "", "leave the sprites out",
         [](picture_options& options, const char*) {
             options.shows_sprites = false;
         }},
        {"scale", 0, "N", "draw every pixel N x N pixels large (1-16, default 1)",
         [](picture_options& options, const char* value) {
             options.scale = whole_number_option("--scale", value, 1, max_scale);
         }},
        chargen_row<picture_options>(" for a snapshot without one"),
        {"background", 0, "N", "colour 0-15 behind a PETSCII screen or sprite set (default 0)",
         [](picture_options& options, const char* value) {
             options.background = static_cast<std::uint8_t>(whole_number_option("--background", value, 0, 15));
         }},
        {"lower-case", 0, "", "draw a PETSCII screen without its character set in lower case",
         [](picture_options& options, const char*) {
             options.petscii_rom_half = rom_half::lower_case;
         }},
        palette_row<picture_options>(),
        {"replay", 0, "",
         "run the snapshot's machine on through one whole frame and\n"
         "draw the frame it showed, raster effects and all",
         [](picture_options& options, const char*) {
             options.replays = true;
         }},
        kernal_row<picture_options>(" for --replay"),
        basic_row<picture_options>(" for --replay"),
        {"frames", 0, "N",
         "replay N frames (1-3000) and write them as an animated\n"
         "PNG, or an animated GIF for a name ending in .gif",
         [](picture_options& options, const char* value) {
             options.frame_count = static_cast<unsigned>(whole_number_option("--frames", value, 1, max_frames));
         }},
        {"sequence", 0, "DIR",
         "with --frames, the frames as DIR/frame-0001.png and on,\n"
         "in a new folder",
         [](picture_options& options, const char* value) {
             options.sequence_folder = value;
         }},
        {"force", 'f', "", "replace the file at <output.png> even when it is not a PNG",
         [](picture_options& options, const char*) {
             options.is_forced = true;
         }},
        help_row<picture_options>(),
        version_row<picture_options>(),
    };
    return rows;
}

}  // namespace

picture_options read_command_line(int argc, const char* const* argv) {
    picture_options options;
    const std::vector<std::string> names = read_option_rows(argc, argv, option_rows(), options);
    if (options.wants_help || options.wants_version) {
        return options;
    }
    if (options.sequence_folder.has_value() && options.frame_count == 0) {
        refuse_usage("--sequence writes the frames of --frames, which is not given");
    }
    if (options.shows_drawn_frame && options.frame_count > 0) {
        refuse_usage("--drawn is the one frame VICE drew; --frames replays frames after it");
    }
    if (options.frame_count > 0) {
        options.replays = true;
    }
    if (options.shows_drawn_frame && options.replays) {
        refuse_usage("--drawn and --replay are two different frames; give one of them");
    }
    if (options.shows_drawn_frame && options.shows_sprites == false) {
        refuse_usage("--no-sprites cannot take the sprites out of the frame VICE drew (--drawn)");
    }
    refuse_replay_roms_without_replay(options, options.replays, "--replay, which is not given");
    if (options.replays && options.shows_sprites == false) {
        refuse_usage("--no-sprites cannot take the sprites out of the frame that --replay runs");
    }
    if (options.sequence_folder.has_value()) {
        if (names.size() != 1) {
            refuse_usage("expected <input> with --sequence, got " + std::to_string(names.size()) + " file names");
        }
        options.input = names[0];
        return options;
    }
    if (names.size() != 2) {
        refuse_usage("expected <input> <output.png>, got " + std::to_string(names.size()) +
                     (names.size() == 1 ? " file name" : " file names"));
    }
    options.input = names[0];
    options.output = names[1];
    return options;
}

std::string_view usage_text() {
    static const std::string usage =
        "Usage: memlens-png [options] <input> <output.png>\n"
        "       memlens-png --frames N [options] <input> <output.png|output.gif>\n"
        "       memlens-png --frames N --sequence DIR [options] <input>\n"
        "Draws the screen of a VICE snapshot of a C64, or a C64 picture file (memlens's\n"
        "files, the editors' formats the rip writes, told by load address and size),\n"
        "as a PNG picture.\n"
        "\n"
        "Options:\n" +
        option_help(option_rows()) +
        "\n"
        "Exit status: 0 picture written, 1 input refused or output not written,\n"
        "2 wrong command line.\n";
    return usage;
}

}  // namespace memlens
