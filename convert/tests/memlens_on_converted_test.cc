// The two steps a user takes: memlens-convert, then memlens on what it wrote.
// memlens must read the converted file completely and as the VIC-II saw the
// input: its report and its files are compared byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "convert/testing/convert_fixtures.h"
#include "convert/testing/run_convert.h"
#include "tests/builders/snapshot_bytes.h"
#include "tests/builders/vice_records.h"
#include "tests/reference/console_text.h"
#include "tests/reference/expected_files.h"
#include "tests/reference/file_forms.h"
#include "tests/reference/processing_report.h"
#include "tests/reference/vic_rules.h"
#include "tests/support/expected_text.h"
#include "tests/support/files.h"
#include "tests/support/run_memlens.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

using reference::file_form;

struct picture_case {
    const char* name;
    const char* machine;
    const vicii_kind* kind;
    std::uint8_t port_a;
    std::uint8_t direction;
    std::uint8_t d011;
    std::uint8_t d016;
    std::uint8_t d018;
    std::uint16_t bank;
    std::uint16_t bitmap;
    std::uint16_t screen;
    std::uint16_t character_set;
    file_form file;
};

const picture_case picture_cases[] = {
    {"x64 1.1 koala in bank $4000", "C64", &x64_vicii_1_1, 0x96, 0x3f, 0x3b, 0xd8, 0x18, 0x4000, 0x6000, 0x4400,
     0x4000 + 0x2000, file_form::koala},
    {"x64 1.3 hires in bank $8000", "C64", &x64_vicii_1_3, 0x95, 0x3f, 0x3b, 0xc8, 0x38, 0x8000, 0xa000, 0x8c00, 0xa000,
     file_form::hires},
    {"x64sc 1.1 text with the ROM character set", "C64SC", &x64sc_vicii_1_1, 0x97, 0x3f, 0x1b, 0xc8, 0x15, 0x0000,
     0x0000, 0x0400, 0x1000, file_form::petscii_without_character_set},
    {"x64sc 1.3 multicolour text in bank $c000", "C64SC", &x64sc_vicii_1_3, 0xc0, 0x3f, 0x1b, 0xd0, 0x20, 0xc000,
     0xc000, 0xc800, 0xc000, file_form::petscii_with_character_set},
    {"VIC-IISC 1.4 bank from pins that are inputs", "C64SC", &x64sc_viciisc_1_4, 0xc4, 0x3c, 0x3b, 0xd8, 0x18, 0x0000,
     0x2000, 0x0400, 0x2000, file_form::koala},
};

std::array<std::uint16_t, 8> sprite_addresses(const c64_machine& machine, std::uint16_t bank, std::uint16_t screen) {
    std::array<std::uint16_t, 8> sprites{};
    for (unsigned i = 0; i < sprites.size(); ++i) {
        sprites[i] = reference::sprite_address(bank, machine.ram[reference::sprite_pointer_address(screen, i)]);
    }
    return sprites;
}

reference::report_values report_of(const picture_case& each, const c64_machine& machine) {
    return {
        .bank = each.bank,
        .bitmap = each.bitmap,
        .screen = each.screen,
        .character_set = each.character_set,
        .d011 = each.d011,
        .d015 = machine.vic_registers[0x15],
        .d016 = each.d016,
        .d018 = each.d018,
        .d020 = machine.vic_registers[0x20],
        .d021 = machine.vic_registers[0x21],
        .sprites = sprite_addresses(machine, each.bank, each.screen),
    };
}

// The ROMs of the input come through as a record that memlens passes over.
std::string converted_reading_lines(bool with_roms) {
    return std::string(" reading module \"C64MEM\" (v0.0) 65565bytes -> reading...(65536b) done.\n") +
           (with_roms ? " reading module \"C64ROM\" (v0.0) 20502bytes -> skipping\n" : "") +
           " reading module \"VIC-II\" (v1.1) 1251bytes -> reading...(48b)(1000b) done.\n"
           " reading module \"CIA2\" (v2.2) 67bytes -> reading...(15b) done.\n"
           "reading done.\n"
           "\n";
}

convert_result convert_in(const scoped_temp_dir& dir, const std::string& input, const std::string& output) {
    convert_options options;
    options.arguments = {input, output};
    options.working_directory = dir.path();
    return run_convert_program(options);
}

