// The character set sheet: its frame, and one character drawn as each text
// mode draws a cell of that code.
#include "picture/character_set_sheet.h"

#include <gtest/gtest.h>

#include <array>

namespace memlens {
namespace {

constexpr std::uint8_t dark_grey = 11;

struct character_case {
    const char* name;
    display_mode mode;
    unsigned code;
    std::uint8_t cell_color;
    // The eight pixels of the character's first row, whose bits are 10 01 11 00.
    std::array<std::uint8_t, 8> row;
};

TEST(FontSheet, EachGlyphAsItsModeDrawsTheCode) {
    std::array<std::uint8_t, 2048> character_set{};
    // Glyph n's first row is 0x9c for every n; its other rows 0.
    for (std::size_t n = 0; n < 256; ++n) {
        character_set[n * 8] = 0x9c;
    }
    character_set_sheet_colors colors;
    colors.background = {0xf6, 0x01, 0x02, 0x03};
    // clang-format off
    const character_case rows[] = {
        {"standard", display_mode::standard_text, 0x41, 0x05, {5, 6, 6, 5, 5, 5, 6, 6}},
        {"multicolour cell", display_mode::multicolor_text, 0x41, 0x0d, {2, 2, 1, 1, 5, 5, 6, 6}},
        {"hires cell in multicolour text", display_mode::multicolor_text, 0x41, 0x05, {5, 6, 6, 5, 5, 5, 6, 6}},
        {"extended colour, background 3", display_mode::extended_color_text, 0xc1, 0x05, {5, 3, 3, 5, 5, 5, 3, 3}},
        {"invalid text as multicolour", display_mode::invalid_multicolor_text, 0xc1, 0x0f, {2, 2, 1, 1, 7, 7, 6, 6}},
    };
    // clang-format on
    for (const character_case& row : rows) {
        SCOPED_TRACE(row.name);
        colors.cell_color.fill(0);
        colors.cell_color[row.code] = row.cell_color;
        const indexed_image sheet = render_character_set_sheet(row.mode, character_set, colors);
        ASSERT_EQ(sheet.width, 145u);
        ASSERT_EQ(sheet.height, 145u);
        const std::size_t left = 1 + (row.code % 16) * 9;
        const std::size_t top = 1 + (row.code / 16) * 9;
        for (std::size_t x = 0; x < 8; ++x) {
            EXPECT_EQ(sheet.at(left + x, top), row.row[x]) << x;
        }
        EXPECT_EQ(sheet.at(left - 1, top), dark_grey);
        EXPECT_EQ(sheet.at(left + 8, top + 8), dark_grey);
    }
}

}  // namespace
}  // namespace memlens
