#include "convert/convert_program.h"

#include <unistd.h>

#include <cerrno>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "common/companion_run.h"
#include "common/output_writer.h"
#include "common/refusal.h"
#include "common/text_output.h"
#include "companion/option_table.h"
#include "convert/rom_files.h"
#include "convert/summary.h"
#include "vice/classic_snapshot.h"
#include "vice/vice_format.h"
#include "vice/vice_snapshot.h"

namespace memlens {

namespace {

constexpr std::string_view program_name = "memlens-convert";

struct command_line : companion_options {
    // -f, --force: replace a snapshot at the output (never the input).
    bool is_forced = false;
    std::vector<std::string> names;
    // --write-roms: the folder the snapshot's ROMs are written into.
    std::optional<std::string> rom_folder;
};

const std::vector<option_row<command_line>>& option_rows() {
    static const std::vector<option_row<command_line>> rows = {
        {"write-roms", 0, "DIR", "write IN.vsf's ROMs into DIR under VICE's names\n(then OUT.vsf may be left out)",
         [](command_line& options, const char* value) {
             if (std::string_view(value).empty()) {
                 refuse_usage("--write-roms needs a folder name");
             }
             options.rom_folder = value;
         }},
        {"force", 'f', "", "replace a VICE snapshot that stands at OUT.vsf",
         [](command_line& parsed, const char*) {
             parsed.is_forced = true;
         }},
        help_row<command_line>("show this help and exit"),
        version_row<command_line>(),
    };
    return rows;
}

// Its options' column is its own: memlens-convert has only these four.
constexpr std::size_t help_column = 20;

std::string help_text() {
    return "Usage: memlens-convert [OPTION]... IN.vsf OUT.vsf\n"
           "  or:  memlens-convert --write-roms DIR IN.vsf [OUT.vsf]\n"
           "Convert a VICE snapshot of a C64 into the classic snapshot that memlens reads.\n"
           "\n"
           "IN.vsf may be any snapshot that VICE 2.3 to today's trunk writes of a C64,\n"
           "by x64 (machine C64) or x64sc (machine C64SC), of snapshot format 1.1 or 2.0.\n"
           "OUT.vsf becomes a format 1.1 snapshot of machine C64 holding the RAM, the\n"
           "VIC-II registers, the colour RAM and CIA2 port A in x64's layout, and the\n"
           "ROMs when IN.vsf holds them; it is replaced only when the conversion\n"
           "succeeds, and a snapshot already at OUT.vsf only with --force (never\n"
           "IN.vsf itself). Then run: memlens OUT.vsf NAME\n"
           "With --write-roms DIR, the KERNAL, BASIC and character ROM that IN.vsf\n"
           "holds (its C64ROM record) become DIR/kernal-901227-03.bin,\n"
           "basic-901226-01.bin and chargen-901225-01.bin, where the other programs\n"
           "and VICE look for them when DIR is a VICE data folder such as\n"
           "~/.local/share/vice/C64; a file there with other bytes is not replaced.\n"
           "\n" +
           option_help(option_rows(), help_column) +
           "\n"
           "Exit status: 0 converted; 1 the input was refused or the output could not\n"
           "be written; 2 a wrong command line.\n";
}

command_line read_command_line(int argc, char* const* argv) {
    command_line parsed;
    std::vector<std::string> names = read_option_rows(argc, argv, option_rows(), parsed);
    if (parsed.wants_help || parsed.wants_version) {
        return parsed;
    }
    parsed.names = std::move(names);
    constexpr std::size_t name_count = 2;
    if (parsed.rom_folder.has_value() && (parsed.names.size() == 1 || parsed.names.size() == name_count)) {
        return parsed;
    }
    if (parsed.rom_folder.has_value()) {
        refuse_usage("expected IN.vsf, and OUT.vsf if wanted, got " + std::to_string(parsed.names.size()) +
                     " file names");
    }
    if (parsed.names.size() != name_count) {
        refuse_usage("expected two file names, IN.vsf and OUT.vsf, got " + std::to_string(parsed.names.size()));
    }
    return parsed;
}

// A snapshot at the output is kept unless forced: it may be the user's
// second input, named where the output belongs (memlens-convert *.vsf).
std::string kept_output_because(std::span<const std::uint8_t> head) {
    return vice_format::begins_with_magic(head) ? "it is a VICE snapshot" : "";
}

int convert(const command_line& parsed, int out_fd) {
    const std::string& input_name = parsed.names[0];
    const c64_snapshot snapshot = read_c64_snapshot(input_name);
    std::vector<std::string> lines;
    // The ROMs first: a snapshot without them is refused before OUT.vsf is
    // written.
    if (parsed.rom_folder.has_value()) {
        lines.push_back(write_rom_files(snapshot, input_name, *parsed.rom_folder));
    }
    if (parsed.names.size() > 1) {
        write_output_file(parsed.names[1], classic_snapshot_bytes(snapshot),
                          {.input = input_name, .kept_because = kept_output_because, .is_forced = parsed.is_forced});
        lines.push_back(read_summary(input_name, snapshot));
    }
    for (const std::string& line : lines) {
        if (write_line(out_fd, line) == false) {
            refuse_for_errno(standard_output_name, "cannot write", errno);
        }
    }
    return exit_success;
}

int run(int argc, char* const* argv, int out_fd) {
    const command_line parsed = read_command_line(argc, argv);
    if (parsed.wants_help || parsed.wants_version) {
        return show_help_or_version(out_fd, parsed.wants_help, help_text(), program_name);
    }
    return convert(parsed, out_fd);
}

}  // namespace

int run_convert(int argc, char* const* argv, int out_fd, int err_fd) {
    return run_companion(program_name, err_fd, [&] { return run(argc, argv, out_fd); });
}

}  // namespace memlens
