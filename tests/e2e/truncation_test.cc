// Every truncation of a small complete snapshot, run inside this process:
// each prefix, from no byte to the whole file, ends with the exit status and
// the report that its length gives, and leaves exactly the files that such
// an end leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "driver/console.h"
#include "driver/program_entry.h"
#include "tests/builders/snapshot_bytes.h"
#include "tests/reference/console_text.h"
#include "tests/support/expected_run.h"
#include "tests/support/expected_text.h"
#include "tests/support/files.h"
#include "tests/support/run_memlens.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

// The header as the check reads it: magic 19, version 1 + 1, machine name
// 16, then 13 bytes read whether or not they are the version block's marker;
// the block itself is these 13 and 8 more.
constexpr std::size_t magic_end = 19;
constexpr std::size_t version_end = magic_end + 1 + 1;
constexpr std::size_t machine_end = version_end + 16;
constexpr std::size_t marker_end = machine_end + 13;
constexpr std::size_t version_block_end = machine_end + 13 + 8;
constexpr int exit_header_cut = 100;

// Module record header: name 16, major 1, minor 1, size 4.
constexpr std::size_t record_header_size = 16 + 1 + 1 + 4;
constexpr std::size_t ram_captured = 100;

// One record of the small snapshot, where it stands and what its captures
// take, each piece as an offset from the record's start and a length.
struct piece {
    std::size_t offset;
    std::size_t length;
};

struct record_layout {
    std::string name;
    std::uint8_t major;
    std::uint8_t minor;
    std::uint32_t size;
    std::size_t start;
    // In the order the line shows their counts.
    std::vector<piece> pieces;
};

// The small snapshot: VIC-II, CIA2 and last a C64MEM that declares only
// 100 bytes of RAM, so that its capture stops at the file's end. The
// registers choose bitmap and multicolour mode in bank $0000 with
// everything at $0000, so the RAM shows in both files. A register capture
// that stops short of $d011 gives a PETSCII screen instead, one that stops
// short of $d016 a hires picture.
struct small_snapshot {
    bytes content;
    bool has_version_block = false;
    std::array<std::uint8_t, 48> vic_registers{};
    std::array<std::uint8_t, 1000> color_ram{};
    std::array<std::uint8_t, 15> cia2_registers{};
    bytes ram;
    std::vector<record_layout> records;
};

small_snapshot make_small_snapshot(bool has_version_block) {
    small_snapshot snapshot;
    snapshot.has_version_block = has_version_block;
    const bytes vic = pattern(48, 3);
    std::copy(vic.begin(), vic.end(), snapshot.vic_registers.begin());
    snapshot.vic_registers[0x11] = 0x3b;
    snapshot.vic_registers[0x16] = 0x18;
    snapshot.vic_registers[0x18] = 0x00;
    const bytes colors = pattern(1000, 4);
    std::copy(colors.begin(), colors.end(), snapshot.color_ram.begin());
    const bytes cia2 = pattern(15, 5);
    std::copy(cia2.begin(), cia2.end(), snapshot.cia2_registers.begin());
    snapshot.cia2_registers[0] = 0x03;
    snapshot.ram = pattern(ram_captured, 6);

    snapshot_bytes builder;
    builder.header(has_version_block ? header_with_version_block() : header_fields{});
    const std::size_t vicii_start = builder.size();
    builder.vicii(snapshot.vic_registers, snapshot.color_ram);
    const std::size_t cia2_start = builder.size();
    builder.cia2(snapshot.cia2_registers);
    const std::size_t c64mem_start = builder.size();
    const bytes c64mem_bytes = first_bytes(c64mem_payload(snapshot.ram), 4 + ram_captured);
    const auto c64mem_size = static_cast<std::uint32_t>(record_header_size + c64mem_bytes.size());
    builder.module_declaring("C64MEM", c64mem_size, c64mem_bytes, 0, 0);
    snapshot.content = builder.data();
    snapshot.records = {
        {"VIC-II", 1, 1, 1251, vicii_start, {{vic_registers_record_offset, 48}, {color_ram_record_offset, 1000}}},
        {"CIA2", 2, 2, 67, cia2_start, {{cia2_registers_record_offset, 15}}},
        {"C64MEM", 0, 0, c64mem_size, c64mem_start, {{ram_record_offset, 65536}}},
    };
    return snapshot;
}

// How many bytes of a piece at `at` a file of `length` bytes delivers.
std::size_t delivered(std::size_t length, std::size_t at, std::size_t wanted) {
    if (length <= at) {
        return 0;
    }
    return std::min(length - at, wanted);
}

// The captures that a file of `length` bytes makes, over a machine of zeros.
c64_machine captured_machine(const small_snapshot& snapshot, std::size_t length) {
    c64_machine machine;
    const record_layout& vicii = snapshot.records[0];
    const record_layout& cia2 = snapshot.records[1];
    const record_layout& c64mem = snapshot.records[2];
    const std::size_t vic_count = delivered(length, vicii.start + vic_registers_record_offset, 48);
    const std::size_t color_count = delivered(length, vicii.start + color_ram_record_offset, 1000);
    const std::size_t cia2_count = delivered(length, cia2.start + cia2_registers_record_offset, 15);
    const std::size_t ram_count = delivered(length, c64mem.start + ram_record_offset, 65536);
    std::copy_n(snapshot.vic_registers.begin(), vic_count, machine.vic_registers.begin());
    std::copy_n(snapshot.color_ram.begin(), color_count, machine.color_ram.begin());
    std::copy_n(snapshot.cia2_registers.begin(), cia2_count, machine.cia2_registers.begin());
    std::copy_n(snapshot.ram.begin(), ram_count, machine.ram.begin());
    return machine;
}

