// Complete runs, one for each choice of image writer: every console line,
// the exit status, which files the run leaves and every byte of both files.
// Also how the output files are named, replaced and created.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/builders/snapshot_bytes.h"
#include "tests/reference/console_text.h"
#include "tests/reference/expected_files.h"
#include "tests/reference/file_forms.h"
#include "tests/reference/processing_report.h"
#include "tests/support/expected_text.h"
#include "tests/support/files.h"
#include "tests/support/run_memlens.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

using reference::file_form;

// One snapshot and what the run must make of it. The addresses are stated
// here as literals, worked out by hand from the register bytes.
struct writer_case {
    const char* name;
    std::uint8_t dd00;
    std::uint8_t d011;
    std::uint8_t d015;
    std::uint8_t d016;
    std::uint8_t d018;
    std::uint8_t d020;
    std::uint8_t d021;
    // Stored at screen + $03f8, sprite 1 first.
    std::array<std::uint8_t, 8> pointers;
    std::uint16_t vicbank;
    std::uint16_t bitmap;
    std::uint16_t screen;
    std::uint16_t character_set;
    std::array<std::uint16_t, 8> sprites;
    file_form form;
    bool has_version_block;
};

// clang-format off
const writer_case writer_cases[] = {
    {.name = "koala in bank $4000",
     .dd00 = 0x02, .d011 = 0x3b, .d015 = 0xff, .d016 = 0xd8, .d018 = 0x18, .d020 = 0xfe, .d021 = 0x06,
     .pointers = {0x80, 0x81, 0x80, 0x00, 0xff, 0x10, 0x80, 0x3f},
     .vicbank = 0x4000, .bitmap = 0x6000, .screen = 0x4400, .character_set = 0x6000,
     .sprites = {0x6000, 0x6040, 0x6000, 0x4000, 0x7fc0, 0x4400, 0x6000, 0x4fc0},
     .form = file_form::koala, .has_version_block = true},
    {.name = "hires in bank $4000, no sprite enabled",
     .dd00 = 0x02, .d011 = 0x3b, .d015 = 0x00, .d016 = 0xc8, .d018 = 0x18, .d020 = 0x9b, .d021 = 0x00,
     .pointers = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28},
     .vicbank = 0x4000, .bitmap = 0x6000, .screen = 0x4400, .character_set = 0x6000,
     .sprites = {0x4840, 0x4880, 0x48c0, 0x4900, 0x4940, 0x4980, 0x49c0, 0x4a00},
     .form = file_form::hires, .has_version_block = false},
    {.name = "hires with the bitmap at the bank's start",
     .dd00 = 0xfe, .d011 = 0x30, .d015 = 0x0f, .d016 = 0x00, .d018 = 0x70, .d020 = 0x01, .d021 = 0x02,
     .pointers = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08},
     .vicbank = 0x4000, .bitmap = 0x4000, .screen = 0x5c00, .character_set = 0x4000,
     .sprites = {0x4040, 0x4080, 0x40c0, 0x4100, 0x4140, 0x4180, 0x41c0, 0x4200},
     .form = file_form::hires, .has_version_block = false},
    // Bitmap $e000-$ff3f, screen $fc00-$ffe7, pointers $fff8-$ffff: sprite
    // 1 ($ffc0) ends at $fffe, and $ffff behind it holds a non-zero pointer.
    {.name = "koala at the top of bank $c000",
     .dd00 = 0x00, .d011 = 0x3b, .d015 = 0x81, .d016 = 0x18, .d018 = 0xf8, .d020 = 0xf0, .d021 = 0x0f,
     .pointers = {0xff, 0xff, 0x00, 0x01, 0xfe, 0xff, 0x7f, 0x81},
     .vicbank = 0xc000, .bitmap = 0xe000, .screen = 0xfc00, .character_set = 0xe000,
     .sprites = {0xffc0, 0xffc0, 0xc000, 0xc040, 0xff80, 0xffc0, 0xdfc0, 0xe040},
     .form = file_form::koala, .has_version_block = false},
    {.name = "$d011 = $7b is bitmap mode: hires",
     .dd00 = 0x01, .d011 = 0x7b, .d015 = 0x01, .d016 = 0x08, .d018 = 0x38, .d020 = 0x0e, .d021 = 0x0e,
     .pointers = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
     .vicbank = 0x8000, .bitmap = 0xa000, .screen = 0x8c00, .character_set = 0xa000,
     .sprites = {0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000},
     .form = file_form::hires, .has_version_block = true},
    {.name = "$d011 = $7b is bitmap mode: koala",
     .dd00 = 0x03, .d011 = 0x7b, .d015 = 0xaa, .d016 = 0x10, .d018 = 0x08, .d020 = 0xff, .d021 = 0x01,
     .pointers = {0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97},
     .vicbank = 0x0000, .bitmap = 0x2000, .screen = 0x0000, .character_set = 0x2000,
     .sprites = {0x2400, 0x2440, 0x2480, 0x24c0, 0x2500, 0x2540, 0x2580, 0x25c0},
     .form = file_form::koala, .has_version_block = false},
    {.name = "text screen with a character set in RAM in bank $4000",
     .dd00 = 0x02, .d011 = 0x1b, .d015 = 0x00, .d016 = 0xc8, .d018 = 0x14, .d020 = 0xf3, .d021 = 0x06,
     .pointers = {0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47},
     .vicbank = 0x4000, .bitmap = 0x4000, .screen = 0x4400, .character_set = 0x5000,
     .sprites = {0x5000, 0x5040, 0x5080, 0x50c0, 0x5100, 0x5140, 0x5180, 0x51c0},
     .form = file_form::petscii_with_character_set, .has_version_block = true},
    // The character set $f800-$ffff ends with the last byte of RAM.
    {.name = "text mode with the multicolour bit is PETSCII, character set at $f800",
     .dd00 = 0xfc, .d011 = 0x1b, .d015 = 0xff, .d016 = 0xd8, .d018 = 0x1e, .d020 = 0x8c, .d021 = 0x0b,
     .pointers = {0xe0, 0xe1, 0xfe, 0xff, 0x00, 0x3f, 0x40, 0xe0},
     .vicbank = 0xc000, .bitmap = 0xe000, .screen = 0xc400, .character_set = 0xf800,
     .sprites = {0xf800, 0xf840, 0xff80, 0xffc0, 0xc000, 0xcfc0, 0xd000, 0xf800},
     .form = file_form::petscii_with_character_set, .has_version_block = false},
    {.name = "character set in RAM at $d000 in bank $c000",
     .dd00 = 0x00, .d011 = 0x1b, .d015 = 0x00, .d016 = 0xc8, .d018 = 0x24, .d020 = 0x05, .d021 = 0x07,
     .pointers = {0x40, 0x48, 0x50, 0x58, 0x60, 0x68, 0x70, 0x78},
     .vicbank = 0xc000, .bitmap = 0xc000, .screen = 0xc800, .character_set = 0xd000,
     .sprites = {0xd000, 0xd200, 0xd400, 0xd600, 0xd800, 0xda00, 0xdc00, 0xde00},
     .form = file_form::petscii_with_character_set, .has_version_block = false},
    // Screen $fc00-$ffe7 and pointers $fff8-$ffff beside a character set at $d800.
    {.name = "character set in RAM at $d800 with the screen at $fc00",
     .dd00 = 0xfc, .d011 = 0x5b, .d015 = 0x10, .d016 = 0x08, .d018 = 0xf6, .d020 = 0xf9, .d021 = 0x00,
     .pointers = {0xff, 0x60, 0x61, 0xff, 0x62, 0x63, 0x64, 0x65},
     .vicbank = 0xc000, .bitmap = 0xc000, .screen = 0xfc00, .character_set = 0xd800,
     .sprites = {0xffc0, 0xd800, 0xd840, 0xffc0, 0xd880, 0xd8c0, 0xd900, 0xd940},
     .form = file_form::petscii_with_character_set, .has_version_block = true},
    {.name = "ROM character set at $1000",
     .dd00 = 0x97, .d011 = 0x1b, .d015 = 0x00, .d016 = 0xc8, .d018 = 0x15, .d020 = 0xfe, .d021 = 0x06,
     .pointers = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17},
     .vicbank = 0x0000, .bitmap = 0x0000, .screen = 0x0400, .character_set = 0x1000,
     .sprites = {0x0400, 0x0440, 0x0480, 0x04c0, 0x0500, 0x0540, 0x0580, 0x05c0},
     .form = file_form::petscii_without_character_set, .has_version_block = false},
    {.name = "ROM character set at $1800, multicolour bit set",
     .dd00 = 0x03, .d011 = 0x1b, .d015 = 0xff, .d016 = 0xd8, .d018 = 0x17, .d020 = 0x0d, .d021 = 0x0c,
     .pointers = {0x80, 0x80, 0x81, 0x81, 0x82, 0x82, 0x83, 0x83},
     .vicbank = 0x0000, .bitmap = 0x0000, .screen = 0x0400, .character_set = 0x1800,
     .sprites = {0x2000, 0x2000, 0x2040, 0x2040, 0x2080, 0x2080, 0x20c0, 0x20c0},
     .form = file_form::petscii_without_character_set, .has_version_block = true},
    {.name = "ROM character set at $9000",
     .dd00 = 0x01, .d011 = 0x1b, .d015 = 0x3c, .d016 = 0xc8, .d018 = 0xf4, .d020 = 0x0b, .d021 = 0x0c,
     .pointers = {0xc0, 0xc1, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7},
     .vicbank = 0x8000, .bitmap = 0x8000, .screen = 0xbc00, .character_set = 0x9000,
     .sprites = {0xb000, 0xb040, 0xb080, 0xb0c0, 0xb100, 0xb140, 0xb180, 0xb1c0},
     .form = file_form::petscii_without_character_set, .has_version_block = false},
    {.name = "ROM character set at $9800, extended colour bit set",
     .dd00 = 0xfd, .d011 = 0x5b, .d015 = 0x00, .d016 = 0xc8, .d018 = 0x17, .d020 = 0xe2, .d021 = 0x03,
     .pointers = {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37},
     .vicbank = 0x8000, .bitmap = 0x8000, .screen = 0x8400, .character_set = 0x9800,
     .sprites = {0x8c00, 0x8c40, 0x8c80, 0x8cc0, 0x8d00, 0x8d40, 0x8d80, 0x8dc0},
     .form = file_form::petscii_without_character_set, .has_version_block = false},
};
// clang-format on

