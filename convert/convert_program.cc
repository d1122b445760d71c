#include "convert/convert_program.h"

#include <unistd.h>

#include <cerrno>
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
};

const std::vector<option_row<command_line>>& option_rows() {
    static const std::vector<option_row<command_line>> rows = {
        {"force", 'f', "", "replace a VICE snapshot that stands at OUT.vsf",
         [](command_line& parsed, const char*) {
             parsed.is_forced = true;
         }},
        help_row<command_line>("show this help and exit"),
        version_row<command_line>(),
    };
    return rows;
}

// Its options' column is its own: memlens-convert has only the three.
constexpr std::size_t help_column = 17;

std::string help_text() {
    return "Usage: memlens-convert [OPTION]... IN.vsf OUT.vsf\n"
           "Convert a VICE snapshot of a C64 into the classic snapshot that memlens reads.\n"
           "\n"
           "IN.vsf may be any snapshot that VICE 2.3 to today's trunk writes of a C64,\n"
           "by x64 (machine C64) or x64sc (machine C64SC), of snapshot format 1.1 or 2.0.\n"
           "OUT.vsf becomes a format 1.1 snapshot of machine C64 holding the RAM, the\n"
           "VIC-II registers, the colour RAM and CIA2 port A in x64's layout, and the\n"
           "ROMs when IN.vsf holds them; it is replaced only when the conversion\n"
           "succeeds, and a snapshot already at OUT.vsf only with --force (never\n"
           "IN.vsf itself). Then run: memlens OUT.vsf NAME\n"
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

int convert(const std::string& input_name, const std::string& output_name, bool is_forced, int out_fd) {
    const c64_snapshot snapshot = read_c64_snapshot(input_name);
    write_output_file(output_name, classic_snapshot_bytes(snapshot),
                      {.input = input_name, .kept_because = kept_output_because, .is_forced = is_forced});
    if (write_line(out_fd, read_summary(input_name, snapshot)) == false) {
        refuse_for_errno(standard_output_name, "cannot write", errno);
    }
    return exit_success;
}

int run(int argc, char* const* argv, int out_fd) {
    const command_line parsed = read_command_line(argc, argv);
    if (parsed.wants_help || parsed.wants_version) {
        return show_help_or_version(out_fd, parsed.wants_help, help_text(), program_name);
    }
    return convert(parsed.names[0], parsed.names[1], parsed.is_forced, out_fd);
}

}  // namespace

int run_convert(int argc, char* const* argv, int out_fd, int err_fd) {
    return run_companion(program_name, err_fd, [&] { return run(argc, argv, out_fd); });
}

}  // namespace memlens