TEST(TwoSteps, MemlensReadsEveryConvertedLayoutAsTheVicIiSawIt) {
    for (const picture_case& each : picture_cases) {
        SCOPED_TRACE(each.name);
        c64_pieces pieces = distinct_pieces();
        pieces.port_a = each.port_a;
        pieces.port_a_direction = each.direction;
        pieces.vic_registers[0x11] = each.d011;
        pieces.vic_registers[0x16] = each.d016;
        pieces.vic_registers[0x18] = each.d018;
        vice_header_fields header;
        header.machine = each.machine;
        const scoped_temp_dir dir;
        put_file(dir.file("game.vsf"), vice_snapshot_file(pieces, header, *each.kind, 1, 2, true));

        const convert_result converted = convert_in(dir, "game.vsf", "classic.vsf");
        ASSERT_EQ(converted.exit_status, 0) << converted.errors;
        const run_result result = run_memlens({"classic.vsf", "game"}, dir.path());

        const bool is_x64sc = std::string_view(each.machine) == "C64SC";
        const std::uint8_t port_a = static_cast<std::uint8_t>(
            (each.port_a & 0xfc) | (reference::port_a_pins(each.port_a, each.direction) & 0x03));
        const c64_machine machine = captured_machine(pieces, is_x64sc, port_a);
        const std::string picture_name = "game" + std::string(reference::row_of(each.file).suffix);
        const reference::report_values report = report_of(each, machine);
        const reference::block_addresses blocks = reference::blocks_of(report);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.output, reference::banner_lines() + opening_line("classic.vsf") + header_line(true) +
                                     converted_reading_lines(true) + reference::processing_report(report) +
                                     reference::written_text(each.file, picture_name) +
                                     reference::written_text(file_form::sprite_set, "game-spriteset.spr"));
        EXPECT_TRUE(
            holds_bytes(dir.file(picture_name), reference::expected_file_of(each.file, machine, blocks).content));
        EXPECT_TRUE(holds_bytes(dir.file("game-spriteset.spr"),
                                reference::expected_file_of(file_form::sprite_set, machine, blocks).content));
        EXPECT_EQ(names_in(dir.path()),
                  (std::set<std::string>{"game.vsf", "classic.vsf", picture_name, "game-spriteset.spr"}));
    }
}

// The part of memlens's report that comes from the machine, not from the
// records: from "processing..." to the end.
std::string from_processing(const std::string& output) {
    const std::size_t start = output.find("processing...\n");
    return start == std::string::npos ? std::string() : output.substr(start);
}

TEST(TwoSteps, AClassicSnapshotConvertedGivesMemlensTheSameReportAndFiles) {
    struct identity_case {
        const char* name;
        std::uint8_t d011;
        std::uint8_t d016;
        std::uint8_t d018;
        std::uint8_t port_a;
        bool has_version_block;
    };
    const identity_case cases[] = {
        {"koala", 0x3b, 0xd8, 0x18, 0x96, true},
        {"hires", 0x3b, 0xc8, 0x38, 0xc5, false},
        {"petscii with its character set", 0x1b, 0xd8, 0x1c, 0xc4, true},
        {"petscii in the ROM character set", 0x1b, 0x08, 0x14, 0xc7, false},
    };
    for (const identity_case& each : cases) {
        SCOPED_TRACE(each.name);
        c64_machine machine;
        machine.ram = pattern(65536, 12);
        const bytes registers = pattern(48, 30);
        std::copy(registers.begin(), registers.end(), machine.vic_registers.begin());
        machine.vic(0xd011) = each.d011;
        machine.vic(0xd016) = each.d016;
        machine.vic(0xd018) = each.d018;
        const bytes cia2 = pattern(15, 70);
        std::copy(cia2.begin(), cia2.end(), machine.cia2_registers.begin());
        machine.cia2_registers[0] = each.port_a;
        machine.cia2_registers[2] = 0x3f;
        const bytes colors = pattern(1000, 90);
        std::copy(colors.begin(), colors.end(), machine.color_ram.begin());
        snapshot_bytes original;
        original.machine(machine, each.has_version_block ? header_with_version_block() : header_fields{});

        const scoped_temp_dir first;
        const scoped_temp_dir second;
        put_file(first.file("game.vsf"), original.data());
        put_file(second.file("game.vsf"), original.data());
        const run_result direct = run_memlens({"game.vsf", "out"}, first.path());
        ASSERT_EQ(convert_in(second, "game.vsf", "classic.vsf").exit_status, 0);
        const run_result converted = run_memlens({"classic.vsf", "out"}, second.path());

        EXPECT_EQ(direct.exit_status, 0);
        EXPECT_EQ(converted.exit_status, 0);
        EXPECT_NE(from_processing(direct.output), "");
        EXPECT_EQ(from_processing(converted.output), from_processing(direct.output));
        EXPECT_NE(converted.output.find(header_line(each.has_version_block)), std::string::npos);
        std::set<std::string> outputs = names_in(first.path());
        outputs.erase("game.vsf");
        std::set<std::string> expected = outputs;
        expected.insert({"game.vsf", "classic.vsf"});
        EXPECT_EQ(names_in(second.path()), expected);
        EXPECT_EQ(outputs.size(), 2u);
        for (const std::string& name : outputs) {
            EXPECT_TRUE(holds_bytes(second.file(name), file_bytes(first.file(name)))) << name;
        }
    }
}

}  // namespace
}  // namespace memlens::testing
