#include "convert/convert_program.h"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/replace_file.h"
#include "common/vice_snapshot.h"
#include "convert/classic_snapshot.h"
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

// Writes all of `text`; a console that cannot take it has nobody to be told.
void write_text(int fd, std::string_view text) {
    while (text.empty() == false) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void write_line(int fd, const std::string& line) {
    write_text(fd, line + "\n");
}

int report_usage_error(int err_fd, const std::string& what) {
    write_line(err_fd, std::string(program_name) + ": " + what + "; see '" + std::string(program_name) + " --help'");
    return convert_usage_error;
}

int report_failure(int err_fd, const std::string& file, const std::string& reason) {
    write_line(err_fd, std::string(program_name) + ": " + file + ": " + reason);
    return convert_failed;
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

int convert(const std::string& input_name, const std::string& output_name, int out_fd, int err_fd) {
    c64_snapshot snapshot;
    try {
        snapshot = read_c64_snapshot(input_name);
    } catch (const snapshot_refused& refused) {
        return report_failure(err_fd, input_name, refused.what());
    }
    try {
        replace_file(output_name, classic_snapshot_bytes(snapshot));
    } catch (const output_failed& failed) {
        return report_failure(err_fd, output_name, failed.what());
    }
    write_line(out_fd, read_summary(input_name, snapshot));
    return convert_succeeded;
}

}  // namespace

int run_convert(int argc, char* const* argv, int out_fd, int err_fd) {
    const command_line parsed = parse_command_line(argc, argv);
    switch (parsed.what) {
    case request::help:
        write_text(out_fd, help_text);
        return convert_succeeded;
    case request::version:
        write_line(out_fd, std::string(program_name) + " " + MEMLENS_VERSION);
        return convert_succeeded;
    case request::wrong:
        return report_usage_error(err_fd, parsed.error);
    case request::convert:
        break;
    }
    try {
        return convert(parsed.names[0], parsed.names[1], out_fd, err_fd);
    } catch (const std::bad_alloc&) {
        return report_failure(err_fd, parsed.names[0], "out of memory");
    }
}

}  // namespace memlens
