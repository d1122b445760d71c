// The snapshot header check as the user sees it: the one line it prints, the
// exit status, where the module scan starts behind it, and which files a run
// leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "tests/builders/snapshot_bytes.h"
#include "tests/reference/console_text.h"
#include "tests/support/expected_text.h"
#include "tests/support/files.h"
#include "tests/support/run_memlens.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zero_machine_run.h"

namespace memlens::testing {
namespace {

using namespace std::string_literals;

// Header layout as a user of the format counts it: magic 19, version 1 + 1,
// machine name 16, then the optional block of marker 13 and 8 more bytes.
constexpr std::size_t magic_end = 19;
constexpr std::size_t version_end = magic_end + 1 + 1;
constexpr std::size_t machine_end = version_end + 16;
constexpr std::size_t marker_end = machine_end + 13;
constexpr std::size_t version_block_end = machine_end + 13 + 8;

const std::string check_start = "snapshot header check: ";
const std::string magic_accepted = "VICE snapshot file (ok)";
const std::string version_accepted = ", version 1.1 (ok)";
const std::string machine_accepted = ", machine: \"C64\" (ok)";

bytes header_with_block() {
    return snapshot_bytes().header(header_with_version_block()).data();
}

run_result run_on(const scoped_temp_dir& dir, std::span<const std::uint8_t> snapshot) {
    put_file(dir.file("in.vsf"), snapshot);
    return run_memlens({"in.vsf", "out"}, dir.path());
}

// A record whose first 13 bytes stand where a version marker would: when the
// marker is not recognised, the scan reads this record at offset 37.
bytes record_starting_with(std::string_view start) {
    const bytes payload = pattern(8, 5);
    return snapshot_bytes().module_named_by_field(name_field(start), 22 + 8, payload).data();
}

std::string skipped_line(std::string_view name, std::size_t size) {
    return " reading module \""s + std::string(name) + "\" (v1.1) " + std::to_string(size) + "bytes -> skipping\n";
}

TEST(HeaderCheck, AcceptedHeadersReportOneLineAndTheScanStartsBehindThem) {
    struct accepted_case {
        const char* name;
        bytes snapshot;
        std::string line;
        // The lines of the module scan, which shows where it started.
        std::string module_lines;
    };
    const std::string given = header_line(true);
    const std::string not_given = header_line(false);
    const auto header_and = [](const header_fields& fields, const bytes& behind) {
        return snapshot_bytes().header(fields).append(behind).data();
    };
    const header_fields with_block = header_with_version_block();
    header_fields c64_and_garbage = with_block;
    c64_and_garbage.machine = "C64\0\xff garbage!!"s;

    bytes ends_at_50 = header_with_block();
    ends_at_50.resize(50);
    bytes ends_at_57 = header_with_block();
    ends_at_57.resize(57);

    const accepted_case cases[] = {
        {"no version block, a record behind the header",
         header_and({}, snapshot_bytes().other_module("MAINCPU", 47).data()), not_given, skipped_line("MAINCPU", 69)},
        {"version block and nothing behind it", header_with_block(), given, ""},
        {"version block and a record behind it",
         header_and(with_block, snapshot_bytes().other_module("KEYBOARD", 96).data()), given,
         skipped_line("KEYBOARD", 118)},
        // The block is passed over unread: the file may end inside it.
        {"marker, file ends at 50", ends_at_50, given, ""},
        {"marker, file ends at 57", ends_at_57, given, ""},
        {"machine name C64, a NUL and other bytes", header_and(c64_and_garbage, {}), given, ""},
        {"marker with a NUL inside", header_and({}, record_starting_with("VICE\0Version\x1a"s)), not_given,
         skipped_line("VICE", 30)},
        {"marker ending in 0x1b", header_and({}, record_starting_with("VICE Version\x1b")), not_given,
         skipped_line("VICE Version\x1b", 30)},
        {"marker ending in NUL", header_and({}, record_starting_with("VICE Version\0"s)), not_given,
         skipped_line("VICE Version", 30)},
        {"marker in other letter case", header_and({}, record_starting_with("VICE VERSION\x1a")), not_given,
         skipped_line("VICE VERSION\x1a", 30)},
    };
    for (const accepted_case& c : cases) {
        SCOPED_TRACE(c.name);
        const scoped_temp_dir dir;
        const run_result result = run_on(dir, c.snapshot);
        expect_zero_machine_run(result, dir.path(),
                                reference::banner_lines() + opening_line("in.vsf") + c.line + c.module_lines);
        EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"in.vsf", "out-petscii.bin", "out-spriteset.spr"}));
    }
}

