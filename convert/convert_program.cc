#include "convert/convert_program.h"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/classic_snapshot.h"
#include "common/companion_run.h"
#include "common/output_writer.h"
#include "common/refusal.h"
#include "common/text_output.h"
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
    "VIC-II registers, the colour RAM and CIA2 port A in x64's layout; it is\n"
    "replaced only when the conversion succeeds. Then run: memlens OUT.vsf NAME\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Exit status: 0 converted; 1 the input was refused or the output could not\n"
    "be written; 2 a wrong command line.\n";

// Standard output carries what the user asked for (the summary, --help,
// --version); a stream that cannot take it is a failure of the run.
void check_standard_output(bool is_written) {
    if (is_written == false) {
        refuse_for_errno("standard output", "cannot write", errno);
    }
}

enum class request { convert, help, version, wrong };

struct command_line {
    request what = request::convert;
    std::string error;
    std::vector<std::string> names;
};

command_line parse_command_line(int argc, char* const* argv) {
    static const option long_options[] = {
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    command_line parsed;
    // getopt keeps its place in globals: 0 starts it afresh for each call of
    // the program in one process, and it prints no messages of its own.
    optind = 0;
    opterr = 0;
    for (;;) {
        const int option = ::getopt_long(argc, argv, "hV", long_options, nullptr);
        if (option == -1) {
            break;
        }
        if (option == 'h') {
            parsed.what = request::help;
            return parsed;
        }
        if (option == 'V') {
            parsed.what = request::version;
            return parsed;
        }
        // getopt has moved past the word it could not take: a long option
        // (unknown, or given an argument) is shown whole, a short one alone.
        const std::string word = argv[optind - 1];
        parsed.what = request::wrong;
        if (word.starts_with("--") || optopt == 0) {
            parsed.error = "unrecognized option '" + word + "'";
        } else {
            parsed.error = std::string("unrecognized option '-") + static_cast<char>(optopt) + "'";
        }
        return parsed;
    }
    for (int i = optind; i < argc; ++i) {
        parsed.names.emplace_back(argv[i]);
    }
    constexpr std::size_t name_count = 2;
    if (parsed.names.size() != name_count) {
        parsed.what = request::wrong;
        parsed.error = "expected two file names, IN.vsf and OUT.vsf, got " + std::to_string(parsed.names.size());
    }
    return parsed;
}

int convert(const std::string& input_name, const std::string& output_name, int out_fd) {
    const c64_snapshot snapshot = read_c64_snapshot(input_name);
    write_output_file(output_name, classic_snapshot_bytes(snapshot));
    check_standard_output(write_line(out_fd, read_summary(input_name, snapshot)));
    return exit_success;
}

int run(int argc, char* const* argv, int out_fd) {
    const command_line parsed = parse_command_line(argc, argv);
    switch (parsed.what) {
    case request::help:
        check_standard_output(write_text(out_fd, help_text));
        return exit_success;
    case request::version:
        check_standard_output(write_line(out_fd, version_line(program_name)));
        return exit_success;
    case request::wrong:
        refuse_usage(parsed.error);
    case request::convert:
        break;
    }
    return convert(parsed.names[0], parsed.names[1], out_fd);
}

}  // namespace

int run_convert(int argc, char* const* argv, int out_fd, int err_fd) {
    return run_companion(program_name, err_fd, [&] { return run(argc, argv, out_fd); });
}

}  // namespace memlens
