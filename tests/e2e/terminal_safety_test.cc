// Names read from a snapshot reach a terminal with their control bytes made
// visible, so that a crafted file cannot set the window title, write the
// clipboard, clear the screen or fake report lines; everywhere else they stay
// byte for byte as the file holds them.
#include <gtest/gtest.h>

#include <string>

#include "tests/builders/snapshot_bytes.h"
#include "tests/reference/console_text.h"
#include "tests/support/expected_text.h"
#include "tests/support/files.h"
#include "tests/support/run_memlens.h"
#include "tests/support/run_on_terminal.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

using namespace std::string_literals;

run_result run_on_terminal(const std::string& dir) {
    pseudo_terminal terminal;
    started_options options;
    options.arguments = {"in.vsf", "out"};
    options.working_directory = dir;
    options.output_fd = terminal.slave();
    started_memlens memlens(options);
    terminal.close_slave();
    const std::string output = read_to_end(terminal.master());
    const ending end = memlens.wait();
    EXPECT_EQ(end.error_output, "");
    return {end.exit_status, end.signal, output};
}

struct hostile_case {
    const char* name;
    bytes snapshot;
    int exit_status;
    // The console text behind the opening line: as the file holds the names,
    // and as a terminal shows them.
    std::string on_a_pipe;
    std::string on_a_terminal;
};

TEST(TerminalSafety, ControlBytesOfNamesAreShownEscapedOnATerminalOnly) {
    // A clipboard write (OSC 52) ended by BEL; a CR, a C1 CSI, DEL and NEL
    // between printable bytes; 0xe9 and 0xa0 are no control bytes.
    const std::string clipboard = "\x1b]52;c;aGk=\x07"s;
    const std::string fake_line =
        "\rok\x9b"
        "2J\x7f\x85\xe9\xa0"s;
    const std::string clear_screen = "\x1b[2J\x1b[HC64"s;
    const hostile_case cases[] = {
        {"module names", snapshot_bytes().header().other_module(clipboard, 47).other_module(fake_line, 10).data(), 0,
         " reading module \"" + clipboard + "\" (v1.1) 69bytes -> skipping\n" + " reading module \"" + fake_line +
             "\" (v1.1) 32bytes -> skipping\n",
         " reading module \"\\x1b]52;c;aGk=\\x07\" (v1.1) 69bytes -> skipping\n"
         " reading module \"\\x0dok\\x9b2J\\x7f\\x85\xe9\xa0\" (v1.1) 32bytes -> skipping\n"s},
        {"the machine name of a rejected header",
         snapshot_bytes().header(header_with_machine(clear_screen)).other_module().data(), 1,
         "snapshot header check: VICE snapshot file (ok), version 1.1 (ok), machine: \"" + clear_screen +
             "\" \a(unsuported: only \"C64\").\n",
         "snapshot header check: VICE snapshot file (ok), version 1.1 (ok), machine: "
         "\"\\x1b[2J\\x1b[HC64\" \a(unsuported: only \"C64\").\n"},
    };
    for (const hostile_case& row : cases) {
        SCOPED_TRACE(row.name);
        const scoped_temp_dir dir;
        put_file(dir.file("in.vsf"), row.snapshot);
        const run_result piped = run_memlens({"in.vsf", "out"}, dir.path());
        const run_result shown = run_on_terminal(dir.path());
        const std::string before = reference::banner_lines() + opening_line("in.vsf");
        for (const auto& [result, names] : {std::pair{&piped, &row.on_a_pipe}, std::pair{&shown, &row.on_a_terminal}}) {
            EXPECT_EQ(result->exit_status, row.exit_status);
            if (row.exit_status == 0) {
                const std::string reading = before + header_line(false) + *names + "reading done.\n\n";
                EXPECT_EQ(result->output.substr(0, reading.size()), reading);
            } else {
                EXPECT_EQ(result->output, before + *names);
            }
        }
    }
}

}  // namespace
}  // namespace memlens::testing
