// The two file formats memlens-rip adds: their sizes, their byte order and
// where each part lies.
#include "c64/rip_formats.h"

#include <gtest/gtest.h>

#include <numeric>

namespace memlens {
namespace {

TEST(FontFile, LoadAddressLowByteFirstThenTheGlyphs) {
    std::array<std::uint8_t, 2048> character_set{};
    std::iota(character_set.begin(), character_set.end(), std::uint8_t{3});
    const std::vector<std::uint8_t> file = character_set_file_bytes(0xc800, character_set);
    ASSERT_EQ(file.size(), 2050u);
    EXPECT_EQ(file[0], 0x00);
    EXPECT_EQ(file[1], 0xc8);
    EXPECT_TRUE(std::equal(character_set.begin(), character_set.end(), file.begin() + 2));
}

TEST(SpritePadFile, AttributeBytes) {
    struct attribute_case {
        std::uint8_t color;
        bool is_multicolor;
        std::uint8_t attributes;
    };
    const attribute_case rows[] = {
        {0x00, false, 0x00},
        {0x0f, false, 0x0f},
        {0x07, true, 0x87},
        // The register's upper bits read as set on the chip; they are not a
        // colour and do not reach the other attribute bits.
        {0xf3, false, 0x03},
        {0xfe, true, 0x8e},
    };
    for (const attribute_case& row : rows) {
        SCOPED_TRACE(int{row.color});
        EXPECT_EQ(spritepad_attributes(row.color, row.is_multicolor), row.attributes);
    }
}

TEST(SpritePadFile, ColoursThenEachSpriteWithItsAttributes) {
    std::vector<spritepad_sprite> sprites(3);
    for (std::size_t n = 0; n < sprites.size(); ++n) {
        for (std::size_t i = 0; i < 63; ++i) {
            sprites[n].data[i] = static_cast<std::uint8_t>(n * 100 + i);
        }
        sprites[n].attributes = static_cast<std::uint8_t>(0x80 + n);
    }
    const std::vector<std::uint8_t> file =
        spritepad_file_bytes({.background = 0xf6, .multicolor_1 = 0x1a, .multicolor_2 = 0x02}, sprites);
    // 3 bytes of colours, then 64 bytes a sprite.
    ASSERT_EQ(file.size(), 195u);
    EXPECT_EQ(file[0], 0x06);
    EXPECT_EQ(file[1], 0x0a);
    EXPECT_EQ(file[2], 0x02);
    for (std::size_t n = 0; n < sprites.size(); ++n) {
        SCOPED_TRACE(n);
        const std::size_t at = 3 + n * 64;
        EXPECT_TRUE(std::equal(sprites[n].data.begin(), sprites[n].data.end(), file.begin() + static_cast<long>(at)));
        EXPECT_EQ(file[at + 63], 0x80 + n);
    }
}

TEST(CharPadFile, TheVersionFiveHeaderThenGlyphsAttributesAndMap) {
    charpad_screen screen;
    for (std::size_t i = 0; i < screen.character_set.size(); ++i) {
        screen.character_set[i] = static_cast<std::uint8_t>(i * 3);
    }
    for (std::size_t code = 0; code < 256; ++code) {
        screen.character_set_colors[code] = static_cast<std::uint8_t>(0xf0 | (code % 16));
    }
    for (std::size_t cell = 0; cell < screen.map.size(); ++cell) {
        screen.map[cell] = static_cast<std::uint8_t>(cell * 7);
    }
    screen.screen_color = 0xf6;
    screen.multicolor_1 = 2;
    screen.multicolor_2 = 3;
    screen.character_color = 14;
    for (const bool is_multicolor : {false, true}) {
        SCOPED_TRACE(is_multicolor);
        screen.is_multicolor = is_multicolor;
        const std::vector<std::uint8_t> file = charpad_file_bytes(screen);
        ASSERT_EQ(file.size(), 20u + 2048 + 256 + 2000);
        // "CTM", 5; the four colours; a colour per character; CHAREX (and
        // MCMODE); 256 characters and tiles (less one); tiles of 1 x 1; a
        // map of 40 x 25.
        const std::vector<std::uint8_t> header = {
            'C', 'T', 'M', 5, 6, 2, 3,  14, 2,  static_cast<std::uint8_t>(is_multicolor ? 6 : 2),
            255, 0,   255, 0, 1, 1, 40, 0,  25, 0};
        EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 20), header);
        EXPECT_TRUE(std::equal(screen.character_set.begin(), screen.character_set.end(), file.begin() + 20));
        // The attributes: the colour in the low four bits, material 0.
        EXPECT_EQ(file[20 + 2048 + 0], 0);
        EXPECT_EQ(file[20 + 2048 + 17], 1);
        // The map, 16 bits a cell, low byte first.
        EXPECT_EQ(file[20 + 2048 + 256 + 2 * 3], 21);
        EXPECT_EQ(file[20 + 2048 + 256 + 2 * 3 + 1], 0);
        EXPECT_EQ(file[20 + 2048 + 256 + 2 * 999], static_cast<std::uint8_t>(999 * 7));
    }
}

}  // namespace
}  // namespace memlens
