// The reference model's own contracts, pinned with values worked out by
// hand: the sizes and parts of every file form, and the analysis of a few
// machines. Both oracles lean on these, so a slip here would move them
// together.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/builders/snapshot_bytes.h"
#include "tests/reference/expected_files.h"
#include "tests/reference/file_forms.h"
#include "tests/reference/video_analysis.h"

namespace memlens::reference {
namespace {

struct form_case {
    file_form form;
    std::size_t size;
    // The part that holds the file's last byte, and where it comes from.
    const char* last_part;
    const char* last_source;
};

const form_case form_cases[] = {
    {file_form::koala, 10003, "background colour", "$d021"},
    {file_form::hires, 9003, "border colour", "$d020"},
    {file_form::petscii_with_character_set, 4051, "border colour", "$d020"},
    {file_form::petscii_without_character_set, 2003, "border colour", "$d020"},
    {file_form::sprite_set, 514, "filler of sprite 8", "constant 0"},
};

TEST(ReferenceFiles, EachFormHasItsSizeAndPartsThatCoverItWithoutAGap) {
    c64_machine machine;
    machine.ram = pattern(65536, 3);
    machine.vic(0xd020) = 0x0e;
    machine.vic(0xd021) = 0x06;
    const block_addresses blocks = {.bitmap = 0x2000, .screen = 0x0400, .character_set = 0x3800, .sprites = {}};
    for (const form_case& row : form_cases) {
        SCOPED_TRACE(std::string(row_of(row.form).kind) + std::string(row_of(row.form).suffix));
        const expected_file file = expected_file_of(row.form, machine, blocks);
        EXPECT_EQ(file.content.size(), row.size);
        const std::uint16_t load_address = row_of(row.form).load_address;
        EXPECT_EQ(file.content[0], load_address & 0xffu);
        EXPECT_EQ(file.content[1], load_address >> 8);
        std::size_t next = 0;
        for (const file_part& part : file.parts) {
            EXPECT_EQ(part.offset, next) << part.what;
            next = part.offset + part.length;
        }
        EXPECT_EQ(next, file.content.size());
        const file_part& last = part_at(file, file.content.size() - 1);
        EXPECT_EQ(last.what, row.last_part);
        EXPECT_EQ(last.source, row.last_source);
    }
}

TEST(ReferenceFiles, ABlockPastTheRamIsTheCallersMistake) {
    const c64_machine machine;
    EXPECT_THROW(expected_file_of(file_form::hires, machine, {.bitmap = 0xe100}), std::out_of_range);
}

struct analysis_case {
    const char* name;
    std::uint8_t port_a;
    std::uint8_t d011;
    std::uint8_t d016;
    std::uint8_t d018;
    std::uint16_t pointer_address;
    std::uint8_t first_pointer;
    report_values report;
    file_form image;
};

// clang-format off
const analysis_case analysis_cases[] = {
    {"koala in bank $4000", 0x02, 0x3b, 0x18, 0x18, 0x47f8, 0x80,
     {.bank = 0x4000, .bitmap = 0x6000, .screen = 0x4400, .character_set = 0x6000, .sprites = {0x6000}},
     file_form::koala},
    {"hires in bank $0000, only the port's low bits count", 0xff, 0x30, 0x08, 0x38, 0x0ff8, 0x01,
     {.bank = 0x0000, .bitmap = 0x2000, .screen = 0x0c00, .character_set = 0x2000, .sprites = {0x0040}},
     file_form::hires},
    {"text with the ROM's character set at $9800", 0x01, 0x1b, 0x08, 0x17, 0x87f8, 0xff,
     {.bank = 0x8000, .bitmap = 0x8000, .screen = 0x8400, .character_set = 0x9800, .sprites = {0xbfc0}},
     file_form::petscii_without_character_set},
    {"text with the character set in RAM at $d800", 0x00, 0x1b, 0x18, 0xf6, 0xfff8, 0x60,
     {.bank = 0xc000, .bitmap = 0xc000, .screen = 0xfc00, .character_set = 0xd800, .sprites = {0xd800}},
     file_form::petscii_with_character_set},
};
// clang-format on

TEST(ReferenceVideo, TheAnalysisGivesTheHandWorkedBlocksAndTheImageForm) {
    for (const analysis_case& row : analysis_cases) {
        SCOPED_TRACE(row.name);
        c64_machine machine;
        machine.cia2_registers[0] = row.port_a;
        machine.vic(0xd011) = row.d011;
        machine.vic(0xd016) = row.d016;
        machine.vic(0xd018) = row.d018;
        machine.ram[row.pointer_address] = row.first_pointer;
        const video_analysis video = analyse_video(machine);
        EXPECT_EQ(video.report.bank, row.report.bank);
        EXPECT_EQ(video.report.bitmap, row.report.bitmap);
        EXPECT_EQ(video.report.screen, row.report.screen);
        EXPECT_EQ(video.report.character_set, row.report.character_set);
        EXPECT_EQ(video.report.sprites[0], row.report.sprites[0]);
        // The other pointers are 0: their sprites lie at the bank's start.
        EXPECT_EQ(video.report.sprites[7], row.report.bank);
        EXPECT_EQ(image_form(video), row.image);
    }
}

}  // namespace
}  // namespace memlens::reference
