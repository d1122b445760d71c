// The screen renderer, pixel by pixel through a PNG file: each display mode
// from a few cells with known bits and colours, the invalid modes, the
// character ROM against RAM, the sprites, the border and the fine scroll.
#include "picture/screen_render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/testing/decoded_png.h"
#include "picture/testing/screen_fixture.h"

namespace memlens {
namespace {

using testing::bare_picture;
using testing::full_frame;
using testing::pixel_text;
using testing::screen_fixture;

struct cell_setup {
    std::size_t cell;
    std::uint8_t code;
    std::uint8_t color;
    // Row `row` of the cell's character (text modes) or bitmap (bitmap
    // modes) gets `bits`.
    std::size_t row;
    std::uint8_t bits;
};

struct pixel_row {
    std::size_t x;
    std::size_t y;
    // One hex digit a pixel, from x rightwards.
    std::string colors;
};

struct mode_case {
    const char* name;
    std::uint8_t control_1;                   // $d011
    std::uint8_t control_2;                   // $d016
    std::array<std::uint8_t, 4> backgrounds;  // $d021-$d024
    std::vector<cell_setup> cells;
    std::vector<pixel_row> expected;
};

class display_mode_test : public ::testing::TestWithParam<mode_case> {};

TEST_P(display_mode_test, DrawsTheCellsBitsInTheModesColours) {
    const mode_case& row = GetParam();
    screen_fixture machine;
    machine.vic(0xd011) = row.control_1;
    machine.vic(0xd016) = row.control_2;
    for (std::size_t i = 0; i < 4; ++i) {
        machine.vic(static_cast<unsigned>(0xd021 + i)) = row.backgrounds[i];
    }
    const bool is_bitmap = (row.control_1 & 0x20) != 0;
    for (const cell_setup& cell : row.cells) {
        machine.cell(cell.cell, cell.code, cell.color);
        if (is_bitmap) {
            machine.bitmap_row(cell.cell, cell.row, cell.bits);
        } else {
            machine.character_row(cell.code & ((row.control_1 & 0x40) != 0 ? 0x3f : 0xff), cell.row, cell.bits);
        }
    }
    const indexed_image picture = machine.drawn(bare_picture);
    ASSERT_EQ(picture.width, 320u);
    ASSERT_EQ(picture.height, 200u);
    for (const pixel_row& expected : row.expected) {
        SCOPED_TRACE("x " + std::to_string(expected.x) + ", y " + std::to_string(expected.y));
        EXPECT_EQ(pixel_text(picture, expected.x, expected.y, expected.colors.size()), expected.colors);
    }
}

// Cell n is at x 8 (n % 40), y 8 (n / 40); row r of it at y + r.
const mode_case mode_cases[] = {
    {"StandardText",
     0x1b,
     0x08,
     {6, 0, 0, 0},
     {{0, 1, 1, 0, 0xa5}, {1, 2, 0xf2, 0, 0x81}, {41, 3, 5, 7, 0x0f}},
     // Colour RAM counts with its low four bits: $f2 is red.
     {{0, 0, "16166161"}, {8, 0, "26666662"}, {8, 15, "66665555"}, {0, 1, "66666666"}}},
    {"MulticolourText",
     0x1b,
     0x18,
     {0, 2, 5, 0},
     {{0, 1, 0x0b, 0, 0x1b}, {1, 2, 0x03, 0, 0xf0}, {2, 3, 0x0f, 0, 0xff}},
     // Colour RAM bit 3 makes a cell multicolour, in colour k & 7; clear,
     // the cell is hires in colour k.
     {{0, 0, "00225533"}, {8, 0, "33330000"}, {16, 0, "77777777"}}},
    {"ExtendedColourText",
     0x5b,
     0x08,
     {0, 2, 5, 6},
     {{0, 0x01, 1, 0, 0xf0}, {1, 0x41, 1, 0, 0xf0}, {2, 0x81, 1, 0, 0xf0}, {3, 0xc1, 1, 0, 0xf0}},
     // One character, 1; the top two bits of the code pick $d021-$d024.
     {{0, 0, "11110000"}, {8, 0, "11112222"}, {16, 0, "11115555"}, {24, 0, "11116666"}}},
    {"HiresBitmap",
     0x3b,
     0x08,
     {6, 0, 0, 0},
     {{0, 0x1e, 0, 0, 0xc3}, {1, 0x20, 0, 3, 0x0f}, {999, 0x75, 0, 7, 0x80}},
     // A 1 bit takes the screen code's high nibble, a 0 bit its low one.
     {{0, 0, "11eeee11"}, {8, 3, "00002222"}, {312, 199, "75555555"}}},
    {"MulticolourBitmap",
     0x3b,
     0x18,
     {6, 0, 0, 0},
     {{0, 0x25, 7, 0, 0x1b}, {40, 0x25, 0xf7, 1, 0xe4}},
     // 00 background, 01 high nibble, 10 low nibble, 11 colour RAM.
     {{0, 0, "66225577"}, {0, 9, "77552266"}}},
    {"ExtendedColourWithMulticolourIsBlack",
     0x5b,
     0x18,
     {6, 2, 5, 6},
     {{0, 0x01, 0x0b, 0, 0x1b}, {1, 0x41, 1, 0, 0xff}},
     {{0, 0, "0000000000000000"}, {0, 1, "00000000"}}},
    {"ExtendedColourWithBitmapIsBlack",
     0x7b,
     0x08,
     {6, 2, 5, 6},
     {{0, 0x1e, 1, 0, 0xc3}},
     {{0, 0, "00000000"}, {8, 0, "00000000"}}},
    {"ExtendedColourWithMulticolourBitmapIsBlack",
     0x7b,
     0x18,
     {6, 2, 5, 6},
     {{0, 0x25, 7, 0, 0x1b}},
     {{0, 0, "00000000"}, {8, 0, "00000000"}}},
};

INSTANTIATE_TEST_SUITE_P(ScreenRender, display_mode_test, ::testing::ValuesIn(mode_cases),
                         [](const ::testing::TestParamInfo<mode_case>& row) { return std::string(row.param.name); });

// The character ROM as a test makes it: every row of character c is c, so
// that where a pixel row came from shows in it.
character_rom numbered_rom() {
    character_rom rom{};
    for (std::size_t i = 0; i < rom.size(); ++i) {
        rom[i] = static_cast<std::uint8_t>(i / 8);
    }
    return rom;
}

struct font_case {
    const char* name;
    std::uint16_t bank;
    std::uint8_t memory_pointers;  // $d018
    bool has_rom;
    // Row 0 of cell 0, code $81, colour 1 on background 0.
    std::string expected;
    bool misses_rom;
};

TEST(ScreenRender, ReadsTheCharacterRomOnlyInBanksZeroAndTwo) {
    // The RAM holds $ff at every character row, the ROM character c's number
    // c: code $81 is $81 = 10000001 from the ROM's first half, and the
    // same code from its second half (at $1800) is 256 + $81 = $181, whose
    // rows hold $81 too: the row's low byte. Cell 1 (code $20) is a space.
    const font_case cases[] = {
        {"bank 0, $1000: the ROM", 0x0000, 0x14, true, "10000001", false},
        {"bank 0, $1800: the ROM's second half", 0x0000, 0x16, true, "10000001", false},
        {"bank 2, $1000: the ROM", 0x8000, 0x14, true, "10000001", false},
        {"bank 1, $1000: RAM", 0x4000, 0x14, true, "11111111", false},
        {"bank 3, $1000: RAM", 0xc000, 0x14, true, "11111111", false},
        {"bank 0, $2000: RAM", 0x0000, 0x18, true, "11111111", false},
        {"bank 0, $1000 without the ROM: a block", 0x0000, 0x14, false, "11111111", true},
        {"bank 1 without the ROM: RAM, nothing missed", 0x4000, 0x14, false, "11111111", false},
    };
    for (const font_case& row : cases) {
        SCOPED_TRACE(row.name);
        screen_fixture machine;
        machine.bank = row.bank;
        if (row.has_rom) {
            machine.rom = numbered_rom();
        }
        for (std::size_t i = 0; i < 0x4000; ++i) {
            machine.in_bank(static_cast<std::uint16_t>(i)) = 0xff;
        }
        machine.vic(0xd018) = row.memory_pointers;
        for (std::size_t cell = 0; cell < 1000; ++cell) {
            machine.cell(cell, 0x20, 1);
        }
        machine.cell(0, 0x81, 1);
        // The sprite pointers and every other byte outside the screen are
        // $ff; no sprite is on.
        const screen_picture picture = machine.render(bare_picture);
        EXPECT_EQ(pixel_text(picture.image, 0, 0, 8), row.expected);
        EXPECT_EQ(picture.misses_rom, row.misses_rom);
        if (row.misses_rom) {
            // Without the ROM a space is background.
            EXPECT_EQ(pixel_text(picture.image, 8, 0, 8), "00000000");
        }
    }
}

TEST(ScreenRender, FetchesScreenBitmapAndSpritesThroughTheRomToo) {
    screen_fixture machine;
    machine.bank = 0x0000;
    machine.rom = numbered_rom();
    // Bitmap at $0000: cell 512 (row 12, column 32) starts at $1000 in the
    // ROM, whose first rows are 0 (character 0).
    machine.vic(0xd011) = 0x3b;
    machine.vic(0xd018) = 0x10;  // screen $0400, bitmap $0000
    for (std::size_t i = 0; i < 0x4000; ++i) {
        machine.in_bank(static_cast<std::uint16_t>(i)) = 0xff;
    }
    // Cell 512's rows are ROM character 0 (all 0), cell 513's character 1
    // (00000001): 0 bits in the low nibble's colour 0, 1 bits in 1.
    machine.cell(512, 0x10, 0);
    machine.cell(513, 0x10, 0);
    // Under the sprite: codes 0, so that the RAM bitmap's $ff is colour 0.
    for (std::size_t cell = 20; cell < 24; ++cell) {
        machine.cell(cell, 0x00, 0);
    }
    // Sprite 0 with pointer $41: its data at $1040, ROM character 8, so
    // every data byte is 8: bits 00001000, one dot at x 4 of each byte.
    machine.vic(0xd015) = 0x01;
    machine.vic(0xd000) = 24 + 8 * 20;
    machine.vic(0xd001) = 50;
    machine.vic(0xd027) = 2;
    machine.in_bank(0x0400 + 0x3f8) = 0x41;
    const screen_picture picture = machine.render(bare_picture);
    EXPECT_FALSE(picture.misses_rom);
    EXPECT_EQ(pixel_text(picture.image, 256, 96, 16), "0000000000000001");
    EXPECT_EQ(pixel_text(picture.image, 160, 0, 24), "000020000000200000002000");
}

TEST(ScreenRender, AMissingRomUnderTheBitmapReadsZeroAndIsReported) {
    screen_fixture machine;
    machine.bank = 0x0000;
    machine.vic(0xd011) = 0x3b;
    machine.vic(0xd018) = 0x10;
    for (std::size_t i = 0; i < 0x4000; ++i) {
        machine.in_bank(static_cast<std::uint16_t>(i)) = 0xff;
    }
    machine.cell(0, 0x12, 0);
    machine.cell(512, 0x12, 0);
    const screen_picture picture = machine.render(bare_picture);
    EXPECT_TRUE(picture.misses_rom);
    EXPECT_EQ(pixel_text(picture.image, 0, 0, 8), "11111111");
    EXPECT_EQ(pixel_text(picture.image, 256, 96, 8), "22222222");
}

// Sprites. The screen is standard text of spaces (background 6) unless a
// test draws cells; sprite 0 has colour 1, sprite 1 colour 2. Sprite data
// goes to $0c00 of the bank (pointers $30, $31), clear of screen and font.
screen_fixture sprite_screen() {
    screen_fixture machine;
    machine.vic(0xd020) = 14;
    machine.vic(0xd021) = 6;
    machine.vic(0xd027) = 1;
    machine.vic(0xd028) = 2;
    for (std::size_t cell = 0; cell < 1000; ++cell) {
        machine.cell(cell, 0x20, 3);
    }
    return machine;
}

constexpr std::uint32_t leftmost_dot = 0x800000;

TEST(ScreenRender, SpritePositionPutsX24Y50OnTheWindowsTopLeftPixel) {
    screen_fixture machine = sprite_screen();
    machine.sprite(0, 24, 50, 0x30, {leftmost_dot | 1});
    const indexed_image frame = machine.drawn(full_frame);
    ASSERT_EQ(frame.width, 384u);
    ASSERT_EQ(frame.height, 272u);
    EXPECT_EQ(pixel_text(frame, 31, 35, 3), "e16");
    EXPECT_EQ(pixel_text(frame, 32 + 22, 35, 3), "616");
    EXPECT_EQ(pixel_text(frame, 32, 36, 2), "66");
    const indexed_image bare = machine.drawn(bare_picture);
    EXPECT_EQ(pixel_text(bare, 0, 0, 2), "16");
}

TEST(ScreenRender, SpriteXTakesItsNinthBitFromD010) {
    struct ninth_bit_case {
        unsigned x;
        std::size_t frame_x;
        // Frame x - 1 to x + 1.
        const char* around;
    };
    // 343 puts the dot on the window's last pixel, beside the border.
    const ninth_bit_case cases[] = {{255, 263, "616"}, {256, 264, "616"}, {256 + 20, 284, "616"}, {343, 351, "61e"}};
    for (const ninth_bit_case& row : cases) {
        SCOPED_TRACE(row.x);
        screen_fixture machine = sprite_screen();
        machine.sprite(0, row.x, 100, 0x30, {leftmost_dot});
        const indexed_image frame = machine.drawn(full_frame);
        EXPECT_EQ(pixel_text(frame, row.frame_x - 1, 85, 3), row.around);
    }
}

TEST(ScreenRender, SpriteExpansionDoublesWidthAndHeight) {
    screen_fixture machine = sprite_screen();
    // Dots 0 and 23 of row 0, dot 1 of row 20.
    std::vector<std::uint32_t> rows(21, 0);
    rows[0] = leftmost_dot | 1;
    rows[20] = leftmost_dot >> 1;
    machine.sprite(0, 24, 50, 0x30, rows);
    machine.vic(0xd01d) = 0x01;
    machine.vic(0xd017) = 0x01;
    const indexed_image picture = machine.drawn(bare_picture);
    EXPECT_EQ(pixel_text(picture, 0, 0, 3), "116");
    EXPECT_EQ(pixel_text(picture, 0, 1, 3), "116");
    EXPECT_EQ(pixel_text(picture, 0, 2, 3), "666");
    EXPECT_EQ(pixel_text(picture, 45, 0, 4), "6116");
    EXPECT_EQ(pixel_text(picture, 0, 40, 5), "66116");
    EXPECT_EQ(pixel_text(picture, 0, 41, 5), "66116");
    EXPECT_EQ(pixel_text(picture, 0, 42, 5), "66666");
}

TEST(ScreenRender, MulticolourSpritePairsAreTwoDotsWide) {
    screen_fixture machine = sprite_screen();
    machine.vic(0xd025) = 10;
    machine.vic(0xd026) = 13;
    // Pairs 00 01 10 11, then 11 00 ...
    machine.sprite(1, 24, 50, 0x30, {0x1bc000});
    machine.vic(0xd01c) = 0x02;
    const indexed_image picture = machine.drawn(bare_picture);
    EXPECT_EQ(pixel_text(picture, 0, 0, 12), "66aa22dddd66");
    machine.vic(0xd01d) = 0x02;
    const indexed_image wide = machine.drawn(bare_picture);
    EXPECT_EQ(pixel_text(wide, 0, 0, 20), "6666aaaa2222dddddddd");
}

TEST(ScreenRender, SpriteBehindTheForegroundShowsOnlyOverBackground) {
    screen_fixture machine = sprite_screen();
    // Cell 0 row 0: left half foreground (colour 3), right half background.
    machine.cell(0, 1, 3);
    machine.character_row(1, 0, 0xf0);
    machine.sprite(0, 24, 50, 0x30, {0xff0000});
    EXPECT_EQ(pixel_text(machine.drawn(bare_picture), 0, 0, 9), "111111116");
    machine.vic(0xd01b) = 0x01;
    EXPECT_EQ(pixel_text(machine.drawn(bare_picture), 0, 0, 9), "333311116");
}

TEST(ScreenRender, MulticolourPairsZeroOneAreBackgroundForPriority) {
    screen_fixture machine = sprite_screen();
    machine.vic(0xd011) = 0x3b;
    machine.vic(0xd016) = 0x18;
    machine.cell(0, 0x25, 7);
    machine.bitmap_row(0, 0, 0x1b);  // 00 01 10 11: 6 2 5 7
    machine.sprite(0, 24, 50, 0x30, {0xff0000});
    machine.vic(0xd01b) = 0x01;
    EXPECT_EQ(pixel_text(machine.drawn(bare_picture), 0, 0, 8), "11115577");
}

TEST(ScreenRender, InvalidModesStillHideSpritesBehindTheirForeground) {
    screen_fixture machine = sprite_screen();
    // Extended colour with bitmap: black, but the 1 bits stay foreground.
    machine.vic(0xd011) = 0x7b;
    machine.cell(0, 0x1e, 0);
    machine.bitmap_row(0, 0, 0xf0);
    machine.sprite(0, 24, 50, 0x30, {0xff8000});
    machine.vic(0xd01b) = 0x01;
    EXPECT_EQ(pixel_text(machine.drawn(bare_picture), 0, 0, 10), "0000111110");
}

TEST(ScreenRender, LowerSpriteNumbersAreInFront) {
    screen_fixture machine = sprite_screen();
    machine.sprite(0, 24, 50, 0x30, {0xf00000});
    machine.sprite(1, 26, 50, 0x31, {0xf00000});
    EXPECT_EQ(pixel_text(machine.drawn(bare_picture), 0, 0, 7), "1111226");
    // Sprite 0 behind the foreground still hides sprite 1 where the
    // foreground covers it, as the chip decides between sprites first.
    // Cell 0 is all foreground, cell 1 a space.
    machine.cell(0, 1, 3);
    machine.character_row(1, 0, 0xff);
    machine.vic(0xd01b) = 0x01;
    EXPECT_EQ(pixel_text(machine.drawn(bare_picture), 0, 0, 9), "333322336");
    machine.vic(0xd01b) = 0x02;
    EXPECT_EQ(pixel_text(machine.drawn(bare_picture), 0, 0, 9), "111133336");
}

TEST(ScreenRender, TheBorderHidesSprites) {
    screen_fixture machine = sprite_screen();
    machine.sprite(0, 16, 40, 0x30, std::vector<std::uint32_t>(21, 0xffffff));
    const indexed_image frame = machine.drawn(full_frame);
    // The sprite covers frame x 24-47, y 25-45; the window starts at 32, 35.
    EXPECT_EQ(pixel_text(frame, 23, 30, 10), "eeeeeeeeee");
    EXPECT_EQ(pixel_text(frame, 30, 35, 4), "ee11");
    EXPECT_EQ(pixel_text(frame, 46, 45, 3), "116");
    EXPECT_EQ(pixel_text(frame, 47, 46, 2), "66");
    // In 38 columns the border covers the window's first 7 pixels too.
    machine.vic(0xd016) = 0x00;
    const indexed_image narrow = machine.drawn(full_frame);
    EXPECT_EQ(pixel_text(narrow, 32, 40, 9), "eeeeeee11");
}

TEST(ScreenRender, NoSpritesLeavesThemOut) {
    screen_fixture machine = sprite_screen();
    machine.sprite(0, 24, 50, 0x30, {leftmost_dot});
    EXPECT_EQ(pixel_text(machine.drawn({.shows_border = true, .shows_sprites = false}), 32, 35, 1), "6");
    EXPECT_EQ(pixel_text(machine.drawn({.shows_border = false, .shows_sprites = false}), 0, 0, 1), "6");
}

// The border: every cell shows character 1, whose top-left and
// bottom-right pixels are set (colour 1 on 6), in a light blue border.
screen_fixture border_screen() {
    screen_fixture machine;
    machine.vic(0xd020) = 14;
    machine.vic(0xd021) = 6;
    for (std::size_t cell = 0; cell < 1000; ++cell) {
        machine.cell(cell, 1, 1);
    }
    machine.character_row(1, 0, 0x80);
    machine.character_row(1, 7, 0x01);
    return machine;
}

TEST(ScreenRender, TheFrameIsTheWindowInItsBorder) {
    const indexed_image frame = border_screen().drawn(full_frame);
    ASSERT_EQ(frame.width, 384u);
    ASSERT_EQ(frame.height, 272u);
    EXPECT_EQ(pixel_text(frame, 0, 0, 4), "eeee");
    EXPECT_EQ(pixel_text(frame, 30, 35, 4), "ee16");
    EXPECT_EQ(pixel_text(frame, 30, 34, 4), "eeee");
    EXPECT_EQ(pixel_text(frame, 348, 234, 6), "6661ee");
    EXPECT_EQ(pixel_text(frame, 348, 235, 6), "eeeeee");
    EXPECT_EQ(pixel_text(frame, 380, 271, 4), "eeee");
}

TEST(ScreenRender, TwentyFourRowsAndThirtyEightColumnsWidenTheBorder) {
    screen_fixture machine = border_screen();
    machine.vic(0xd011) = 0x13;
    machine.vic(0xd016) = 0x00;
    const indexed_image frame = machine.drawn(full_frame);
    // Rows: the window's lines 0-3 and 196-199 are border.
    EXPECT_EQ(pixel_text(frame, 40, 35 + 3, 1), "e");
    EXPECT_EQ(pixel_text(frame, 40, 35 + 4, 1), "6");
    EXPECT_EQ(pixel_text(frame, 47, 35 + 191, 1), "1");
    EXPECT_EQ(pixel_text(frame, 47, 35 + 196, 1), "e");
    // Columns: the window's pixels 0-6 and 311-319 are border.
    EXPECT_EQ(pixel_text(frame, 32 + 6, 35 + 8, 3), "e61");
    EXPECT_EQ(pixel_text(frame, 32 + 309, 35 + 8, 3), "66e");
}

TEST(ScreenRender, FineScrollMovesThePictureAndUncoversBackground) {
    screen_fixture machine = border_screen();
    // x scroll 3: window pixels 0-2 uncovered, pixel 3 is the picture's 0.
    machine.vic(0xd016) = 0x0b;
    const indexed_image right = machine.drawn(full_frame);
    EXPECT_EQ(pixel_text(right, 32, 35, 6), "666166");
    EXPECT_EQ(pixel_text(right, 32, 35 + 7, 12), "666666666616");
    // y scroll 7: four lines down; 3 is the unscrolled position.
    machine.vic(0xd016) = 0x08;
    machine.vic(0xd011) = 0x1f;
    const indexed_image down = machine.drawn(full_frame);
    EXPECT_EQ(pixel_text(down, 32, 35, 2), "66");
    EXPECT_EQ(pixel_text(down, 32, 35 + 3, 2), "66");
    EXPECT_EQ(pixel_text(down, 32, 35 + 4, 2), "16");
    // y scroll 0: three lines up, the window's last three lines uncovered.
    machine.vic(0xd011) = 0x18;
    const indexed_image up = machine.drawn(full_frame);
    EXPECT_EQ(pixel_text(up, 32 + 7, 35 + 4, 1), "1");
    EXPECT_EQ(pixel_text(up, 32, 35 + 5, 1), "1");
    EXPECT_EQ(pixel_text(up, 32 + 319, 35 + 196, 1), "1");
    EXPECT_EQ(pixel_text(up, 32 + 319, 35 + 197, 1), "6");
    // The bare picture ignores the scroll.
    EXPECT_EQ(pixel_text(machine.drawn(bare_picture), 0, 0, 2), "16");
}

TEST(ScreenRender, DisplayOffShowsOnlyTheBorder) {
    screen_fixture machine = border_screen();
    machine.sprite(0, 24, 50, 0x30, {leftmost_dot});
    machine.vic(0xd011) = 0x0b;
    const indexed_image frame = machine.drawn(full_frame);
    EXPECT_EQ(frame, indexed_image(384, 272, 14));
}

}  // namespace
}  // namespace memlens
