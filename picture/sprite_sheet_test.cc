// The sprite sheets: their size, the frame around and between the cells,
// the white frame of a chosen cell, and the dots of hires and multicolour
// sprites in their colours.
#include "picture/sprite_sheet.h"

#include <gtest/gtest.h>

#include <array>

namespace memlens {
namespace {

constexpr std::uint8_t dark_grey = 11;
constexpr std::uint8_t white = 1;

TEST(SpriteSheet, SizesOfTheStripAndTheBankSheet) {
    EXPECT_EQ(sprite_sheet_width(8), 201u);
    EXPECT_EQ(sprite_sheet_height(8, 8), 23u);
    EXPECT_EQ(sprite_sheet_width(16), 401u);
    EXPECT_EQ(sprite_sheet_height(256, 16), 353u);
}

TEST(SpriteSheet, DotsInTheirColoursInsideTheFrame) {
    // Row 0: the first byte 10 01 11 00, the rest 0; row 20: all set.
    std::array<std::uint8_t, sprite_data_bytes> data{};
    data[0] = 0x9c;
    data[60] = 0xff;
    data[61] = 0xff;
    data[62] = 0xff;
    const sheet_sprite sprites[] = {
        {.data = data, .color = 0xf2, .is_multicolor = false, .is_framed = false, .own_multicolors = std::nullopt},
        {.data = data, .color = 0x07, .is_multicolor = true, .is_framed = true, .own_multicolors = std::nullopt},
    };
    const indexed_image sheet =
        render_sprite_sheet(sprites, 2, {.background = 0xf6, .multicolor_1 = 0x0a, .multicolor_2 = 0x05});
    ASSERT_EQ(sheet.width, 51u);
    ASSERT_EQ(sheet.height, 23u);
    // Hires: 1 0 0 1 1 1 0 0 in the sprite's colour on the background.
    const std::uint8_t hires_row[] = {2, 6, 6, 2, 2, 2, 6, 6, 6};
    for (std::size_t x = 0; x < 9; ++x) {
        EXPECT_EQ(sheet.at(1 + x, 1), hires_row[x]) << x;
    }
    // Multicolour: pairs 10 01 11 00 as double-wide dots.
    const std::uint8_t multicolor_row[] = {7, 7, 10, 10, 5, 5, 6, 6, 6};
    for (std::size_t x = 0; x < 9; ++x) {
        EXPECT_EQ(sheet.at(26 + x, 1), multicolor_row[x]) << x;
    }
    EXPECT_EQ(sheet.at(1, 21), 2);
    EXPECT_EQ(sheet.at(26, 21), 5);
    // The first cell's frame is dark grey where it does not touch the
    // second's; the line between them and the second's frame are white.
    EXPECT_EQ(sheet.at(0, 0), dark_grey);
    EXPECT_EQ(sheet.at(0, 22), dark_grey);
    EXPECT_EQ(sheet.at(12, 0), dark_grey);
    for (std::size_t y = 0; y < 23; ++y) {
        EXPECT_EQ(sheet.at(25, y), white) << y;
        EXPECT_EQ(sheet.at(50, y), white) << y;
    }
    EXPECT_EQ(sheet.at(37, 0), white);
    EXPECT_EQ(sheet.at(37, 22), white);
}

TEST(SpriteSheet, ASpriteWithItsOwnSharedColoursDrawsItsPairsInThem) {
    // Pairs 01 10 11 00.
    std::array<std::uint8_t, sprite_data_bytes> data{};
    data[0] = 0x6c;
    const sheet_sprite sprites[] = {
        {.data = data, .color = 7, .is_multicolor = true, .is_framed = false, .own_multicolors = std::nullopt},
        {.data = data,
         .color = 7,
         .is_multicolor = true,
         .is_framed = false,
         .own_multicolors = sprite_multicolors{.multicolor_1 = 3, .multicolor_2 = 4}},
    };
    const indexed_image sheet =
        render_sprite_sheet(sprites, 2, {.background = 0, .multicolor_1 = 10, .multicolor_2 = 5});
    const std::uint8_t sheet_row[] = {10, 10, 7, 7, 5, 5, 0, 0};
    const std::uint8_t own_row[] = {3, 3, 7, 7, 4, 4, 0, 0};
    for (std::size_t x = 0; x < 8; ++x) {
        EXPECT_EQ(sheet.at(1 + x, 1), sheet_row[x]) << x;
        EXPECT_EQ(sheet.at(26 + x, 1), own_row[x]) << x;
    }
}

}  // namespace
}  // namespace memlens