TEST(HeaderCheck, RejectedHeadersEndTheLineAfterABelAndWriteNothing) {
    struct rejected_case {
        const char* name;
        header_fields fields;
        std::string line;
        // Keeps only this many bytes of the snapshot; 0 keeps all of it.
        std::size_t cut_at = 0;
    };
    const std::string wrong_header = "snapshot header check: \awrong header\n";
    const auto version_line = [](const std::string& shown) {
        return "snapshot header check: VICE snapshot file (ok), version " + shown + " \a(unsupported: only 1.1).\n";
    };
    const auto machine_line = [](const std::string& shown) {
        return "snapshot header check: VICE snapshot file (ok), version 1.1 (ok), machine: \"" + shown +
               "\" \a(unsuported: only \"C64\").\n";
    };
    const rejected_case cases[] = {
        {"magic with one letter in lower case", header_with_magic("VICE snapshot File\x1a"), wrong_header},
        {"magic ending in 0x1b", header_with_magic("VICE Snapshot File\x1b"), wrong_header},
        {"magic ending in NUL", header_with_magic("VICE Snapshot File\0"s), wrong_header},
        {"magic with a NUL inside", header_with_magic("VICE Snap\0hot File\x1a"s), wrong_header},
        {"version 1.0", header_with_version(1, 0), version_line("1.0")},
        {"version 0.1", header_with_version(0, 1), version_line("0.1")},
        {"version 2.1", header_with_version(2, 1), version_line("2.1")},
        {"version 1.2", header_with_version(1, 2), version_line("1.2")},
        {"version 255.0", header_with_version(255, 0), version_line("255.0")},
        {"machine c64", header_with_machine("c64"), machine_line("c64")},
        {"machine C64SC", header_with_machine("C64SC"), machine_line("C64SC")},
        {"machine PLUS4", header_with_machine("PLUS4"), machine_line("PLUS4")},
        {"machine C64 and a blank", header_with_machine("C64 "), machine_line("C64 ")},
        {"machine name all NUL", header_with_machine(""), machine_line("")},
        {"machine name of 16 bytes without NUL", header_with_machine("ABCDEFGHIJKLMNOP"),
         machine_line("ABCDEFGHIJKLMNOP")},
        {"machine name shown byte for byte", header_with_machine("C\xb3\x07\x34"), machine_line("C\xb3\x07\x34")},
        // A rejected field ends the check before the next read, so a file
        // that ends right behind it is rejected, not cut short.
        {"wrong magic, file ends behind it", header_with_magic("VICE Snapshot File!"), wrong_header, magic_end},
        {"version 1.2, file ends behind it", header_with_version(1, 2), version_line("1.2"), version_end},
        {"machine C128, file ends behind it", header_with_machine("C128"), machine_line("C128"), machine_end},
    };
    for (const rejected_case& c : cases) {
        SCOPED_TRACE(c.name);
        const scoped_temp_dir dir;
        // Whole records follow, which a run going on past the check would read.
        bytes snapshot = snapshot_bytes().machine(c64_machine{}, c.fields).data();
        if (c.cut_at != 0) {
            snapshot.resize(c.cut_at);
        }
        const run_result result = run_on(dir, snapshot);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.output, reference::banner_lines() + opening_line("in.vsf") + c.line);
        EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"in.vsf"});
    }
}

TEST(HeaderCheck, AFileEndingInsideTheHeaderStopsWithError100AfterThePiecesSoFar) {
    struct short_case {
        std::size_t length;
        std::string pieces;
    };
    const short_case cases[] = {
        {0, "snapshot header check: "},
        {10, "snapshot header check: "},
        {18, "snapshot header check: "},
        {19, "snapshot header check: VICE snapshot file (ok)"},
        // The major version is there, the minor is not; the version piece
        // comes only after both.
        {20, "snapshot header check: VICE snapshot file (ok)"},
        {21, "snapshot header check: VICE snapshot file (ok), version 1.1 (ok)"},
        {36, "snapshot header check: VICE snapshot file (ok), version 1.1 (ok)"},
        // The marker read of 13 bytes is exact although the block is optional.
        {37, "snapshot header check: VICE snapshot file (ok), version 1.1 (ok), machine: \"C64\" (ok)"},
        {49, "snapshot header check: VICE snapshot file (ok), version 1.1 (ok), machine: \"C64\" (ok)"},
    };
    for (const short_case& c : cases) {
        SCOPED_TRACE(c.length);
        const scoped_temp_dir dir;
        bytes snapshot = header_with_block();
        snapshot.resize(c.length);
        const run_result result = run_on(dir, snapshot);
        EXPECT_TRUE(stopped_with(result, reference::banner_lines() + opening_line("in.vsf") + c.pieces, 100));
        EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"in.vsf"});
    }
}

TEST(HeaderCheck, EveryPrefixOfAHeaderWithVersionBlockEndsAsDefined) {
    const bytes whole = header_with_block();
    ASSERT_EQ(whole.size(), version_block_end);
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE(length);
        const scoped_temp_dir dir;
        const run_result result = run_on(dir, std::span(whole).first(length));
        if (length >= marker_end) {
            expect_zero_machine_run(result, dir.path(),
                                    reference::banner_lines() + opening_line("in.vsf") + header_line(true));
            continue;
        }
        std::string pieces = check_start;
        if (length >= magic_end) {
            pieces += magic_accepted;
        }
        if (length >= version_end) {
            pieces += version_accepted;
        }
        if (length >= machine_end) {
            pieces += machine_accepted;
        }
        EXPECT_TRUE(stopped_with(result, reference::banner_lines() + opening_line("in.vsf") + pieces, 100));
        EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"in.vsf"});
    }
}

}  // namespace
}  // namespace memlens::testing
