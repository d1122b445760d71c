// The module scan as a user sees it: one line per record, byte for byte,
// for well-formed, odd and cut-off records, and the run that follows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tests/support/expected_files.h"
#include "tests/support/expected_text.h"
#include "tests/support/files.h"
#include "tests/support/run_memlens.h"
#include "tests/support/temp_dir.h"
#include "tools/snapshot_bytes.h"

namespace memlens::testing {
namespace {

// What a case leaves captured, and the processing report that follows
// from it. Every case stays in text mode with its character set in RAM, so
// each run writes the PETSCII file with the font and the sprite set.
struct outcome {
    c64_machine machine;
    report_values report;
};

struct scan_case {
    std::string name;
    bytes file;
    bool has_version_block = false;
    // The lines between the header line and "reading done.".
    std::string module_lines;
    outcome expected;
};

// The report of a machine whose VIC-II registers are all zero: everything
// at the bank's start, sprites too unless `sprites` says otherwise.
report_values report_in_bank(std::uint16_t bank) {
    report_values report;
    report.vicbank = bank;
    report.bitmap = bank;
    report.screen = bank;
    report.font = bank;
    report.sprites.fill(bank);
    return report;
}

outcome untouched() {
    return {c64_machine{}, report_in_bank(0xc000)};
}

// RAM for the C64MEM records: sprite pointers at $c3f8 (screen $c000) and
// at $c7f8 (screen $c400), the rest a pattern.
const std::array<std::uint8_t, 8> pointers_at_c3f8 = {0x00, 0x01, 0x02, 0x10, 0x20, 0x40, 0x80, 0xff};
const std::array<std::uint16_t, 8> sprites_at_c3f8 = {0xc000, 0xc040, 0xc080, 0xc400,
                                                      0xc800, 0xd000, 0xe000, 0xffc0};
const std::array<std::uint8_t, 8> pointers_at_c7f8 = {0xff, 0x80, 0x40, 0x20, 0x10, 0x02, 0x01, 0x00};
const std::array<std::uint16_t, 8> sprites_at_c7f8 = {0xffc0, 0xe000, 0xd000, 0xc800,
                                                      0xc400, 0xc080, 0xc040, 0xc000};

bytes scan_ram() {
    bytes ram = pattern(65536, 5);
    std::copy(pointers_at_c3f8.begin(), pointers_at_c3f8.end(), ram.begin() + 0xc3f8);
    std::copy(pointers_at_c7f8.begin(), pointers_at_c7f8.end(), ram.begin() + 0xc7f8);
    return ram;
}

// A machine whose RAM came whole from a C64MEM record and nothing else.
outcome ram_only(const bytes& ram) {
    outcome result = untouched();
    result.machine.ram = ram;
    result.report.sprites = sprites_at_c3f8;
    return result;
}


// A CIA2 payload of 45 bytes whose port A byte is `port_a`.
bytes cia2_payload(std::uint8_t port_a) {
    bytes payload = pattern(45, 17);
    payload[0] = port_a;
    return payload;
}

// A VIC-II payload of `size` bytes with the colour RAM at payload offset
// 43 and the registers at 1119.
bytes vicii_payload(const std::array<std::uint8_t, 48>& registers, const std::array<std::uint8_t, 1000>& colors,
                    std::size_t size) {
    bytes payload = pattern(size, 23);
    std::copy(colors.begin(), colors.end(), payload.begin() + 43);
    std::copy(registers.begin(), registers.end(), payload.begin() + 1119);
    return payload;
}

std::array<std::uint8_t, 16> name_field(std::string_view text) {
    std::array<std::uint8_t, 16> field{};
    std::copy_n(text.begin(), std::min(text.size(), field.size()), field.begin());
    return field;
}

bytes first_bytes(const snapshot_bytes& records, std::size_t length) {
    return bytes(records.data().begin(), records.data().begin() + static_cast<std::ptrdiff_t>(length));
}

header_fields with_version_block() {
    header_fields fields;
    fields.has_version_block = true;
    return fields;
}

const std::string keyboard_line = " reading module \"KEYBOARD\" (v1.1) 118bytes -> skipping\n";
const std::string maincpu_line = " reading module \"MAINCPU\" (v1.1) 69bytes -> skipping\n";

// Runs memlens on the snapshot in `dir` and checks everything the run
// leaves: the console, the exit status and both files.
void expect_run(const scoped_temp_dir& dir, bool has_version_block, const std::string& module_lines,
                const outcome& expected) {
    const run_result result = run_memlens({"in.vsf", "out"}, dir.path());
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, banner_lines() + opening_line("in.vsf") + header_line(has_version_block) +
                                 module_lines + "reading done.\n\n" + processing_report(expected.report) +
                                 petscii_lines("out-petscii.bin", true) + sprite_lines("out-spriteset.spr"));
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"in.vsf", "out-petscii.bin", "out-spriteset.spr"}));
    EXPECT_TRUE(holds_bytes(dir.file("out-petscii.bin"),
                            petscii_file(expected.machine, expected.report.font, expected.report.screen)));
    EXPECT_TRUE(holds_bytes(dir.file("out-spriteset.spr"), sprite_file(expected.machine, expected.report.sprites)));
}