// The machine of a case: RAM and colour RAM filled with a pattern that
// differs from one address to the next, the registers and the pointers.
// Colour RAM and border bytes have their upper bits set.
c64_machine machine_of(const writer_case& row, unsigned seed) {
    c64_machine machine;
    machine.ram = pattern(65536, seed);
    const bytes colors = pattern(1000, seed + 100);
    std::copy(colors.begin(), colors.end(), machine.color_ram.begin());
    machine.color_ram[0] = 0xff;
    machine.color_ram[999] = 0xf1;
    machine.cia2_registers[0] = row.dd00;
    machine.vic(0xd011) = row.d011;
    machine.vic(0xd015) = row.d015;
    machine.vic(0xd016) = row.d016;
    machine.vic(0xd018) = row.d018;
    machine.vic(0xd020) = row.d020;
    machine.vic(0xd021) = row.d021;
    for (std::size_t i = 0; i < row.pointers.size(); ++i) {
        machine.ram[row.screen + 0x03f8 + i] = row.pointers[i];
    }
    return machine;
}

reference::report_values report_of(const writer_case& row) {
    return {
        .bank = row.vicbank,
        .bitmap = row.bitmap,
        .screen = row.screen,
        .character_set = row.character_set,
        .d011 = row.d011,
        .d015 = row.d015,
        .d016 = row.d016,
        .d018 = row.d018,
        .d020 = row.d020,
        .d021 = row.d021,
        .sprites = row.sprites,
    };
}

