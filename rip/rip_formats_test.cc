// The two file formats memlens-rip adds: their sizes, their byte order and
// where each part lies.
#include "rip/rip_formats.h"

#include <gtest/gtest.h>

#include <numeric>

namespace memlens {
namespace {

TEST(FontFile, LoadAddressLowByteFirstThenTheGlyphs) {
    std::array<std::uint8_t, 2048> character_set{};
    std::iota(character_set.begin(), character_set.end(), std::uint8_t{3});
    const std::vector<std::uint8_t> file = font_file_bytes(0xc800, character_set);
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

}  // namespace
}  // namespace memlens