std::vector<scan_case> scan_cases() {
    const bytes ram = scan_ram();
    std::vector<scan_case> cases;

    {
        // The three captured records complete: CIA2 of 100 bytes and VIC-II
        // of 1189, the smallest that holds its pieces whole.
        std::array<std::uint8_t, 48> vic{};
        const bytes vic_filler = pattern(48, 9);
        std::copy(vic_filler.begin(), vic_filler.end(), vic.begin());
        vic[0x11] = 0x1b;
        vic[0x15] = 0xff;
        vic[0x16] = 0xc8;
        vic[0x18] = 0x12;  // screen $c400, font $c800
        vic[0x20] = 0x0e;
        vic[0x21] = 0x06;
        std::array<std::uint8_t, 1000> colors{};
        const bytes color_filler = pattern(1000, 13);
        std::copy(color_filler.begin(), color_filler.end(), colors.begin());
        bytes cia2 = pattern(78, 19);
        cia2[0] = 0xfc;  // bank $c000: bits 2-7 play no part
        snapshot_bytes snapshot;
        snapshot.header()
            .c64mem(ram)
            .module("CIA2", cia2)
            .module("VIC-II", vicii_payload(vic, colors, 1167))
            .other_module("KEYBOARD", 96);
        outcome expected = ram_only(ram);
        expected.machine.vic_registers = vic;
        expected.machine.color_ram = colors;
        expected.report.screen = 0xc400;
        expected.report.font = 0xc800;
        expected.report.d011 = 0x1b;
        expected.report.d015 = 0xff;
        expected.report.d016 = 0xc8;
        expected.report.d018 = 0x12;
        expected.report.d020 = 0x0e;
        expected.report.d021 = 0x06;
        expected.report.sprites = sprites_at_c7f8;
        cases.push_back({"the three captured records complete", snapshot.data(), false,
                         " reading module \"C64MEM\" (v0.0) 65565bytes -> reading...(65536b) done.\n"
                         " reading module \"CIA2\" (v1.1) 100bytes -> reading...(15b) done.\n"
                         " reading module \"VIC-II\" (v1.1) 1189bytes -> reading...(48b)(1000b) done.\n" +
                             keyboard_line,
                         expected});
    }

    // Names that differ from the three in case or length are passed over,
    // however many bytes their records hold.
    struct skipped_name {
        const char* label;
        std::array<std::uint8_t, 16> field;
        bytes payload;
        std::string line;
    };
    const std::array<std::uint8_t, 48> no_registers{};
    const std::array<std::uint8_t, 1000> no_colors{};
    const skipped_name skipped_names[] = {
        {"C64MEM in lower case", name_field("c64mem"), c64mem_payload(ram),
         " reading module \"c64mem\" (v1.1) 65565bytes -> skipping\n"},
        {"C64MEM and a blank", name_field("C64MEM "), c64mem_payload(ram),
         " reading module \"C64MEM \" (v1.1) 65565bytes -> skipping\n"},
        {"16 bytes beginning with C64MEM", name_field("C64MEMC64MEMC64M"), c64mem_payload(ram),
         " reading module \"C64MEMC64MEMC64M\" (v1.1) 65565bytes -> skipping\n"},
        {"VIC-II in lower case", name_field("vic-ii"), vicii_payload(no_registers, no_colors, 1229),
         " reading module \"vic-ii\" (v1.1) 1251bytes -> skipping\n"},
        {"CIA", name_field("CIA"), cia2_payload(0x01), " reading module \"CIA\" (v1.1) 67bytes -> skipping\n"},
        {"CIA2 and a blank", name_field("CIA2 "), cia2_payload(0x01),
         " reading module \"CIA2 \" (v1.1) 67bytes -> skipping\n"},
        {"16 bytes without NUL", name_field("ABCDEFGHIJKLMNOP"), pattern(47, 3),
         " reading module \"ABCDEFGHIJKLMNOP\" (v1.1) 69bytes -> skipping\n"},
    };
    for (const skipped_name& skipped : skipped_names) {
        snapshot_bytes snapshot;
        snapshot.header()
            .module_named_by_field(skipped.field, static_cast<std::uint32_t>(22 + skipped.payload.size()),
                                   skipped.payload)
            .other_module("KEYBOARD", 96);
        cases.push_back({std::string("skipped: ") + skipped.label, snapshot.data(), false,
                         skipped.line + keyboard_line, untouched()});
    }
    {
        snapshot_bytes snapshot;
        snapshot.header()
            .module_named_by_field(name_field(std::string_view("CIA2\0junk", 9)), 67, cia2_payload(0x02))
            .other_module("KEYBOARD", 96);
        cases.push_back({"CIA2, NUL and other bytes is CIA2", snapshot.data(), false,
                         " reading module \"CIA2\" (v1.1) 67bytes -> reading...(15b) done.\n" + keyboard_line,
                         {c64_machine{}, report_in_bank(0x4000)}});
    }

    // The module version only shows in the line.
    for (const auto& [major, minor, version] : {std::tuple<std::uint8_t, std::uint8_t, const char*>{0, 0, "0.0"},
                                                {9, 9, "9.9"},
                                                {255, 255, "255.255"}}) {
        snapshot_bytes snapshot;
        snapshot.header().module("C64MEM", c64mem_payload(ram), major, minor).other_module("KEYBOARD", 96);
        cases.push_back({std::string("C64MEM of module version ") + version, snapshot.data(), false,
                         std::string(" reading module \"C64MEM\" (v") + version +
                             ") 65565bytes -> reading...(65536b) done.\n" + keyboard_line,
                         ram_only(ram)});
    }

    {
        snapshot_bytes snapshot;
        snapshot.header().module_declaring("MAINCPU", 0xffffffff, pattern(47, 1)).c64mem(ram);
        cases.push_back({"a size of FF FF FF FF ends the scan", snapshot.data(), false,
                         " reading module \"MAINCPU\" (v1.1) 4294967295bytes -> skipping\n", untouched()});
    }
    {
        snapshot_bytes snapshot;
        snapshot.header()
            .module_declaring("C64MEM", 0xffffffff, c64mem_payload(ram), 0, 0)
            .module("CIA2", cia2_payload(0x01));
        cases.push_back({"C64MEM of size FF FF FF FF is captured, then the scan ends", snapshot.data(), false,
                         " reading module \"C64MEM\" (v0.0) 4294967295bytes -> reading...(65536b) done.\n",
                         ram_only(ram)});
    }
    {
        snapshot_bytes c64mem;
        c64mem.c64mem(ram);
        snapshot_bytes snapshot;
        snapshot.header().append(first_bytes(c64mem, 1026));
        outcome expected = untouched();
        std::copy_n(ram.begin(), 1000, expected.machine.ram.begin());
        cases.push_back({"C64MEM cut off 1026 bytes after its start", snapshot.data(), false,
                         " reading module \"C64MEM\" (v0.0) 65565bytes -> reading...(1000b) done.\n", expected});
    }
    {
        // Registers from S + 1141, inside the record behind; colour RAM from
        // S + 65, running on into it; the scan goes on at S + 200.
        bytes behind(2000, 0);
        const std::size_t registers_in_behind = 1141 - 200 - 22;
        behind[registers_in_behind + 0x15] = 0x0d;
        behind[registers_in_behind + 0x20] = 0x0b;
        behind[registers_in_behind + 0x21] = 0x0c;
        snapshot_bytes records;
        records.module_declaring("VIC-II", 200, pattern(178, 61)).module("BEHIND", behind);
        snapshot_bytes snapshot;
        snapshot.header().append(records.data());
        outcome expected = untouched();
        std::copy_n(records.data().begin() + 65, 1000, expected.machine.color_ram.begin());
        expected.machine.vic(0xd020) = 0x0b;
        expected.report.d015 = 0x0d;
        expected.report.d020 = 0x0b;
        expected.report.d021 = 0x0c;
        cases.push_back({"VIC-II declaring 200 bytes", snapshot.data(), false,
                         " reading module \"VIC-II\" (v1.1) 200bytes -> reading...(48b)(1000b) done.\n"
                         " reading module \"BEHIND\" (v1.1) 2022bytes -> skipping\n",
                         expected});
    }
    {
        // Port A is the first byte of the next record: 'M', bank $8000.
        snapshot_bytes snapshot;
        snapshot.header().module_declaring("CIA2", 22, {}).other_module("MAINCPU", 47);
        cases.push_back({"CIA2 of size 22", snapshot.data(), false,
                         " reading module \"CIA2\" (v1.1) 22bytes -> reading...(15b) done.\n" + maincpu_line,
                         {c64_machine{}, report_in_bank(0x8000)}});
    }
    {
        std::array<std::uint8_t, 48> first_vic{};
        first_vic[0x11] = 0x3b;  // bitmap mode, had it been kept
        first_vic[0x18] = 0x12;
        first_vic[0x20] = 0x01;
        std::array<std::uint8_t, 48> second_vic{};
        second_vic[0x11] = 0x1b;
        second_vic[0x20] = 0x02;
        second_vic[0x21] = 0x03;
        std::array<std::uint8_t, 1000> first_colors{};
        first_colors.fill(0x11);
        std::array<std::uint8_t, 1000> second_colors{};
        const bytes color_filler = pattern(1000, 2);
        std::copy(color_filler.begin(), color_filler.end(), second_colors.begin());
        snapshot_bytes snapshot;
        snapshot.header().vicii(first_vic, first_colors).vicii(second_vic, second_colors);
        outcome expected = untouched();
        expected.machine.vic_registers = second_vic;
        expected.machine.color_ram = second_colors;
        expected.report.d011 = 0x1b;
        expected.report.d020 = 0x02;
        expected.report.d021 = 0x03;
        const std::string vicii_line =
            " reading module \"VIC-II\" (v1.1) 1251bytes -> reading...(48b)(1000b) done.\n";
        cases.push_back({"two VIC-II records: the second wins", snapshot.data(), false, vicii_line + vicii_line,
                         expected});
    }
    {
        const bytes second_ram = pattern(65536, 8);
        snapshot_bytes second;
        second.c64mem(second_ram);
        snapshot_bytes snapshot;
        snapshot.header().c64mem(ram).append(first_bytes(second, 26 + 16));
        bytes expected_ram = ram;
        std::copy_n(second_ram.begin(), 16, expected_ram.begin());
        cases.push_back({"a second C64MEM that delivers 16 bytes", snapshot.data(), false,
                         " reading module \"C64MEM\" (v0.0) 65565bytes -> reading...(65536b) done.\n"
                         " reading module \"C64MEM\" (v0.0) 65565bytes -> reading...(16b) done.\n",
                         ram_only(expected_ram)});
    }

    // A size inside the record's own header: the scan reads a record from
    // S + size. Worked out from the bytes of XMODULE and KEYBOARD:
    //   size 1: name = bytes 1-16 ("MODULE"), major = byte 17 (1), minor =
    //     byte 18 (the size's low byte, 1), size = bytes 19-22: 00 00 00 'K';
    //     the next position lies beyond the end.
    //   size 21: name = bytes 21-36, the first a NUL, major = byte 37 (0),
    //     minor = byte 38 (KEYBOARD's major, 1), size = bytes 39-42:
    //     01 76 00 00, which lies beyond the end too.
    struct inside_header {
        std::uint32_t size;
        std::string lines;
    };
    const inside_header inside_headers[] = {
        {1,
         " reading module \"XMODULE\" (v1.1) 1bytes -> skipping\n"
         " reading module \"MODULE\" (v1.1) 1258291200bytes -> skipping\n"},
        {21,
         " reading module \"XMODULE\" (v1.1) 21bytes -> skipping\n"
         " reading module \"\" (v0.1) 30209bytes -> skipping\n"},
    };
    for (const inside_header& inside : inside_headers) {
        snapshot_bytes snapshot;
        snapshot.header().module_declaring("XMODULE", inside.size, {}).other_module("KEYBOARD", 96);
        cases.push_back({"a size of " + std::to_string(inside.size), snapshot.data(), false, inside.lines,
                         untouched()});
    }
    {
        snapshot_bytes snapshot;
        snapshot.header().module_declaring("NULLSIZE", 0, {}).other_module("KEYBOARD", 96);
        cases.push_back({"a size of 0 ends the scan", snapshot.data(), false,
                         " reading module \"NULLSIZE\" (v1.1) 0bytes -> skipping\n", untouched()});
    }

    // A header cut short: the bytes the file lacks read as 0, the captures
    // deliver nothing, and the scan ends.
    struct cut_header {
        const char* name;
        std::size_t left;
        std::string line;
    };
    const cut_header cut_headers[] = {
        {"C64MEM", 1, " reading module \"C\" (v0.0) 0bytes -> skipping\n"},
        {"CIA2", 4, " reading module \"CIA2\" (v0.0) 0bytes -> reading...(0b) done.\n"},
        {"C64MEM", 15, " reading module \"C64MEM\" (v0.0) 0bytes -> reading...(0b) done.\n"},
        {"C64MEM", 16, " reading module \"C64MEM\" (v0.0) 0bytes -> reading...(0b) done.\n"},
        {"C64MEM", 17, " reading module \"C64MEM\" (v9.0) 0bytes -> reading...(0b) done.\n"},
        {"VIC-II", 18, " reading module \"VIC-II\" (v9.8) 0bytes -> reading...(0b)(0b) done.\n"},
        {"C64MEM", 18, " reading module \"C64MEM\" (v9.8) 0bytes -> reading...(0b) done.\n"},
        {"C64MEM", 20, " reading module \"C64MEM\" (v9.8) 513bytes -> reading...(0b) done.\n"},
        {"C64MEM", 21, " reading module \"C64MEM\" (v9.8) 197121bytes -> reading...(0b) done.\n"},
    };
    for (const cut_header& cut : cut_headers) {
        snapshot_bytes record;
        record.module_declaring(cut.name, 0x04030201, {}, 9, 8);
        snapshot_bytes snapshot;
        snapshot.header(with_version_block()).append(first_bytes(record, cut.left));
        cases.push_back({std::string(cut.name) + " header with " + std::to_string(cut.left) + " bytes left",
                         snapshot.data(), true, cut.line, untouched()});
    }
    {
        snapshot_bytes snapshot;
        snapshot.header(with_version_block());
        cases.push_back({"nothing behind the header", snapshot.data(), true, "", untouched()});
        snapshot_bytes cut;
        cut.append(first_bytes(snapshot, 50));
        cases.push_back({"the file ends inside the version block", cut.data(), true, "", untouched()});
    }
    {
        snapshot_bytes snapshot;
        snapshot.header(with_version_block()).module("CIA2", cia2_payload(0x01), 2, 2).other_module("KEYBOARD", 96);
        cases.push_back({"the scan starts behind the version block", snapshot.data(), true,
                         " reading module \"CIA2\" (v2.2) 67bytes -> reading...(15b) done.\n" + keyboard_line,
                         {c64_machine{}, report_in_bank(0x8000)}});
    }
    return cases;
}

