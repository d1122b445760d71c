// The PNG form: an indexed file of depth 4 whose palette is the C64's, in
// colour-number order, and whose pixels decode to what was encoded.
#include "picture/png_encode.h"

#include <gtest/gtest.h>

#include "common/palette.h"
#include "picture/testing/decoded_png.h"

namespace memlens {
namespace {

TEST(Palette, HoldsThePeptoPalColours) {
    // A few entries pin the published values; the rest follow the same
    // table.
    EXPECT_EQ(c64_palette_name, "Pepto PAL");
    EXPECT_EQ(c64_palette[0], (rgb_color{0x00, 0x00, 0x00}));
    EXPECT_EQ(c64_palette[1], (rgb_color{0xff, 0xff, 0xff}));
    EXPECT_EQ(c64_palette[2], (rgb_color{0x68, 0x37, 0x2b}));
    EXPECT_EQ(c64_palette[6], (rgb_color{0x35, 0x28, 0x79}));
    EXPECT_EQ(c64_palette[14], (rgb_color{0x6c, 0x5e, 0xb5}));
    EXPECT_EQ(c64_palette[15], (rgb_color{0x95, 0x95, 0x95}));
    for (std::size_t i = 0; i < c64_color_count; ++i) {
        for (std::size_t j = i + 1; j < c64_color_count; ++j) {
            EXPECT_NE(c64_palette[i], c64_palette[j]) << i << " and " << j;
        }
    }
}

TEST(PngEncode, WritesAnIndexedFileOfDepthFourWithTheC64Palette) {
    indexed_image image(5, 3);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = static_cast<std::uint8_t>(i % 16);
    }
    const std::vector<std::uint8_t> file = encode_png(image);
    const testing::decoded_png png = testing::decode_png(file);
    EXPECT_TRUE(testing::is_c64_indexed_png(png));
    EXPECT_EQ(png.width, 5u);
    EXPECT_EQ(png.height, 3u);
    EXPECT_EQ(png.image, image);
}

TEST(PngEncode, EveryColourSurvivesAtEveryPosition) {
    // Odd widths put pixels in both halves of the last byte of a row.
    for (std::size_t width : {1u, 2u, 17u}) {
        SCOPED_TRACE(width);
        indexed_image image(width, 16);
        for (std::size_t y = 0; y < 16; ++y) {
            for (std::size_t x = 0; x < width; ++x) {
                image.at(x, y) = static_cast<std::uint8_t>((x + y) % 16);
            }
        }
        EXPECT_EQ(testing::c64_picture(encode_png(image)), image);
    }
}

TEST(IndexedImage, ScalingMakesEveryPixelASquare) {
    indexed_image image(2, 1);
    image.at(0, 0) = 3;
    image.at(1, 0) = 7;
    const indexed_image large = scaled(image, 3);
    ASSERT_EQ(large.width, 6u);
    ASSERT_EQ(large.height, 3u);
    EXPECT_EQ(testing::pixel_text(large, 0, 0, 6), "333777");
    EXPECT_EQ(testing::pixel_text(large, 0, 2, 6), "333777");
}

}  // namespace
}  // namespace memlens