std::string image_suffix(const writer_case& row) {
    return std::string(reference::row_of(row.form).suffix);
}

bytes image_file(const writer_case& row, const c64_machine& machine) {
    return reference::expected_file_of(row.form, machine, reference::blocks_of(report_of(row))).content;
}

bytes sprite_file(const writer_case& row, const c64_machine& machine) {
    return reference::expected_file_of(file_form::sprite_set, machine, reference::blocks_of(report_of(row))).content;
}

// The sizes as the file formats state them, apart from the model's layouts.
std::size_t image_size(const writer_case& row) {
    switch (row.form) {
    case file_form::koala:
        return 10003;
    case file_form::hires:
        return 9003;
    case file_form::petscii_with_character_set:
        return 4051;
    case file_form::petscii_without_character_set:
        return 2003;
    case file_form::sprite_set:
        break;
    }
    return 514;
}

// Runs the case in a fresh directory, optionally over 20000 bytes of junk in
// each output file, and checks everything the run leaves.
void check_complete_run(const writer_case& row, unsigned seed, bool replaces_longer_files) {
    const scoped_temp_dir dir;
    const c64_machine machine = machine_of(row, seed);
    // The record's last byte is 0 from the writer, never from RAM; a 0
    // behind a sprite would let a copied byte pass unseen.
    for (const std::uint16_t sprite : row.sprites) {
        ASSERT_NE(machine.ram[sprite + 63u], 0) << "fixture: the byte behind sprite " << sprite << " is 0";
    }
    header_fields header;
    header.has_version_block = row.has_version_block;
    snapshot_bytes snapshot;
    snapshot.machine(machine, header);
    put_file(dir.file("in.vsf"), snapshot.data());
    const std::string image_name = "out" + image_suffix(row);
    const std::string sprite_name = "out-spriteset.spr";
    if (replaces_longer_files) {
        put_file(dir.file(image_name), pattern(20000, 11));
        put_file(dir.file(sprite_name), pattern(20000, 12));
    }

    const run_result result = run_memlens({"in.vsf", "out"}, dir.path());

    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, reference::banner_lines() + opening_line("in.vsf") + header_line(row.has_version_block) +
                                 machine_reading_lines() + reference::processing_report(report_of(row)) +
                                 reference::written_text(row.form, image_name) +
                                 reference::written_text(file_form::sprite_set, sprite_name));
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"in.vsf", image_name, sprite_name}));
    const bytes image = file_bytes(dir.file(image_name));
    EXPECT_EQ(image.size(), image_size(row));
    EXPECT_EQ(image, image_file(row, machine));
    const bytes sprites = file_bytes(dir.file(sprite_name));
    EXPECT_EQ(sprites.size(), 514u);
    EXPECT_EQ(sprites, sprite_file(row, machine));
}

