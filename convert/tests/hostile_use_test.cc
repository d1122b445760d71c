// memlens-convert as a hostile or careless user runs it: a device as the
// output, a summary nobody can read, a protected file, a FIFO as the input,
// a snapshot with a zero-filled tail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "convert/testing/convert_fixtures.h"
#include "convert/testing/run_convert.h"
#include "tests/support/child_launcher.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

bytes c64sc_snapshot() {
    return vice_snapshot_file(distinct_pieces(), vice_header_fields{}, x64sc_vicii_1_3, 1, 2, false);
}

// A run whose standard output is /dev/full; its standard error is kept.
captured_run run_into_full_output(const std::vector<std::string>& arguments, const std::string& folder) {
    const int errors = ::memfd_create("stderr", MFD_CLOEXEC);
    child_setup setup;
    setup.executable = convert_executable();
    setup.arguments = arguments;
    setup.working_directory = folder;
    setup.sink = console_sink::dev_full;
    setup.error_fd = errors;
    const child_end end = wait_for_child(launch_child(setup));
    captured_run run{end.exit_status, end.signal, "", ""};
    char chunk[4096];
    off_t at = 0;
    ssize_t got = 0;
    while ((got = ::pread(errors, chunk, sizeof chunk, at)) > 0) {
        run.errors.append(chunk, static_cast<std::size_t>(got));
        at += got;
    }
    ::close(errors);
    return run;
}

TEST(ConvertHostileUse, ADeviceNamedAsTheOutputIsWrittenWhereItStands) {
    const scoped_temp_dir dir;
    put_file(dir.file("in.vsf"), c64sc_snapshot());
    const convert_result to_null = run_convert_program({dir.file("in.vsf"), "/dev/null"});
    EXPECT_EQ(to_null.exit_status, 0) << to_null.errors;
    struct stat status {};
    ASSERT_EQ(::stat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    const convert_result to_full = run_convert_program({dir.file("in.vsf"), "/dev/full"});
    EXPECT_EQ(to_full.exit_status, 1);
    EXPECT_EQ(to_full.output, "");
    EXPECT_EQ(to_full.errors, "memlens-convert: /dev/full: cannot write: No space left on device\n");
}

TEST(ConvertHostileUse, ASummaryThatCannotBeWrittenIsAFailure) {
    const scoped_temp_dir dir;
    put_file(dir.file("in.vsf"), c64sc_snapshot());
    struct lost_case {
        std::vector<std::string> arguments;
    };
    const lost_case cases[] = {{{"in.vsf", "out.vsf"}}, {{"--help"}}, {{"--version"}}};
    for (const lost_case& each : cases) {
        SCOPED_TRACE(each.arguments[0]);
        const captured_run run = run_into_full_output(each.arguments, dir.path());
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.errors, "memlens-convert: standard output: cannot write: No space left on device\n");
    }
}

TEST(ConvertHostileUse, AWriteProtectedOutputIsKept) {
    const scoped_temp_dir dir;
    ::chmod(dir.path().c_str(), 0777);
    put_file(dir.file("in.vsf"), c64sc_snapshot());
    put_file(dir.file("keep.vsf"), pattern(40, 3));
    ::chmod(dir.file("in.vsf").c_str(), 0644);
    ::chmod(dir.file("keep.vsf").c_str(), 0444);
    convert_options options;
    options.arguments = {"in.vsf", "keep.vsf"};
    options.working_directory = dir.path();
    options.drop_privileges = true;
    const convert_result run = run_convert_program(options);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.errors, "memlens-convert: keep.vsf: cannot replace: Permission denied\n");
    EXPECT_EQ(file_bytes(dir.file("keep.vsf")), pattern(40, 3));
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"in.vsf", "keep.vsf"}));
}

TEST(ConvertHostileUse, AFifoAsTheInputIsRefusedWithoutWaitingForAWriter) {
    const scoped_temp_dir dir;
    ASSERT_EQ(::mkfifo(dir.file("in.fifo").c_str(), 0600), 0);
    const convert_result run = run_convert_program({dir.file("in.fifo"), dir.file("out.vsf")});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.errors, "memlens-convert: " + dir.file("in.fifo") + ": not a regular file\n");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"in.fifo"});
}

TEST(ConvertHostileUse, ASnapshotWithAZeroFilledTailConvertsAsWithout) {
    const scoped_temp_dir dir;
    const bytes snapshot = c64sc_snapshot();
    bytes with_tail = snapshot;
    with_tail.resize(snapshot.size() + 65536, 0);
    put_file(dir.file("plain.vsf"), snapshot);
    put_file(dir.file("tail.vsf"), with_tail);
    ASSERT_EQ(run_convert_program({dir.file("plain.vsf"), dir.file("plain-classic.vsf")}).exit_status, 0);
    const convert_result run = run_convert_program({dir.file("tail.vsf"), dir.file("tail-classic.vsf")});
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(file_bytes(dir.file("tail-classic.vsf")), file_bytes(dir.file("plain-classic.vsf")));
}

}  // namespace
}  // namespace memlens::testing
