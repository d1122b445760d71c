// Every file memlens-rip writes for a snapshot, checked against the
// oracle's own reading of the machine (the fonts, the SpritePad files, every
// pixel of the three sheets, rip.json), against memlens-convert and memlens
// (memlens's files) and against memlens-png (the screen), over the display
// modes, the four banks and the layouts of both emulators.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "picture/testing/decoded_png.h"
#include "rip/testing/rip_fixtures.h"
#include "tests/reference/editor_files.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

enum class rom_source {
    snapshot,  // the snapshot's C64ROM record
    chargen,   // --chargen FILE
};

struct rip_case {
    machine_case machine;
    snapshot_layout layout;
    rom_source rom;
    // memlens's image file suffix for the mode.
    const char* image_suffix;
};

// clang-format off
const rip_case cases[] = {
    // Bank 0, font the ROM's upper case at $1000.
    {{.name = "standard-text-bank0", .control_1 = 0x1b, .control_2 = 0x08, .d018 = 0x14, .port_a = 0x97},
     snapshot_layout::x64_classic, rom_source::chargen, "-petscii.bin"},
    // Bank 1 ($4000), font in RAM at $7000.
    {{.name = "multicolor-text-bank1", .control_1 = 0x1b, .control_2 = 0x18, .d018 = 0x1c, .port_a = 0x96, .seed = 2},
     snapshot_layout::x64sc_3_3, rom_source::snapshot, "-petscii.bin"},
    // Bank 2 ($8000), font the ROM's lower case at $9800.
    {{.name = "extended-text-bank2", .control_1 = 0x5b, .control_2 = 0x08, .d018 = 0x16, .port_a = 0x95, .seed = 3},
     snapshot_layout::x64sc_today, rom_source::snapshot, "-petscii.bin"},
    {{.name = "hires-bitmap-bank3", .control_1 = 0x3b, .control_2 = 0x08, .d018 = 0x38, .port_a = 0x94, .seed = 4},
     snapshot_layout::x64_classic, rom_source::chargen, "-hires.hir"},
    {{.name = "multicolor-bitmap-bank0", .control_1 = 0x3b, .control_2 = 0x18, .d018 = 0x18, .port_a = 0x97, .seed = 5},
     snapshot_layout::x64sc_today, rom_source::snapshot, "-koala.kla"},
    // Shows black; the font is drawn as multicolour text would show it.
    {{.name = "invalid-multicolor-text", .control_1 = 0x5b, .control_2 = 0x18, .d018 = 0x12, .port_a = 0x96, .seed = 6},
     snapshot_layout::x64sc_3_3, rom_source::chargen, "-petscii.bin"},
    {{.name = "invalid-hires-bitmap", .control_1 = 0x7b, .control_2 = 0x08, .d018 = 0x28, .port_a = 0x95, .seed = 7},
     snapshot_layout::x64_classic, rom_source::snapshot, "-hires.hir"},
    {{.name = "invalid-multicolor-bitmap", .control_1 = 0x7b, .control_2 = 0x18, .d018 = 0x78, .port_a = 0x94, .seed = 8},
     snapshot_layout::x64sc_today, rom_source::chargen, "-koala.kla"},
    // No sprite enabled: the bank's blocks take sprite 1's colours.
    {{.name = "no-sprites-bank2", .control_1 = 0x1b, .control_2 = 0x18, .d018 = 0x14, .port_a = 0x95,
      .enabled_sprites = 0x00, .seed = 9},
     snapshot_layout::x64_classic, rom_source::chargen, "-petscii.bin"},
    // The screen, and so the sprite pointers, in the ROM window of bank 0:
    // the chip reads its pointers from the ROM, memlens from RAM.
    {{.name = "screen-in-rom-window", .control_1 = 0x1b, .control_2 = 0x08, .d018 = 0x4e, .port_a = 0x97, .seed = 10},
     snapshot_layout::x64sc_3_3, rom_source::snapshot, "-petscii.bin"},
    // Port A bits 0-1 set as inputs read 1: the pins select bank 0 ($0000),
    // where the output latch alone (PRA 0x3c) would say bank 3, and the
    // font at $1800 is the ROM's lower case.
    {{.name = "bank-from-port-pins", .control_1 = 0x1b, .control_2 = 0x08, .d018 = 0x16, .port_a = 0x3c,
      .port_a_direction = 0x3c, .seed = 11},
     snapshot_layout::x64_classic, rom_source::chargen, "-petscii.bin"},
};
// clang-format on

