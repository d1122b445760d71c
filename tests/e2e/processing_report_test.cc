// The processing report of complete runs, in every video mode: the whole
// console text and every file, byte for byte.
#include "tests/reference/processing_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "tests/builders/snapshot_bytes.h"
#include "tests/reference/console_text.h"
#include "tests/reference/expected_files.h"
#include "tests/reference/file_forms.h"
#include "tests/support/expected_text.h"
#include "tests/support/files.h"
#include "tests/support/run_memlens.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

using reference::file_form;

struct register_values {
    std::uint8_t dd00;
    std::uint8_t d011;
    std::uint8_t d015;
    std::uint8_t d016;
    std::uint8_t d018;
    std::uint8_t d020;
    std::uint8_t d021;
};

struct report_case {
    const char* name;
    register_values registers;
    // Where the case puts the eight sprite pointers, and what they are.
    std::uint16_t pointer_address;
    std::array<std::uint8_t, 8> pointers;
    reference::report_values report;
    file_form written;
};

c64_machine machine_of(const report_case& row) {
    c64_machine machine;
    machine.ram = pattern(65536, 29);
    std::copy(row.pointers.begin(), row.pointers.end(), machine.ram.begin() + row.pointer_address);
    const bytes colors = pattern(1000, 200);  // upper four bits set in many
    std::copy(colors.begin(), colors.end(), machine.color_ram.begin());
    const bytes vic_filler = pattern(48, 37);
    std::copy(vic_filler.begin(), vic_filler.end(), machine.vic_registers.begin());
    const bytes cia2_filler = pattern(15, 43);
    std::copy(cia2_filler.begin(), cia2_filler.end(), machine.cia2_registers.begin());
    machine.cia2_registers[0] = row.registers.dd00;
    machine.vic(0xd011) = row.registers.d011;
    machine.vic(0xd015) = row.registers.d015;
    machine.vic(0xd016) = row.registers.d016;
    machine.vic(0xd018) = row.registers.d018;
    machine.vic(0xd020) = row.registers.d020;
    machine.vic(0xd021) = row.registers.d021;
    return machine;
}

// clang-format off
const report_case cases[] = {
    {"multicolour bitmap in bank $4000, register bytes $ff",
     {0x96, 0x3b, 0xff, 0xd8, 0x18, 0xff, 0x00},
     0x47f8,
     {0x80, 0x00, 0xff, 0x01, 0x7f, 0x40, 0x20, 0x10},
     {0x4000, 0x6000, 0x4400, 0x6000, 0x3b, 0xff, 0xd8, 0x18, 0xff, 0x00,
      {0x6000, 0x4000, 0x7fc0, 0x4040, 0x5fc0, 0x5000, 0x4800, 0x4400}},
     file_form::koala},
    {"hires bitmap in bank $0000",
     {0xff, 0x3b, 0x00, 0xc8, 0x38, 0x0b, 0x0c},
     0x0ff8,
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07},
     {0x0000, 0x2000, 0x0c00, 0x2000, 0x3b, 0x00, 0xc8, 0x38, 0x0b, 0x0c,
      {0x0000, 0x0040, 0x0080, 0x00c0, 0x0100, 0x0140, 0x0180, 0x01c0}},
     file_form::hires},
    {"text screen at the top of bank $c000 with its character set in RAM",
     {0xfc, 0x1b, 0x81, 0x08, 0xfe, 0xf1, 0x0f},
     0xfff8,
     {0xff, 0xfe, 0x00, 0x01, 0x80, 0x7f, 0xc0, 0x3f},
     {0xc000, 0xe000, 0xfc00, 0xf800, 0x1b, 0x81, 0x08, 0xfe, 0xf1, 0x0f,
      {0xffc0, 0xff80, 0xc000, 0xc040, 0xe000, 0xdfc0, 0xf000, 0xcfc0}},
     file_form::petscii_with_character_set},
    {"multicolour text screen with the ROM character set in bank $8000",
     {0x95, 0x1b, 0x3c, 0xd8, 0x17, 0x00, 0xff},
     0x87f8,
     {0x00, 0x01, 0x80, 0xff, 0x10, 0x11, 0x12, 0x13},
     {0x8000, 0x8000, 0x8400, 0x9800, 0x1b, 0x3c, 0xd8, 0x17, 0x00, 0xff,
      {0x8000, 0x8040, 0xa000, 0xbfc0, 0x8400, 0x8440, 0x8480, 0x84c0}},
     file_form::petscii_without_character_set},
};
// clang-format on

