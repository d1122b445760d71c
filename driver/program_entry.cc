#include "driver/program_entry.h"

#include <new>
#include <string>

#include "driver/console.h"
#include "driver/error_stop.h"
#include "driver/program_path.h"
#include "driver/run_snapshot.h"
#include "driver/text.h"

namespace memlens {

namespace {

void print_usage() {
    console& out = the_console();
    const std::string path = program_path();
    out.print_text(joined_text({"Usage: ", path, " <inname.vsf> <outname>"}));
    out.end_line();
    out.print_text(joined_text({"Example: ", path, " snapshot.vsf output"}));
    out.end_line();
}

int run_command_line(int argc, const char* const* argv) {
    console& out = the_console();
    out.print_text("memlens v1.2 [18.04.2017] *** by quietOtter");
    out.end_line();
    out.print_text(
        "Description: Reads a vice C64 snapshot file (*.vsf) and writes the current "
        "koala/hires/petscii and a spriteset.");
    out.end_line();
    constexpr int arguments_with_own_name = 1 + 2;
    if (argc != arguments_with_own_name) {
        print_usage();
        out.write_out_final();
        return exit_usage_or_rejected;
    }
    if (run_snapshot(argv[1], argv[2]) == run_outcome::header_rejected) {
        out.write_out_final();
        return exit_usage_or_rejected;
    }
    // A complete run whose report cannot be written out to the end has not
    // succeeded: this last write-out is checked like every other.
    out.write_out_waiting();
    return exit_complete;
}

// The end of a stopped run: the report behind whatever was printed, then
// everything written out.
int end_with_report(const run_stopped& stop) {
    console& out = the_console();
    out.begin_final_output();
    print_error_report(stop);
    out.write_out_final();
    return stop.error_number;
}

}  // namespace

int run_program(int argc, const char* const* argv, int console_fd) {
    mark_trace_end(__builtin_return_address(0));
    console& out = the_console();
    out.attach(console_fd);
    try {
        return run_command_line(argc, argv);
    } catch (const run_stopped& stop) {
        return end_with_report(stop);
    } catch (const std::bad_alloc&) {
        return end_with_report(out_of_memory_stop());
    }
}

}  // namespace memlens
