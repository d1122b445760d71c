#include "convert/convert_program.h"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/classic_snapshot.h"
#include "common/command_line.h"
#include "common/companion_run.h"
#include "common/output_writer.h"
#include "common/refusal.h"
#include "common/text_output.h"
#include "common/vice_format.h"
#include "common/vice_snapshot.h"
#include "convert/summary.h"

namespace memlens {

namespace {

constexpr std::string_view program_name = "memlens-convert";

constexpr std::string_view help_text =
    "Usage: memlens-convert [OPTION]... IN.vsf OUT.vsf\n"
    "Convert a VICE snapshot of a C64 into the classic snapshot that memlens reads.\n"
    "\n"
    "IN.vsf may be any snapshot that VICE 2.3 to today's trunk writes of a C64,\n"
    "by x64 (machine C64) or x64sc (machine C64SC), of snapshot format 1.1 or 2.0.\n"
    "OUT.vsf becomes a format 1.1 snapshot of machine C64 holding the RAM, the\n"
    "VIC-II registers, the colour RAM and CIA2 port A in x64's layout, and the\n"
    "ROMs when IN.vsf holds them; it is replaced only when the conversion\n"
    "succeeds, and a snapshot already at OUT.vsf only with --force (never\n"
    "IN.vsf itself). Then run: memlens OUT.vsf NAME\n"
    "\n"
    "  -f, --force    replace a VICE snapshot that stands at OUT.vsf\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Exit status: 0 converted; 1 the input was refused or the output could not\n"
    "be written; 2 a wrong command line.\n";

constexpr option long_options[] = {
    {"force", no_argument, nullptr, 'f'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

struct command_line {
    // -f, --force: replace a snapshot at the output (never the input).
    bool is_forced = false;
    bool wants_help = false;
    bool wants_version = false;
    std::vector<std::string> names;
};

command_line read_command_line(int argc, char* const* argv) {
    const std::vector<char*> arguments = getopt_arguments(argc, argv);
    command_line parsed;
    for (;;) {
        const int code = ::getopt_long(argc, arguments.data(), "fhV", long_options, nullptr);
        if (code == -1) {
            break;
        }
        if (code == 'f') {
            parsed.is_forced = true;
        } else if (code == 'h') {
            parsed.wants_help = true;
        } else if (code == 'V') {
            parsed.wants_version = true;
        } else {
            refuse_option(arguments, argc, long_options);
        }
    }
    if (parsed.wants_help || parsed.wants_version) {
        return parsed;
    }
    for (int i = optind; i < argc; ++i) {
        parsed.names.emplace_back(arguments[static_cast<std::size_t>(i)]);
    }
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
        refuse_for_errno("standard output", "cannot write", errno);
    }
    return exit_success;
}

int run(int argc, char* const* argv, int out_fd) {
    const command_line parsed = read_command_line(argc, argv);
    if (parsed.wants_help || parsed.wants_version) {
        return show_help_or_version(out_fd, parsed.wants_help, help_text, program_name);
    }
    return convert(parsed.names[0], parsed.names[1], parsed.is_forced, out_fd);
}

}  // namespace

int run_convert(int argc, char* const* argv, int out_fd, int err_fd) {
    return run_companion(program_name, err_fd, [&] { return run(argc, argv, out_fd); });
}

}  // namespace memlens