// The lines of the records that a file of `length` bytes starts. A record
// whose header the file cuts short shows the bytes it has, the rest as 0,
// and is the last.
std::string module_lines(const small_snapshot& snapshot, std::size_t length) {
    std::string lines;
    for (const record_layout& record : snapshot.records) {
        if (length <= record.start) {
            break;
        }
        const std::size_t header_left = std::min(length - record.start, record_header_size);
        const std::string shown_name = record.name.substr(0, std::min<std::size_t>(header_left, 16));
        const unsigned major = header_left > 16 ? record.major : 0;
        const unsigned minor = header_left > 17 ? record.minor : 0;
        std::uint32_t size = 0;
        for (std::size_t byte = 0; byte + 18 < header_left; ++byte) {
            size |= record.size & (0xffu << (8 * byte));
        }
        lines += " reading module \"" + shown_name + "\" (v" + std::to_string(major) + "." + std::to_string(minor) +
                 ") " + std::to_string(size) + "bytes";
        if (shown_name == record.name) {
            lines += " -> reading...";
            for (const piece& taken : record.pieces) {
                lines += "(" + std::to_string(delivered(length, record.start + taken.offset, taken.length)) + "b)";
            }
            lines += " done.\n";
        } else {
            lines += " -> skipping\n";
        }
        if (header_left < record_header_size) {
            break;
        }
    }
    return lines;
}

// The header line as far as a file of `length` bytes, too short for the
// check, lets it get.
std::string header_part(std::size_t length) {
    std::string part = "snapshot header check: ";
    if (length >= magic_end) {
        part += "VICE snapshot file (ok)";
    }
    if (length >= version_end) {
        part += ", version 1.1 (ok)";
    }
    if (length >= machine_end) {
        part += ", machine: \"C64\" (ok)";
    }
    return part;
}

struct in_process_run {
    run_result result;
    std::string input;
    std::string output_base_name;
};

// Runs the program on the first `length` bytes of `content` as in.vsf in
// `dir`, its console on the file "console" there. Leaves the console on
// standard output again, as the other tests of this process expect it.
in_process_run run_prefix(const scoped_temp_dir& dir, std::span<const std::uint8_t> content, std::size_t length) {
    in_process_run run;
    run.input = dir.file("in.vsf");
    run.output_base_name = dir.file("out");
    put_file(run.input, content.first(length));
    const std::string console_name = dir.file("console");
    const int console_fd = ::open(console_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(console_fd, 0) << "cannot create " << console_name;
    const char* const argv[] = {"memlens", run.input.c_str(), run.output_base_name.c_str(), nullptr};
    run.result.exit_status = run_program(3, argv, console_fd);
    ::close(console_fd);
    the_console().attach(1);
    const bytes text = file_bytes(console_name);
    run.result.output.assign(text.begin(), text.end());
    return run;
}

void check_every_prefix(const small_snapshot& snapshot) {
    for (std::size_t length = 0; length <= snapshot.content.size(); ++length) {
        SCOPED_TRACE("the first " + std::to_string(length) + " bytes");
        const scoped_temp_dir dir;
        const in_process_run run = run_prefix(dir, snapshot.content, length);
        const std::string before_header = reference::banner_lines() + opening_line(run.input);
        std::set<std::string> names = {"in.vsf", "console"};
        if (length < marker_end) {
            EXPECT_TRUE(stopped_with(run.result, before_header + header_part(length), exit_header_cut));
            EXPECT_EQ(names_in(dir.path()), names);
        } else {
            const expected_run_end end = expected_end_of_run(captured_machine(snapshot, length), run.output_base_name);
            EXPECT_EQ(run.result.exit_status, 0);
            EXPECT_EQ(run.result.output, before_header + header_line(snapshot.has_version_block) +
                                             module_lines(snapshot, length) + end.text);
            for (const written_file& file : end.files) {
                names.insert(file.name.substr(dir.path().size() + 1));
                EXPECT_TRUE(holds_bytes(file.name, file.content));
            }
            EXPECT_EQ(names_in(dir.path()), names);
        }
        // The first prefix that fails says enough; the ones behind it would
        // mostly repeat it.
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

TEST(Truncation, EveryPrefixOfASnapshotEndsAsItsLengthGives) {
    const small_snapshot snapshot = make_small_snapshot(false);
    ASSERT_EQ(snapshot.content.size(), machine_end + 1251 + 67 + record_header_size + 4 + ram_captured);
    check_every_prefix(snapshot);
}

TEST(Truncation, EveryPrefixOfASnapshotWithTheVersionBlockEndsAsItsLengthGives) {
    // Prefixes that end inside the block's last 8 bytes pass the check and
    // read no record: the scan starts at offset 58.
    const small_snapshot snapshot = make_small_snapshot(true);
    ASSERT_EQ(snapshot.records.front().start, version_block_end);
    check_every_prefix(snapshot);
}

}  // namespace
}  // namespace memlens::testing
