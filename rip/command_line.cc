#include "rip/command_line.h"

#include "common/command_line.h"
#include "common/refusal.h"

namespace memlens {

namespace {

// The folder without the slashes that end it, so that the paths built on
// it read as the user would write them; "/" stays.
std::string without_end_slashes(std::string folder) {
    while (folder.size() > 1 && folder.ends_with('/')) {
        folder.pop_back();
    }
    return folder;
}

// The rows of a comma-separated list of the table's names; each once, in
// the table's order.
std::vector<const picture_format_row*> requested_formats(std::string_view list) {
    std::vector<bool> is_named(picture_formats().size(), false);
    while (true) {
        const std::size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        const picture_format_row* row = picture_format_by_name(name);
        if (row == nullptr || row->use != format_use::on_request) {
            refuse_usage("--formats takes names of " + requestable_format_names() + ", not '" + std::string(name) +
                         "'");
        }
        is_named[static_cast<std::size_t>(row - picture_formats().data())] = true;
        if (comma == std::string_view::npos) {
            break;
        }
        list.remove_prefix(comma + 1);
    }
    std::vector<const picture_format_row*> rows;
    for (std::size_t i = 0; i < is_named.size(); ++i) {
        if (is_named[i]) {
            rows.push_back(&picture_formats()[i]);
        }
    }
    return rows;
}

const std::vector<option_row<rip_options>>& option_rows() {
    static const std::vector<option_row<rip_options>> rows = {
        {"output", 'o', "DIR", "where the folders and the page go (default: .)",
         [](rip_options& options, const char* value) {
             if (std::string_view(value).empty()) {
                 refuse_usage("--output needs a folder name");
             }
             options.output = without_end_slashes(value);
         }},
        {"jobs", 'j', "N", "rip N snapshots at once (1-256, default: one a core)",
         [](rip_options& options, const char* value) {
             options.jobs = whole_number_option("--jobs", value, 1, max_jobs);
         }},
        chargen_row<rip_options>(" for snapshots without one"),
        kernal_row<rip_options>(" the replay runs where a\nsnapshot holds none"),
        basic_row<rip_options>(", likewise"),
        {"no-replay", 0, "", "run no snapshot's machine: no replay.png",
         [](rip_options& options, const char*) {
             options.replays = false;
         }},
        {"frames", 0, "N",
         "replay N frames after each snapshot (0-3000, default 50)\n"
         "for frames.png and the animations; 0: none",
         [](rip_options& options, const char* value) {
             options.frame_count = static_cast<unsigned>(whole_number_option("--frames", value, 0, max_rip_frames));
             options.is_frame_count_given = true;
         }},
        palette_row<rip_options>(),
        {"scale", 0, "N", "draw every pixel of the pictures N x N pixels large\n(1-16, default 1)",
         [](rip_options& options, const char* value) {
             options.scale = whole_number_option("--scale", value, 1, max_scale);
         }},
        {"formats", 0, "LIST",
         "also write each picture in these editors' formats,\n"
         "a comma-separated list of:\n" +
             requestable_format_names(),
         [](rip_options& options, const char* value) {
             options.formats = requested_formats(value);
         }},
        {"quiet", 'q', "", "no progress line and no notes",
         [](rip_options& options, const char*) {
             options.is_quiet = true;
         }},
        help_row<rip_options>(),
        version_row<rip_options>(),
    };
    return rows;
}

}  // namespace

rip_options read_rip_command_line(int argc, const char* const* argv) {
    rip_options options;
    std::vector<std::string> names = read_option_rows(argc, argv, option_rows(), options);
    if (options.wants_help || options.wants_version) {
        return options;
    }
    refuse_replay_roms_without_replay(options, options.replays, "the replay, which --no-replay turns off");
    if (options.replays == false && options.is_frame_count_given) {
        refuse_usage("--frames runs the replay on, which --no-replay turns off");
    }
    options.inputs = std::move(names);
    if (options.inputs.empty()) {
        refuse_usage("expected at least one snapshot or folder");
    }
    return options;
}

std::string_view rip_usage_text() {
    static const std::string usage =
        "Usage: memlens-rip [options] <snapshot or folder>...\n"
        "Writes every graphic the VIC-II was using in each VICE snapshot of a C64:\n"
        "for each one a folder with its screen, memlens's files, its font and\n"
        "sprites in the formats C64 editors load and as pictures, and rip.json;\n"
        "then index.html, a page of the whole run, and index.json, each input's\n"
        "outcome. A folder is searched, with every folder below it, for *.vsf\n"
        "files; another machine's snapshots found there are skipped.\n"
        "\n"
        "Options:\n" +
        option_help(option_rows()) +
        "\n"
        "Exit status: 0 every snapshot ripped (or skipped), 1 any refused or not\n"
        "written, 2 wrong command line.\n";
    return usage;
}

}  // namespace memlens
