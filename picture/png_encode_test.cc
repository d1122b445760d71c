// The PNG form: an indexed file of depth 4 whose palette is the C64's, in
// colour-number order, and whose pixels decode to what was encoded.
#include "picture/png_encode.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "picture/palette.h"
#include "picture/testing/decoded_png.h"
#include "picture/testing/scaled_image.h"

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

// The file that libpng's simplified writer makes of the enlarged picture,
// as memlens-png wrote its files before: every row unfiltered. The
// encoder's files must show what these show.
std::vector<std::uint8_t> simplified_writer_png(const indexed_image& image, std::size_t scale) {
    const indexed_image large = scaled(image, scale);
    std::vector<png_byte> color_map;
    for (const rgb_color& color : c64_palette) {
        color_map.insert(color_map.end(), {color.red, color.green, color.blue});
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(large.width);
    png.height = static_cast<png_uint_32>(large.height);
    png.format = PNG_FORMAT_RGB_COLORMAP;
    png.colormap_entries = c64_color_count;
    png_alloc_size_t size = 0;
    EXPECT_NE(png_image_write_to_memory(&png, nullptr, &size, 0, large.pixels.data(), 0, color_map.data()), 0);
    std::vector<std::uint8_t> file(size);
    EXPECT_NE(png_image_write_to_memory(&png, file.data(), &size, 0, large.pixels.data(), 0, color_map.data()), 0);
    png_image_free(&png);
    file.resize(size);
    return file;
}

// Every chunk's type and data in file order, the run of IDAT chunks as one
// IDAT entry without its data (the compressed stream may differ, and so
// may where it is cut into chunks).
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> chunk_list(const std::vector<std::uint8_t>& file) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> chunks;
    constexpr std::size_t signature_size = 8;
    // length 4 (big-endian), type 4, data, CRC 4
    constexpr std::size_t chunk_overhead = 4 + 4 + 4;
    std::size_t at = signature_size;
    while (at + chunk_overhead <= file.size()) {
        const std::size_t length = (std::size_t{file[at]} << 24) | (std::size_t{file[at + 1]} << 16) |
                                   (std::size_t{file[at + 2]} << 8) | std::size_t{file[at + 3]};
        const std::string type(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               file.begin() + static_cast<std::ptrdiff_t>(at + 8));
        if (at + chunk_overhead + length > file.size()) {
            ADD_FAILURE() << "chunk " << type << " runs beyond the end";
            break;
        }
        const auto data = file.begin() + static_cast<std::ptrdiff_t>(at + 8);
        if (type != "IDAT") {
            chunks.emplace_back(type, std::vector<std::uint8_t>(data, data + static_cast<std::ptrdiff_t>(length)));
        } else if (chunks.empty() || chunks.back().first != "IDAT") {
            chunks.emplace_back(type, std::vector<std::uint8_t>{});
        }
        at += chunk_overhead + length;
    }
    EXPECT_EQ(at, file.size()) << "bytes behind the last chunk";
    return chunks;
}

struct picture_case {
    const char* name;
    indexed_image image;
};

std::vector<picture_case> pictures() {
    std::vector<picture_case> cases;
    cases.push_back({"one pixel", indexed_image(1, 1, 7)});
    // Every colour in both halves of a byte, an odd width.
    indexed_image diagonal(17, 9);
    for (std::size_t y = 0; y < diagonal.height; ++y) {
        for (std::size_t x = 0; x < diagonal.width; ++x) {
            diagonal.at(x, y) = static_cast<std::uint8_t>((x + 3 * y) % 16);
        }
    }
    cases.push_back({"diagonal, odd width", diagonal});
    // Noise: the rows differ from each other everywhere.
    indexed_image noise(160, 100);
    std::uint32_t state = 12345;
    for (std::uint8_t& pixel : noise.pixels) {
        state = state * 1103515245u + 12345u;
        pixel = static_cast<std::uint8_t>((state >> 16) & 0x0f);
    }
    cases.push_back({"noise", noise});
    // A screen's shape at half its size (so that scale 16 stays quick under
    // the sanitizers): a border round a picture of horizontal bands and
    // blocks, the rows often equal to the row above.
    indexed_image screen(192, 136, 14);
    for (std::size_t y = 18; y < 118; ++y) {
        for (std::size_t x = 16; x < 176; ++x) {
            screen.at(x, y) = static_cast<std::uint8_t>(((x / 8) % 3 == 0 ? y / 8 : x / 24) % 16);
        }
    }
    cases.push_back({"screen", screen});
    return cases;
}