TEST(ExportRun, EachWriterChoiceWritesItsImageAndTheSpriteSet) {
    unsigned seed = 3;
    for (const writer_case& row : writer_cases) {
        SCOPED_TRACE(row.name);
        check_complete_run(row, seed, false);
        seed += 17;
    }
}

TEST(ExportRun, LongerExistingFilesAreReplacedToTheirExactLength) {
    unsigned seed = 5;
    for (const writer_case& row : writer_cases) {
        SCOPED_TRACE(row.name);
        check_complete_run(row, seed, true);
        seed += 13;
    }
}

// The first case: a koala run with everything in bank $4000.
const writer_case& koala_case() {
    return writer_cases[0];
}

void put_snapshot(const std::string& path, const c64_machine& machine) {
    snapshot_bytes snapshot;
    snapshot.machine(machine);
    put_file(path, snapshot.data());
}

std::string reading_and_report(const writer_case& row) {
    return reference::banner_lines() + opening_line("in.vsf") + header_line(false) + machine_reading_lines() +
           reference::processing_report(report_of(row));
}

TEST(OutputNames, AnEmptyBaseNameNamesTheFilesBySuffixAlone) {
    const scoped_temp_dir dir;
    const writer_case& row = koala_case();
    const c64_machine machine = machine_of(row, 21);
    put_snapshot(dir.file("in.vsf"), machine);

    const run_result result = run_memlens({"in.vsf", ""}, dir.path());

    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, reading_and_report(row) + reference::written_text(file_form::koala, "-koala.kla") +
                                 reference::written_text(file_form::sprite_set, "-spriteset.spr"));
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"in.vsf", "-koala.kla", "-spriteset.spr"}));
    EXPECT_EQ(file_bytes(dir.file("-koala.kla")), image_file(row, machine));
    EXPECT_EQ(file_bytes(dir.file("-spriteset.spr")), sprite_file(row, machine));
}