TEST(ModuleScanRun, EachRecordGivesItsLine) {
    for (const scan_case& row : scan_cases()) {
        SCOPED_TRACE(row.name);
        const scoped_temp_dir dir;
        put_file(dir.file("in.vsf"), row.file);
        expect_run(dir, row.has_version_block, row.module_lines, row.expected);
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
    expect_run(dir, false, maincpu_line + " reading module \"FARJUMP\" (v1.1) 4294967295bytes -> skipping\n",
               untouched());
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
    snapshot_bytes far;
    far.module_declaring("CIA2", 0xffffffff, cia2_payload(0x02));
    const int fd = ::open(dir.file("in.vsf").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const ssize_t written = ::pwrite(fd, far.data().data(), far.size(), static_cast<off_t>(far_record));
    ::close(fd);
    ASSERT_EQ(written, static_cast<ssize_t>(far.size()));
    extend_file(dir.file("in.vsf"), 6 * gib);
    expect_run(dir, false,
               " reading module \"FARJUMP\" (v1.1) 4294967295bytes -> skipping\n"
               " reading module \"CIA2\" (v1.1) 4294967295bytes -> reading...(15b) done.\n",
               {c64_machine{}, report_in_bank(0x4000)});
}

}  // namespace
}  // namespace memlens::testing