TEST(PngEncode, ScaledFilesShowWhatTheSimplifiedWriterShows) {
    for (const picture_case& picture : pictures()) {
        for (const std::size_t scale : {1u, 2u, 3u, 4u, 16u}) {
            SCOPED_TRACE(std::string(picture.name) + ", scale " + std::to_string(scale));
            const std::vector<std::uint8_t> file = encode_png(picture.image, c64_palette, scale);
            const std::vector<std::uint8_t> before = simplified_writer_png(picture.image, scale);
            const testing::decoded_png png = testing::decode_png(file);
            const testing::decoded_png png_before = testing::decode_png(before);
            EXPECT_TRUE(testing::is_c64_indexed_png(png));
            EXPECT_EQ(png.width, picture.image.width * scale);
            EXPECT_EQ(png.height, picture.image.height * scale);
            EXPECT_EQ(png.palette, png_before.palette);
            EXPECT_TRUE(png.image == png_before.image) << "the pixels differ";
            EXPECT_TRUE(png.image == scaled(picture.image, scale)) << "the pixels differ from the enlarged picture";
            EXPECT_EQ(chunk_list(file), chunk_list(before));
            if (scale == 1) {
                EXPECT_LE(file.size(), before.size());
            }
        }
    }
}

TEST(PngEncode, QuickCompressionChangesTheImageDataAlone) {
    for (const picture_case& picture : pictures()) {
        for (const std::size_t scale : {1u, 4u}) {
            SCOPED_TRACE(std::string(picture.name) + ", scale " + std::to_string(scale));
            const std::vector<std::uint8_t> quick =
                encode_png(picture.image, c64_palette, scale, png_compression::quick);
            const std::vector<std::uint8_t> thorough = encode_png(picture.image, c64_palette, scale);
            EXPECT_EQ(thorough, encode_png(picture.image, c64_palette, scale, png_compression::thorough));
            const testing::decoded_png png = testing::decode_png(quick);
            EXPECT_TRUE(testing::is_c64_indexed_png(png));
            EXPECT_TRUE(png.image == scaled(picture.image, scale)) << "the pixels differ";
            EXPECT_EQ(chunk_list(quick), chunk_list(thorough));
            EXPECT_EQ(testing::announced_zlib_level(quick), 1);
            EXPECT_EQ(testing::announced_zlib_level(thorough), 2);
        }
    }
}

TEST(PngEncode, WithoutAScaleDrawsThePictureAtItsSize) {
    const indexed_image image = pictures().back().image;
    EXPECT_EQ(encode_png(image), encode_png(image, c64_palette, 1));
    EXPECT_EQ(testing::c64_picture(encode_png(image)), image);
}

TEST(PngEncode, ThePaletteGivenIsThePlteAndThePixelsStayColourNumbers) {
    // Sixteen colours that no built-in palette holds, each its own.
    c64_colors colors{};
    for (std::size_t i = 0; i < c64_color_count; ++i) {
        colors[i] = {static_cast<std::uint8_t>(i * 16 + 1), static_cast<std::uint8_t>(255 - i),
                     static_cast<std::uint8_t>(i * 3)};
    }
    indexed_image image(16, 2);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = static_cast<std::uint8_t>((i * 5) % 16);
    }
    for (const std::size_t scale : {1u, 4u}) {
        SCOPED_TRACE(scale);
        const std::vector<std::uint8_t> file = encode_png(image, colors, scale);
        const testing::decoded_png png = testing::decode_png(file);
        EXPECT_TRUE(testing::is_indexed_png_of(png, colors));
        EXPECT_TRUE(png.image == scaled(image, scale));
        // The file of the default palette differs in the PLTE's data alone.
        std::vector<std::uint8_t> plte;
        for (const rgb_color& color : colors) {
            plte.insert(plte.end(), {color.red, color.green, color.blue});
        }
        auto chunks = chunk_list(file);
        auto pepto_chunks = chunk_list(encode_png(image, c64_palette, scale));
        ASSERT_EQ(chunks.size(), pepto_chunks.size());
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            if (chunks[i].first == "PLTE") {
                EXPECT_EQ(chunks[i].second, plte);
                chunks[i].second.clear();
                pepto_chunks[i].second.clear();
            }
        }
        EXPECT_EQ(chunks, pepto_chunks);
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
    indexed_image column(1, 2);
    column.at(0, 1) = 9;
    const indexed_image tall = scaled(column, 2);
    ASSERT_EQ(tall.width, 2u);
    ASSERT_EQ(tall.height, 4u);
    EXPECT_EQ(testing::pixel_text(tall, 0, 1, 2), "00");
    EXPECT_EQ(testing::pixel_text(tall, 0, 2, 2), "99");
    EXPECT_EQ(testing::pixel_text(tall, 0, 3, 2), "99");
}

}  // namespace
}  // namespace memlens
