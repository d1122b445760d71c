// The frame the chip draws cycle by cycle: a state that stays put draws
// the one-instant renderer's picture in every mode, border and scroll, with
// sprites; writes in the middle of the frame show from the line and the
// 8-pixel column of their cycle; a multiplexed sprite shows twice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/testing/vic_chip_fixture.h"
#include "machine/vic_ii.h"

namespace memlens {
namespace {

using testing::finish_frame;
using testing::run_frame;
using testing::run_to;
using testing::vic_chip_fixture;

// The first differing pixel, as text, or empty.
std::string first_difference(const indexed_image& drawn, const indexed_image& expected, std::size_t first_row = 0,
                             std::size_t expected_first_row = 0, std::size_t rows = 0) {
    if (drawn.width != expected.width) {
        return "width " + std::to_string(drawn.width) + " against " + std::to_string(expected.width);
    }
    const std::size_t count = rows != 0 ? rows : drawn.height;
    if (rows == 0 && drawn.height != expected.height) {
        return "height " + std::to_string(drawn.height) + " against " + std::to_string(expected.height);
    }
    for (std::size_t y = 0; y < count; ++y) {
        for (std::size_t x = 0; x < drawn.width; ++x) {
            const std::uint8_t got = drawn.at(x, first_row + y);
            const std::uint8_t want = expected.at(x, expected_first_row + y);
            if (got != want) {
                return "pixel (" + std::to_string(x) + ", " + std::to_string(first_row + y) + ") is " +
                       std::to_string(got) + ", expected " + std::to_string(want);
            }
        }
    }
    return {};
}

struct static_case {
    const char* name;
    std::uint8_t control_1;  // $d011
    std::uint8_t control_2;  // $d016
    bool has_sprites;
};

// Eight sprites of every kind: hires and multicolour, wide and tall, in
// front of and behind the foreground, over each other and partly under the
// border on each side.
void place_sprites(vic_chip_fixture& machine) {
    machine.sprite(0, 24, 50, 0xc0);
    machine.sprite(1, 100, 80, 0xc1);
    machine.sprite(2, 200, 120, 0xc2);
    machine.sprite(3, 90, 90, 0xc3);
    machine.sprite(4, 10, 40, 0xc4);
    machine.sprite(5, 330, 230, 0xc5);
    machine.sprite(6, 300, 160, 0xc6);
    machine.sprite(7, 110, 95, 0xc7);
    machine.reg(0xd01c) = 0x8a;  // 1, 3, 7 multicolour
    machine.reg(0xd01d) = 0x4a;  // 1, 3, 6 wide
    machine.reg(0xd017) = 0x2c;  // 2, 3, 5 tall
    machine.reg(0xd01b) = 0x8c;  // 2, 3, 7 behind the foreground
}

class static_frame_test : public ::testing::TestWithParam<static_case> {};

TEST_P(static_frame_test, DrawsTheRenderersPicture) {
    const static_case& row = GetParam();
    vic_chip_fixture machine;
    machine.fill_with_noise(0x5eed);
    machine.reg(0xd011) = row.control_1;
    machine.reg(0xd016) = row.control_2;
    if (row.has_sprites) {
        place_sprites(machine);
    }
    vic_ii chip(machine.start, machine);
    run_frame(chip);
    EXPECT_EQ(first_difference(chip.frame(), machine.rendered()), "");
}

// The invalid bitmap modes and the bitmap modes scrolled vertically are
// left out: in them the chip's fetches differ from the renderer's (the
// extended-colour bit holds two address lines low; the idle state draws
// black in a bitmap mode where the renderer shows the background).
INSTANTIATE_TEST_SUITE_P(
    modes_borders_scrolls, static_frame_test,
    ::testing::Values(
        static_case{"standard_text", 0x1b, 0x08, true}, static_case{"multicolor_text", 0x1b, 0x18, true},
        static_case{"extended_color_text", 0x5b, 0x08, true}, static_case{"hires_bitmap", 0x3b, 0x08, true},
        static_case{"multicolor_bitmap", 0x3b, 0x18, true}, static_case{"invalid_multicolor_text", 0x5b, 0x18, true},
        static_case{"invalid_hires_bitmap", 0x7b, 0x08, false},
        static_case{"invalid_multicolor_bitmap", 0x7b, 0x18, false}, static_case{"rows_24", 0x13, 0x08, true},
        static_case{"columns_38", 0x1b, 0x00, true}, static_case{"rows_24_columns_38", 0x13, 0x00, true},
        static_case{"x_scroll_1", 0x1b, 0x09, true}, static_case{"x_scroll_7", 0x1b, 0x0f, true},
        static_case{"x_scroll_5_columns_38", 0x1b, 0x05, true},
        static_case{"x_scroll_3_multicolor_bitmap", 0x3b, 0x1b, true}, static_case{"y_scroll_0", 0x18, 0x08, true},
        static_case{"y_scroll_7", 0x1f, 0x08, true}, static_case{"y_scroll_5_rows_24", 0x15, 0x08, true},
        static_case{"y_scroll_0_extended_color", 0x58, 0x08, true},
        static_case{"y_scroll_6_multicolor_text", 0x1e, 0x1a, true}, static_case{"display_disabled", 0x0b, 0x08, true}),
    [](const ::testing::TestParamInfo<static_case>& param_info) { return std::string(param_info.param.name); });

TEST(static_frame, NtscModelsShowTheWindowAtItsPlace) {
    for (const vic_model model : {vic_model::mos6567r8, vic_model::mos8562, vic_model::mos6567r56a}) {
        SCOPED_TRACE(std::string(vic_model_name(model)));
        vic_chip_fixture machine;
        machine.fill_with_noise(0xbeef);
        place_sprites(machine);
        machine.start.model = model;
        vic_ii chip(machine.start, machine);
        run_frame(chip);
        const indexed_image& drawn = chip.frame();
        ASSERT_EQ(drawn.width, 384u);
        ASSERT_EQ(drawn.height, 247u);
        // NTSC row y is raster line 28 + y, the PAL frame's row y + 12:
        // window at y 23 against 35, for the frame's 235 lines.
        EXPECT_EQ(first_difference(drawn, machine.rendered(), 0, 12, 263 - 28), "");
        // The last rows are the next frame's first lines, all border.
        for (std::size_t y = 263 - 28; y < drawn.height; ++y) {
            for (std::size_t x = 0; x < drawn.width; ++x) {
                ASSERT_EQ(drawn.at(x, y), 0x0e) << x << ", " << y;
            }
        }
    }
}

TEST(static_frame, PalNModelDrawsThePalPicture) {
    vic_chip_fixture machine;
    machine.fill_with_noise(0xfeed);
    place_sprites(machine);
    machine.start.model = vic_model::mos6572;
    vic_ii chip(machine.start, machine);
    run_frame(chip);
    EXPECT_EQ(first_difference(chip.frame(), machine.rendered()), "");
}

// The idle state between the display window's top and a row scrolled down
// by YSCROLL 7: the chip draws the byte at $3fff ($39ff with the extended
// colour bit) as the mode draws it with a matrix byte and colour of 0.
struct idle_case {
    const char* name;
    std::uint8_t control_1;
    std::uint8_t control_2;
    // One hex digit a pixel, the 8 pixels that repeat along the line.
    const char* pixels;
};

class idle_state_test : public ::testing::TestWithParam<idle_case> {};

TEST_P(idle_state_test, DrawsTheIdleByteAsTheModeDoes) {
    const idle_case& row = GetParam();
    vic_chip_fixture machine;
    machine.in_bank(0x3fff) = 0x1b;
    machine.in_bank(0x39ff) = 0x0f;
    machine.reg(0xd011) = row.control_1;
    machine.reg(0xd016) = row.control_2;
    vic_ii chip(machine.start, machine);
    run_frame(chip);
    // Lines 51-54, frame rows 35-38; the first row's bad line is $37.
    for (std::size_t y = 35; y < 39; ++y) {
        std::string line;
        for (std::size_t x = 32; x < 352; ++x) {
            line += "0123456789abcdef"[chip.frame().at(x, y)];
        }
        std::string expected;
        for (int i = 0; i < 40; ++i) {
            expected += row.pixels;
        }
        EXPECT_EQ(line, expected) << y;
    }
}

// $1b is 00011011, in pairs 00 01 10 11; $0f four 0 bits, four 1 bits.
INSTANTIATE_TEST_SUITE_P(modes, idle_state_test,
                         ::testing::Values(idle_case{"standard_text", 0x1f, 0x08, "66600600"},
                                           idle_case{"multicolor_text", 0x1f, 0x18, "66600600"},
                                           idle_case{"extended_color_text", 0x5f, 0x08, "66660000"},
                                           idle_case{"hires_bitmap", 0x3f, 0x08, "00000000"},
                                           idle_case{"multicolor_bitmap", 0x3f, 0x18, "66000000"},
                                           idle_case{"invalid_hires_bitmap", 0x7f, 0x08, "00000000"}),
                         [](const ::testing::TestParamInfo<idle_case>& param_info) {
                             return std::string(param_info.param.name);
                         });

// A snapshot without RC (x64) resumed in the middle of a text row: the
// rest of the frame draws the row's lines from the RC that the line and
// YSCROLL give.
struct resumed_row_case {
    const char* name;
    unsigned line;
    unsigned cycle;
    // The first line the chip draws whole.
    unsigned first_line;
};

class resumed_row_test : public ::testing::TestWithParam<resumed_row_case> {};

TEST_P(resumed_row_test, DerivesTheRowCounterFromTheLine) {
    const resumed_row_case& row = GetParam();
    vic_chip_fixture machine;
    machine.fill_with_noise(0x77);
    machine.start.raster_line = row.line;
    machine.start.raster_cycle = row.cycle;
    machine.start.is_idle = false;
    machine.start.allows_bad_lines = true;
    machine.start.vc_base = 40;
    machine.start.vc = 40;
    vic_ii chip(machine.start, machine);
    finish_frame(chip);
    const std::size_t first_row = row.first_line - 16;
    EXPECT_EQ(first_difference(chip.frame(), machine.rendered(), first_row, first_row, 272 - first_row), "");
}

INSTANTIATE_TEST_SUITE_P(positions, resumed_row_test,
                         ::testing::Values(resumed_row_case{"before_the_row_start", 0x3c, 2, 0x3c},
                                           resumed_row_case{"after_the_count", 0x3b, 60, 0x3c},
                                           resumed_row_case{"row_of_the_last_line", 0x41, 5, 0x41}),
                         [](const ::testing::TestParamInfo<resumed_row_case>& param_info) {
                             return std::string(param_info.param.name);
                         });

// Frame row of raster line `line` in the PAL frame.
constexpr std::size_t row_of(unsigned line) {
    return line - 16;
}

struct colour_write_case {
    const char* name;
    vic_model model;
    // The colour of the first pixel of the group that shows the write: the
    // colour of before on the 6569 and 6567, which take a colour one pixel
    // late.
    std::uint8_t first_pixel;
};

class colour_write_test : public ::testing::TestWithParam<colour_write_case> {};

TEST_P(colour_write_test, ShowsFromTheGroupTwoCyclesOn) {
    const colour_write_case& row = GetParam();
    vic_chip_fixture machine;  // a blank screen: the window is $d021
    machine.start.model = row.model;
    vic_ii chip(machine.start, machine);
    run_frame(chip);
    run_to(chip, 100, 30);
    chip.write(0x21, 0x02);
    finish_frame(chip);
    const indexed_image& frame = chip.frame();
    // Raster line L is frame row L - 16 on PAL, L - 28 on NTSC.
    const std::size_t first_raster_line = visible_frame_of(standard_of(row.model)).first_raster_line;
    const std::size_t y = 100 - first_raster_line;
    for (std::size_t x = 32; x < 352; ++x) {
        // Written in cycle 30's access, the colour resolves the pixels that
        // leave in cycle 32: those cycle 31 drew, frame columns 144-151.
        const std::uint8_t expected = x < 144 ? 0x06 : x == 144 ? row.first_pixel : 0x02;
        EXPECT_EQ(frame.at(x, y), expected) << x;
        EXPECT_EQ(frame.at(x, y - 1), 0x06) << x;
        EXPECT_EQ(frame.at(x, y + 1), 0x02) << x;
    }
}

// The 8565 and 8562 draw the first pixel after a colour change in colour
// 15, the grey dot.
INSTANTIATE_TEST_SUITE_P(models, colour_write_test,
                         ::testing::Values(colour_write_case{"mos6569", vic_model::mos6569r3, 0x06},
                                           colour_write_case{"mos8565_grey_dot", vic_model::mos8565, 0x0f},
                                           colour_write_case{"mos6567", vic_model::mos6567r8, 0x06},
                                           colour_write_case{"mos8562_grey_dot", vic_model::mos8562, 0x0f}),
                         [](const ::testing::TestParamInfo<colour_write_case>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST(raster_split, BorderWriteInTheLeftBorderShowsFromThatLine) {
    vic_chip_fixture machine;
    vic_ii chip(machine.start, machine);
    run_frame(chip);
    run_to(chip, 140, 5);
    chip.write(0x20, 0x01);
    finish_frame(chip);
    const indexed_image& frame = chip.frame();
    for (std::size_t x = 0; x < 32; ++x) {
        EXPECT_EQ(frame.at(x, row_of(139)), 0x0e) << x;
        EXPECT_EQ(frame.at(x, row_of(140)), 0x01) << x;
    }
}

// The character set switched by a write at line `line`, cycle `cycle`: the
// rows above it show the first set, the rows from it the second.
struct character_set_switch_case {
    const char* name;
    unsigned line;
    unsigned cycle;
    // The first frame column of the switch's line that shows the second set.
    std::size_t first_switched_x;
};

class character_set_switch_test : public ::testing::TestWithParam<character_set_switch_case> {};

TEST_P(character_set_switch_test, ShowsFromTheLineAndColumnOfItsCycle) {
    const character_set_switch_case& row = GetParam();
    vic_chip_fixture machine;
    machine.fill_with_noise(0x1234);
    vic_chip_fixture switched = machine;
    switched.reg(0xd018) = 0x1c;  // character set at $3000
    const indexed_image first = machine.rendered();
    const indexed_image second = switched.rendered();
    vic_ii chip(machine.start, machine);
    run_frame(chip);
    run_to(chip, row.line, row.cycle);
    chip.write(0x18, 0x1c);
    finish_frame(chip);
    const indexed_image& frame = chip.frame();
    EXPECT_EQ(first_difference(frame, first, 0, 0, row_of(row.line)), "");
    EXPECT_EQ(first_difference(frame, second, row_of(row.line) + 1, row_of(row.line) + 1,
                               frame.height - row_of(row.line) - 1),
              "");
    for (std::size_t x = 0; x < frame.width; ++x) {
        const indexed_image& expected = x < row.first_switched_x ? first : second;
        EXPECT_EQ(frame.at(x, row_of(row.line)), expected.at(x, row_of(row.line))) << x;
    }
}

// Column n is fetched in cycle 15 + n, in its first half, and stands at
// frame x 32 + 8n: a write in cycle c's access switches column c + 1 - 15 on.
INSTANTIATE_TEST_SUITE_P(lines_and_columns, character_set_switch_test,
                         ::testing::Values(character_set_switch_case{"before_the_line", 100, 2, 0},
                                           character_set_switch_case{"mid_row_line", 123, 10, 0},
                                           character_set_switch_case{"column_26", 100, 40, 32 + 8 * 26},
                                           character_set_switch_case{"column_2", 150, 16, 32 + 8 * 2}),
                         [](const ::testing::TestParamInfo<character_set_switch_case>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST(multiplexed_sprite, ShowsTwiceAsOneImageWithBothShowingsLines) {
    vic_chip_fixture machine;
    machine.sprite(0, 100, 60, 0xc0);
    for (std::uint16_t i = 0; i < 63; ++i) {
        machine.in_bank(static_cast<std::uint16_t>(0x3000 + i)) = 0xff;
    }
    vic_ii chip(machine.start, machine);
    run_frame(chip, &machine);
    run_to(chip, 90, 20, &machine);
    machine.write(chip, 0x01, 120);
    finish_frame(chip, &machine);
    const indexed_image& frame = chip.frame();
    const std::size_t x = 100 + 8;
    for (unsigned line = 55; line < 150; ++line) {
        const bool is_shown = (line >= 61 && line <= 81) || (line >= 121 && line <= 141);
        EXPECT_EQ(frame.at(x, row_of(line)), is_shown ? 0x08 : 0x06) << line;
    }
    ASSERT_EQ(machine.record.sprites_shown().size(), 1u);
    const sprite_in_frame& shown = machine.record.sprites_shown()[0];
    EXPECT_EQ(shown.address, 0x7000);
    EXPECT_EQ(shown.first_line, 61u);
    EXPECT_EQ(shown.last_line, 141u);
    EXPECT_EQ(shown.color, 0x08);
    EXPECT_EQ(shown.data[62], 0xff);
    chip.tick();
    machine.record.cycle_ended(chip, machine);
    EXPECT_TRUE(machine.record.sprites_shown().empty());
}

TEST(multiplexed_sprite, AnotherPointerIsAnotherImage) {
    vic_chip_fixture machine;
    machine.sprite(3, 100, 60, 0xc0);
    machine.reg(0xd01d) = 0x08;
    vic_ii chip(machine.start, machine);
    run_frame(chip, &machine);
    run_to(chip, 90, 20, &machine);
    machine.write(chip, 0x07, 200);
    machine.in_bank(0x07fb) = 0xc1;  // sprite 3's pointer
    finish_frame(chip, &machine);
    ASSERT_EQ(machine.record.sprites_shown().size(), 2u);
    EXPECT_EQ(machine.record.sprites_shown()[0].address, 0x7000);
    EXPECT_EQ(machine.record.sprites_shown()[0].first_line, 61u);
    EXPECT_EQ(machine.record.sprites_shown()[0].last_line, 81u);
    EXPECT_TRUE(machine.record.sprites_shown()[0].is_wide);
    EXPECT_EQ(machine.record.sprites_shown()[1].address, 0x7040);
    EXPECT_EQ(machine.record.sprites_shown()[1].first_line, 201u);
    EXPECT_EQ(machine.record.sprites_shown()[1].last_line, 221u);
}

TEST(sprites_shown, SpritesUnderTheBorderAreNotShown) {
    vic_chip_fixture machine;
    machine.sprite(0, 100, 10, 0xc0);   // lines 11-31: above the frame's window
    machine.sprite(1, 100, 251, 0xc1);  // lines 252-272: bottom border
    machine.sprite(2, 0, 100, 0xc2);    // X 0-23: left border
    machine.sprite(3, 1, 100, 0xc3);    // its last pixel on the window's first column
    vic_ii chip(machine.start, machine);
    run_frame(chip, &machine);
    ASSERT_EQ(machine.record.sprites_shown().size(), 1u);
    EXPECT_EQ(machine.record.sprites_shown()[0].address, 0x70c0);
    EXPECT_EQ(machine.record.sprites_shown()[0].first_line, 101u);
    EXPECT_EQ(machine.record.sprites_shown()[0].last_line, 121u);
}

TEST(collisions, SpritesOverEachOtherAndOverForegroundAreLatched) {
    vic_chip_fixture machine;
    machine.sprite(0, 100, 100, 0xc0);
    machine.sprite(1, 110, 105, 0xc0);
    machine.sprite(2, 200, 100, 0xc1);
    for (std::uint16_t i = 0; i < 63; ++i) {
        machine.in_bank(static_cast<std::uint16_t>(0x3000 + i)) = 0xff;
        machine.in_bank(static_cast<std::uint16_t>(0x3040 + i)) = 0xff;
    }
    // One foreground cell under sprite 2: column (200 - 24) / 8 = 22, row
    // (101 - 51) / 8 = 6.
    machine.in_bank(static_cast<std::uint16_t>(0x0400 + 6 * 40 + 22)) = 1;
    for (std::uint16_t i = 0; i < 8; ++i) {
        machine.in_bank(static_cast<std::uint16_t>(0x2008 + i)) = 0xff;
    }
    machine.start.interrupt_mask = 0x06;
    vic_ii chip(machine.start, machine);
    run_frame(chip);
    EXPECT_TRUE(chip.is_irq_asserted());
    EXPECT_EQ(chip.read(0x19), 0xf6);
    // A read clears the register once the next cycle's pixels are drawn.
    EXPECT_EQ(chip.read(0x1e), 0x03);
    EXPECT_EQ(chip.read(0x1e), 0x03);
    chip.tick();
    EXPECT_EQ(chip.read(0x1e), 0x00);
    EXPECT_EQ(chip.read(0x1f), 0x04);
    chip.tick();
    EXPECT_EQ(chip.read(0x1f), 0x00);
}

}  // namespace
}  // namespace memlens
