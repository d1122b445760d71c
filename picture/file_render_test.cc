// The pictures of memlens's own files, pixel by pixel through a PNG file.
#include "picture/file_render.h"

#include <gtest/gtest.h>

#include "picture/png_encode.h"
#include "picture/testing/decoded_png.h"
#include "picture/testing/memlens_files.h"

namespace memlens {
namespace {

using testing::c64_picture;
using testing::memlens_file;
using testing::pixel_text;

indexed_image through_png(const indexed_image& image) {
    return c64_picture(encode_png(image));
}

TEST(FileRender, KoalaIsMulticolourWithItsLastByteAsBackground) {
    memlens_file file(koala_format);
    // Cell 0, row 0: pairs 00 01 10 11; cell 999, row 7: 11 10 01 00.
    file.at(file_part::bitmap, 0) = 0x1b;
    file.at(file_part::bitmap, 999 * 8 + 7) = 0xe4;
    file.at(file_part::screen_matrix, 0) = 0x25;
    file.at(file_part::screen_matrix, 999) = 0x9a;
    file.at(file_part::color_ram, 0) = 0xf7;
    file.at(file_part::color_ram, 999) = 0x03;
    file.at(file_part::background_color, 0) = 0x16;
    const indexed_image picture = through_png(render_koala(file.bytes()));
    ASSERT_EQ(picture.width, 320u);
    ASSERT_EQ(picture.height, 200u);
    EXPECT_EQ(pixel_text(picture, 0, 0, 8), "66225577");
    EXPECT_EQ(pixel_text(picture, 312, 199, 8), "33aa9966");
    EXPECT_EQ(pixel_text(picture, 0, 1, 8), "66666666");
}

TEST(FileRender, HiresTakesBothColoursFromTheScreenMatrix) {
    memlens_file file(hires_format);
    file.at(file_part::bitmap, 0) = 0xc3;
    file.at(file_part::bitmap, 41 * 8 + 2) = 0x0f;
    file.at(file_part::screen_matrix, 0) = 0x1e;
    file.at(file_part::screen_matrix, 41) = 0x20;
    file.at(file_part::border_color, 0) = 5;
    const indexed_image picture = through_png(render_hires(file.bytes()));
    ASSERT_EQ(picture.width, 320u);
    ASSERT_EQ(picture.height, 200u);
    EXPECT_EQ(pixel_text(picture, 0, 0, 8), "11eeee11");
    EXPECT_EQ(pixel_text(picture, 8, 10, 8), "00002222");
    EXPECT_EQ(pixel_text(picture, 0, 199, 4), "0000");
}

TEST(FileRender, PetsciiWithItsFontIsStandardTextOnTheBackground) {
    memlens_file file(petscii_format);
    file.at(file_part::character_set, 1 * 8 + 0) = 0xa5;
    file.at(file_part::character_set, 0x81 * 8 + 7) = 0x81;
    file.at(file_part::screen_matrix, 0) = 1;
    file.at(file_part::screen_matrix, 1) = 0x81;
    file.at(file_part::color_ram, 0) = 0x01;
    // Colour RAM bit 3 is part of the colour: the file holds no mode.
    file.at(file_part::color_ram, 1) = 0xfa;
    const screen_picture picture =
        render_petscii(file.bytes(), petscii_format, nullptr, {.rom_half = rom_half::upper_case, .background = 6});
    EXPECT_FALSE(picture.misses_rom);
    const indexed_image image = through_png(picture.image);
    ASSERT_EQ(image.width, 320u);
    EXPECT_EQ(pixel_text(image, 0, 0, 8), "16166161");
    EXPECT_EQ(pixel_text(image, 8, 7, 8), "a666666a");
}

character_rom halves_rom() {
    // The upper-case half's rows are $f0, the lower-case half's $0f.
    character_rom rom{};
    for (std::size_t i = 0; i < rom.size(); ++i) {
        rom[i] = i < rom.size() / 2 ? 0xf0 : 0x0f;
    }
    return rom;
}

TEST(FileRender, PetsciiWithoutItsFontUsesTheChosenHalfOfTheRom) {
    memlens_file file(petscii_without_character_set_format);
    file.at(file_part::screen_matrix, 0) = 0x41;
    file.at(file_part::color_ram, 0) = 2;
    const character_rom rom = halves_rom();
    struct half_case {
        rom_half half;
        const char* row;
    };
    const half_case cases[] = {{rom_half::upper_case, "22220000"}, {rom_half::lower_case, "00002222"}};
    for (const half_case& row : cases) {
        const screen_picture picture = render_petscii(file.bytes(), petscii_without_character_set_format, &rom,
                                                      {.rom_half = row.half, .background = 0});
        EXPECT_FALSE(picture.misses_rom);
        EXPECT_EQ(pixel_text(through_png(picture.image), 0, 3, 8), row.row);
    }
}

TEST(FileRender, PetsciiWithoutFontOrRomDrawsBlocksAndSpaces) {
    memlens_file file(petscii_without_character_set_format);
    for (std::size_t cell = 0; cell < 1000; ++cell) {
        file.at(file_part::screen_matrix, cell) = 0x20;
    }
    file.at(file_part::screen_matrix, 0) = 0x41;
    file.at(file_part::color_ram, 0) = 2;
    file.at(file_part::color_ram, 1) = 2;
    const screen_picture picture = render_petscii(file.bytes(), petscii_without_character_set_format, nullptr,
                                                  {.rom_half = rom_half::upper_case, .background = 11});
    EXPECT_TRUE(picture.misses_rom);
    EXPECT_EQ(pixel_text(through_png(picture.image), 0, 5, 16), "22222222bbbbbbbb");
}

TEST(FileRender, SpriteSetIsEightSpritesInAFrame) {
    memlens_file file(sprite_set_format);
    // Sprite 1: its first and last dot of row 0; sprite 8: the last dot of
    // row 20.
    file.at(file_part::sprite, 0, 0) = 0x80;
    file.at(file_part::sprite, 2, 0) = 0x01;
    file.at(file_part::sprite, 62, 7) = 0x01;
    const indexed_image picture = through_png(render_sprite_set(file.bytes(), 0));
    ASSERT_EQ(picture.width, sprite_set_width);
    ASSERT_EQ(picture.height, sprite_set_height);
    EXPECT_EQ(picture.width, 201u);
    EXPECT_EQ(picture.height, 23u);
    EXPECT_EQ(pixel_text(picture, 0, 0, 4), "bbbb");
    EXPECT_EQ(pixel_text(picture, 0, 1, 3), "b10");
    EXPECT_EQ(pixel_text(picture, 23, 1, 4), "01b0");
    EXPECT_EQ(pixel_text(picture, 197, 21, 4), "001b");
    EXPECT_EQ(pixel_text(picture, 197, 22, 4), "bbbb");
    // On a white background the dots are black.
    const indexed_image white = through_png(render_sprite_set(file.bytes(), 1));
    EXPECT_EQ(pixel_text(white, 0, 1, 3), "b01");
}

}  // namespace
}  // namespace memlens