class RippedFiles : public ::testing::TestWithParam<rip_case> {};

void expect_pixels(const std::vector<std::uint8_t>& file, std::size_t width, std::size_t height,
                   const std::function<std::uint8_t(std::size_t, std::size_t)>& expected, const char* what) {
    const indexed_image image = c64_picture(file);
    ASSERT_EQ(image.width, width) << what;
    ASSERT_EQ(image.height, height) << what;
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            ASSERT_EQ(int{image.at(x, y)}, int{expected(x, y)}) << what << " at (" << x << ", " << y << ")";
        }
    }
}

TEST_P(RippedFiles, EveryFileAsTheMachineHasIt) {
    const rip_case& row = GetParam();
    const scoped_temp_dir dir;
    const c64_pieces pieces = machine_pieces(row.machine);
    const bool with_roms = row.rom == rom_source::snapshot;
    const std::string name = row.machine.name;
    const std::string input = dir.file(name + ".vsf");
    put_file(input, snapshot_file(pieces, row.layout, with_roms));
    const bytes rom = with_roms ? pieces.character_rom : test_rom();
    put_file(dir.file("chargen"), rom);
    std::vector<std::string> rom_arguments;
    if (row.rom == rom_source::chargen) {
        rom_arguments = {"--chargen", dir.file("chargen")};
    }

    // The fixtures' machines are no programs: their replays are the replay's
    // own tests' business.
    std::vector<std::string> arguments = {"-o", dir.file("out"), "-j", "1", "--no-replay"};
    arguments.insert(arguments.end(), rom_arguments.begin(), rom_arguments.end());
    arguments.push_back(input);
    const captured_run run = run_rip(arguments);
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.output, "memlens-rip: 1 snapshot ripped, 0 refused, into " + dir.file("out") + "\n");
    // Today's VIC-IISC record ends where VICE puts the frame it drew; the
    // fixture's holds pattern bytes there, no frame, and the rip says why
    // as memlens-png --drawn does.
    std::vector<std::string> notes;
    if (row.layout == snapshot_layout::x64sc_today) {
        const captured_run drawn = run_memlens_png({"--drawn", input, dir.file("drawn.png")});
        const std::string refusal = "memlens-png: " + input + ": no frame VICE drew: ";
        ASSERT_TRUE(drawn.errors.starts_with(refusal) && drawn.errors.ends_with("\n")) << drawn.errors;
        notes.push_back(
            input + ": no drawn.png: " + drawn.errors.substr(refusal.size(), drawn.errors.size() - refusal.size() - 1));
    }
    const bool is_extended_text = (row.machine.control_1 & 0x60) == 0x40 && (row.machine.control_2 & 0x10) == 0;
    if (is_extended_text) {
        notes.push_back(input + ": no " + name + ".ctm: CharPad has no extended colour mode");
    }
    std::string errors;
    for (const std::string& note : notes) {
        errors += "memlens-rip: " + note + "\n";
    }
    EXPECT_EQ(run.errors, errors);

    const reference::rip_machine machine = machine_view(pieces, &rom);
    const std::uint8_t d011 = row.machine.control_1;
    const std::uint8_t d016 = row.machine.control_2;
    const bool has_font = reference::has_font(d011, d016);
    const std::string folder = dir.file("out/" + name);
    std::vector<std::string> names = {"screen.png", name + row.image_suffix, name + "-spriteset.spr"};
    const auto editor_files = reference::expected_editor_files(machine, name);
    if (has_font == false) {
        for (const auto& [file_name, bytes] : editor_files) {
            names.push_back(file_name);
        }
    }
    if (has_font) {
        names.insert(names.end(), {"font.64c", "font.png"});
        for (const auto& [file_name, bytes] : editor_files) {
            names.push_back(file_name);
        }
    }
    names.insert(names.end(), {"sprites.spd", "sprites.png", "bank-sprites.spd", "bank-sprites.png"});
    std::vector<std::string> sorted = names;
    sorted.push_back("rip.json");
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(folder_entries(folder), sorted);
    std::vector<std::string> top = {"index.html", "index.json", name};
    std::sort(top.begin(), top.end());
    EXPECT_EQ(folder_entries(dir.file("out")), top);

    if (has_font) {
        EXPECT_TRUE(holds_bytes(folder + "/font.64c", *reference::expected_character_set_file(machine)));
        expect_pixels(
            file_bytes(folder + "/font.png"), 145, 145,
            [&](std::size_t x, std::size_t y) { return reference::character_set_sheet_pixel(machine, x, y); },
            "font.png");
    }
    for (const auto& [file_name, bytes] : editor_files) {
        EXPECT_TRUE(holds_bytes(folder + "/" + file_name, bytes)) << file_name;
    }
    EXPECT_TRUE(holds_bytes(folder + "/sprites.spd", reference::expected_sprites_file(machine)));
    EXPECT_TRUE(holds_bytes(folder + "/bank-sprites.spd", reference::expected_bank_sprites_file(machine)));
    expect_pixels(
        file_bytes(folder + "/sprites.png"), 201, 23,
        [&](std::size_t x, std::size_t y) { return reference::sprite_strip_pixel(machine, x, y); }, "sprites.png");
    expect_pixels(
        file_bytes(folder + "/bank-sprites.png"), 401, 353,
        [&, is_neutral = reference::bank_sheet_is_neutral(machine)](std::size_t x, std::size_t y) {
            return reference::bank_sheet_pixel(machine, is_neutral, x, y);
        },
        "bank-sprites.png");

    // The sheets, which only the rip draws, are compressed at zlib's fast
    // level; the screen as memlens-png compresses it.
    std::vector<std::string> sheets = {"sprites.png", "bank-sprites.png"};
    if (has_font) {
        sheets.push_back("font.png");
    }
    for (const std::string& sheet : sheets) {
        EXPECT_EQ(testing::announced_zlib_level(file_bytes(folder + "/" + sheet)), 1) << sheet;
    }
    EXPECT_EQ(testing::announced_zlib_level(file_bytes(folder + "/screen.png")), 2);

    // The screen as memlens-png draws it with the same ROM.
    std::vector<std::string> png_arguments = rom_arguments;
    png_arguments.insert(png_arguments.end(), {input, dir.file("screen.png")});
    const captured_run png = run_memlens_png(png_arguments);
    ASSERT_EQ(png.exit_status, 0) << png.errors;
    EXPECT_TRUE(holds_bytes(folder + "/screen.png", file_bytes(dir.file("screen.png"))));

    // memlens's files as memlens-convert, then memlens write them.
    const captured_run convert = run_memlens_convert({input, dir.file("classic.vsf")});
    ASSERT_EQ(convert.exit_status, 0) << convert.errors;
    const captured_run memlens = run_memlens_at({dir.file("classic.vsf"), name}, dir.path());
    ASSERT_EQ(memlens.exit_status, 0) << memlens.output;
    EXPECT_TRUE(holds_bytes(folder + "/" + name + row.image_suffix, file_bytes(dir.file(name + row.image_suffix))));
    EXPECT_TRUE(holds_bytes(folder + "/" + name + "-spriteset.spr", file_bytes(dir.file(name + "-spriteset.spr"))));

    std::vector<std::pair<std::string, std::size_t>> listed;
    for (const std::string& each : names) {
        listed.emplace_back(each, file_bytes(folder + "/" + each).size());
    }
    const std::vector<std::uint8_t> json = file_bytes(folder + "/rip.json");
    EXPECT_EQ(std::string(json.begin(), json.end()),
              reference::expected_rip_json(machine, header_of(row.layout), input, listed, notes, {}));
}

INSTANTIATE_TEST_SUITE_P(Modes, RippedFiles, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<rip_case>& each) {
                             std::string name = each.param.machine.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace memlens::testing