TEST(ProcessingReport, CompleteRunsReportTheDerivedState) {
    for (const report_case& row : cases) {
        SCOPED_TRACE(row.name);
        const scoped_temp_dir dir;
        const c64_machine machine = machine_of(row);
        snapshot_bytes snapshot;
        snapshot.machine(machine);
        put_file(dir.file("in.vsf"), snapshot.data());

        const run_result result = run_memlens({"in.vsf", "out"}, dir.path());

        const std::string picture_name = "out" + std::string(reference::row_of(row.written).suffix);
        const reference::block_addresses blocks = reference::blocks_of(row.report);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.output, reference::banner_lines() + opening_line("in.vsf") + header_line(false) +
                                     machine_reading_lines() + reference::processing_report(row.report) +
                                     reference::written_text(row.written, picture_name) +
                                     reference::written_text(file_form::sprite_set, "out-spriteset.spr"));
        EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"in.vsf", picture_name, "out-spriteset.spr"}));
        EXPECT_TRUE(
            holds_bytes(dir.file(picture_name), reference::expected_file_of(row.written, machine, blocks).content));
        EXPECT_TRUE(holds_bytes(dir.file("out-spriteset.spr"),
                                reference::expected_file_of(file_form::sprite_set, machine, blocks).content));
    }
}

TEST(ProcessingReport, TheReportBlockLineByLine) {
    // The first case once more, its report written out in full, so that the
    // labels and the widening of bytes are pinned here as well as in the
    // shared expected text.
    const scoped_temp_dir dir;
    const c64_machine machine = machine_of(cases[0]);
    snapshot_bytes snapshot;
    snapshot.machine(machine);
    put_file(dir.file("in.vsf"), snapshot.data());

    const run_result result = run_memlens({"in.vsf", "out"}, dir.path());

    const std::string report =
        "processing...\n"
        " addr_vicbank = $4000\n"
        " addr_bitmap = $6000\n"
        " addr_screen = $4400\n"
        " addr_font = $6000\n"
        " $d011 = $003b\n"
        " $d015 = $00ff\n"
        " $d016 = $00d8\n"
        " $d018 = $0018\n"
        " $d020 = $00ff\n"
        " $d021 = $0000\n"
        " value_sprite1_memory = $6000\n"
        " value_sprite2_memory = $4000\n"
        " value_sprite3_memory = $7fc0\n"
        " value_sprite4_memory = $4040\n"
        " value_sprite5_memory = $5fc0\n"
        " value_sprite6_memory = $5000\n"
        " value_sprite7_memory = $4800\n"
        " value_sprite8_memory = $4400\n"
        "processing done.\n"
        "\n";
    EXPECT_EQ(result.exit_status, 0);
    const std::string before =
        reference::banner_lines() + opening_line("in.vsf") + header_line(false) + machine_reading_lines();
    ASSERT_GE(result.output.size(), before.size() + report.size());
    EXPECT_EQ(result.output.substr(0, before.size()), before);
    EXPECT_EQ(result.output.substr(before.size(), report.size()), report);
    EXPECT_EQ(result.output.substr(before.size() + report.size()),
              reference::written_text(file_form::koala, "out-koala.kla") +
                  reference::written_text(file_form::sprite_set, "out-spriteset.spr"));
}

}  // namespace
}  // namespace memlens::testing