// A relative base name of exactly `length` characters under `root`, its
// directories made: components of 100 characters, none near the system's
// limit of 255 for one component.
std::string deep_base_name(const std::string& root, std::size_t length) {
    constexpr std::size_t component_length = 100;
    std::string base;
    char letter = 'a';
    while (length - base.size() > component_length + 1) {
        base += std::string(component_length, letter);
        std::filesystem::create_directory(root + "/" + base);
        base += "/";
        letter += 1;
    }
    base += std::string(length - base.size(), letter);
    return base;
}

TEST(OutputNames, LongNamesCutTheOpeningLinesButNotTheFileNames) {
    struct length_case {
        const char* name;
        std::size_t base_length;
    };
    // "Opening file " and its marks take 30 characters around the name,
    // "Opening sprites " and its marks 33.
    const length_case cases[] = {
        {"sprite line exactly 255 characters", 208}, {"sprite line cut by one character", 209},
        {"image line exactly 255 characters", 215},  {"image line cut by one character", 216},
        {"both lines cut far inside the name", 400},
    };
    const writer_case& row = koala_case();
    for (const length_case& length : cases) {
        SCOPED_TRACE(length.name);
        const scoped_temp_dir dir;
        const c64_machine machine = machine_of(row, 23);
        put_snapshot(dir.file("in.vsf"), machine);
        const std::string base = deep_base_name(dir.path(), length.base_length);
        ASSERT_EQ(base.size(), length.base_length);
        const std::string image_name = base + "-koala.kla";
        const std::string sprite_name = base + "-spriteset.spr";

        const run_result result = run_memlens({"in.vsf", base}, dir.path());

        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.output, reading_and_report(row) + reference::written_text(file_form::koala, image_name) +
                                     reference::written_text(file_form::sprite_set, sprite_name));
        const std::filesystem::path last = std::filesystem::path(dir.file(base));
        const std::string leaf = last.filename().string();
        EXPECT_EQ(names_in(last.parent_path().string()),
                  (std::set<std::string>{leaf + "-koala.kla", leaf + "-spriteset.spr"}));
        EXPECT_EQ(file_bytes(dir.file(image_name)), image_file(row, machine));
        EXPECT_EQ(file_bytes(dir.file(sprite_name)), sprite_file(row, machine));
    }
}

TEST(OutputNames, FilesAreCreatedWithMode0666LessTheUmask) {
    struct umask_case {
        mode_t umask;
        mode_t mode;
    };
    const umask_case cases[] = {{022, 0644}, {0, 0666}, {077, 0600}, {027, 0640}, {0777, 0000}};
    const writer_case& row = koala_case();
    for (const umask_case& mask : cases) {
        SCOPED_TRACE(mask.umask);
        const scoped_temp_dir dir;
        put_snapshot(dir.file("in.vsf"), machine_of(row, 25));
        run_options options;
        options.arguments = {"in.vsf", "out"};
        options.working_directory = dir.path();
        options.umask = mask.umask;

        const run_result result = run_memlens(options);

        EXPECT_EQ(result.exit_status, 0) << result.output;
        for (const char* name : {"out-koala.kla", "out-spriteset.spr"}) {
            SCOPED_TRACE(name);
            struct stat status {};
            ASSERT_EQ(::lstat(dir.file(name).c_str(), &status), 0);
            EXPECT_TRUE(S_ISREG(status.st_mode));
            EXPECT_EQ(status.st_mode & 07777, mask.mode);
        }
    }
}

}  // namespace
}  // namespace memlens::testing
