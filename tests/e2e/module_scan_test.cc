// The module scan as a user sees it, over the rows of
// tests/support/module_scan_cases.h: each row's records behind a header, with
// and without the version block, give one line per record byte for byte,
// and the run goes on with what was captured. Then what only a whole file
// shows: a version block with nothing behind it, and files of several GiB.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "tests/builders/snapshot_bytes.h"
#include "tests/reference/console_text.h"
#include "tests/support/expected_run.h"
#include "tests/support/expected_text.h"
#include "tests/support/files.h"
#include "tests/support/module_scan_cases.h"
#include "tests/support/run_memlens.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

// Runs memlens on the snapshot "in.vsf" in `dir` and checks everything the
// run leaves: the console text, with `module_lines` between the header line
// and "reading done.", then the end of a run of `machine`; the exit status;
// exactly the two files of that run beside the snapshot, byte for byte.
void expect_run(const scoped_temp_dir& dir, bool has_version_block, const std::string& module_lines,
                const c64_machine& machine) {
    const run_result result = run_memlens({"in.vsf", "out"}, dir.path());
    const expected_run_end end = expected_end_of_run(machine, "out");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, reference::banner_lines() + opening_line("in.vsf") + header_line(has_version_block) +
                                 module_lines + end.text);
    std::set<std::string> names = {"in.vsf"};
    for (const written_file& file : end.files) {
        names.insert(file.name);
    }
    EXPECT_EQ(names_in(dir.path()), names);
    for (const written_file& file : end.files) {
        EXPECT_TRUE(holds_bytes(dir.file(file.name), file.content));
    }
}

// Behind the machine name the header check reads 13 bytes whether or not a
// version block follows.
constexpr std::size_t marker_size = 13;

TEST(ModuleScanRun, EachRecordGivesItsLineAndTheRunGoesOnWithWhatWasCaptured) {
    for (const module_scan_case& row : module_scan_cases()) {
        ASSERT_GE(row.records.size(), marker_size) << row.name;
        // The run starts from a machine of zeros.
        c64_machine machine;
        apply_captures(row, machine);
        for (const bool has_version_block : {false, true}) {
            SCOPED_TRACE(row.name + (has_version_block ? ", behind the version block" : ""));
            snapshot_bytes snapshot;
            snapshot.header(has_version_block ? header_with_version_block() : header_fields{}).append(row.records);
            const scoped_temp_dir dir;
            put_file(dir.file("in.vsf"), snapshot.data());
            expect_run(dir, has_version_block, row.module_lines, machine);
        }
    }
}

TEST(ModuleScanRun, AVersionBlockWithNothingBehindItGivesNoModuleLine) {
    // The file ends behind the block, inside the 8 bytes behind its marker,
    // or right behind the marker: the scan starts at offset 58, at or beyond
    // the end, and reads nothing.
    const bytes header = snapshot_bytes().header(header_with_version_block()).data();
    for (const std::size_t length : {58u, 57u, 50u}) {
        SCOPED_TRACE(length);
        const scoped_temp_dir dir;
        put_file(dir.file("in.vsf"), first_bytes(header, length));
        expect_run(dir, true, "", c64_machine{});
    }
}

constexpr std::uint64_t gib = 1024ull * 1024 * 1024;

void extend_file(const std::string& path, std::uint64_t length) {
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(length)), 0) << "cannot extend " << path;
}

TEST(ModuleScanRun, ASizeBeyondTheEndOfALargeSparseFileEndsTheScan) {
    // The file is 3 GiB, nearly all of it a hole that the scan must pass
    // over unread: read as records, its zeros would give millions of lines.
    const scoped_temp_dir dir;
    snapshot_bytes snapshot;
    snapshot.header().other_module("MAINCPU", 47).module_declaring("FARJUMP", 0xffffffff, pattern(10, 1));
    put_file(dir.file("in.vsf"), snapshot.data());
    extend_file(dir.file("in.vsf"), 3 * gib);
    expect_run(dir, false,
               " reading module \"MAINCPU\" (v1.1) 69bytes -> skipping\n"
               " reading module \"FARJUMP\" (v1.1) 4294967295bytes -> skipping\n",
               c64_machine{});
}

TEST(ModuleScanRun, TheNextRecordLiesBeyondFourGibibytes) {
    // S + size exceeds 32 bits: the second record is found there, not at a
    // wrapped-around position near the start, and its own size ends the
    // scan beyond the file's 6 GiB.
    const scoped_temp_dir dir;
    snapshot_bytes snapshot;
    snapshot.header().module_declaring("FARJUMP", 0xffffffff, {});
    put_file(dir.file("in.vsf"), snapshot.data());
    const std::uint64_t far_record = 37 + 0xffffffffull;
    bytes cia2_payload = pattern(45, 17);
    cia2_payload[0] = 0x02;
    snapshot_bytes far;
    far.module_declaring("CIA2", 0xffffffff, cia2_payload);
    const int fd = ::open(dir.file("in.vsf").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const ssize_t written = ::pwrite(fd, far.data().data(), far.size(), static_cast<off_t>(far_record));
    ::close(fd);
    ASSERT_EQ(written, static_cast<ssize_t>(far.size()));
    extend_file(dir.file("in.vsf"), 6 * gib);
    c64_machine machine;
    std::copy_n(cia2_payload.begin(), machine.cia2_registers.size(), machine.cia2_registers.begin());
    expect_run(dir, false,
               " reading module \"FARJUMP\" (v1.1) 4294967295bytes -> skipping\n"
               " reading module \"CIA2\" (v1.1) 4294967295bytes -> reading...(15b) done.\n",
               machine);
}

}  // namespace
}  // namespace memlens::testing
