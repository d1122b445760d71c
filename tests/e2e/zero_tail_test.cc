// A snapshot whose tail is zeros, as a preallocated or half-written file
// has: the zeros read as a record of size 0, which ends the scan, so the
// run completes with one line for it instead of one line every 22 bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "tests/builders/snapshot_bytes.h"
#include "tests/reference/console_text.h"
#include "tests/support/expected_text.h"
#include "tests/support/files.h"
#include "tests/support/run_memlens.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zero_machine_run.h"

namespace memlens::testing {
namespace {

constexpr std::uint64_t gib = 1024ull * 1024 * 1024;

TEST(ZeroTail, AnEightGibibyteTailOfZerosGivesOneLineAndACompleteRun) {
    const scoped_temp_dir dir;
    snapshot_bytes snapshot;
    snapshot.header().other_module("MAINCPU", 47).other_module("KEYBOARD", 96);
    put_file(dir.file("in.vsf"), snapshot.data());
    // A hole: the file's blocks are not written, and read as zeros.
    ASSERT_EQ(::truncate(dir.file("in.vsf").c_str(), static_cast<off_t>(8 * gib)), 0);

    const run_result result = run_memlens({"in.vsf", "out"}, dir.path());

    expect_zero_machine_run(result, dir.path(),
                            reference::banner_lines() + opening_line("in.vsf") + header_line(false) +
                                " reading module \"MAINCPU\" (v1.1) 69bytes -> skipping\n"
                                " reading module \"KEYBOARD\" (v1.1) 118bytes -> skipping\n"
                                " reading module \"\" (v0.0) 0bytes -> skipping\n");
}

}  // namespace
}  // namespace memlens::testing
