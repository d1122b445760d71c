// memlens-png reads every C64 picture file the rip writes by its load
// address and length, whatever its name (poker.kla, .koa, -koala.KLA as
// well as memlens's own suffixes), draws it as the reference decoder
// decodes it, and names what it recognised.
#include <gtest/gtest.h>

#include "c64/picture_formats.h"
#include "c64/rip_formats.h"
#include "common/hex_text.h"
#include "picture/picture_file.h"
#include "picture/testing/decoded_png.h"
#include "picture/testing/picture_parts_fixture.h"
#include "png/testing/run_png.h"
#include "tests/reference/editor_files.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

TEST(PictureFiles, EveryEditorsFormatIsDrawnAndNamed) {
    const scoped_temp_dir dir;
    const picture_parts parts = patterned_picture_parts();
    for (const picture_format_row& row : picture_formats()) {
        SCOPED_TRACE(row.name);
        // Named as another program would name it.
        const std::string input = dir.file("picture" + std::string(row.suffix) + ".prg");
        const std::vector<std::uint8_t> file = picture_file_bytes(row.format, parts);
        put_file(input, file);
        const png_run run = run_png({input, dir.file("out.png")});
        ASSERT_EQ(run.exit_status, 0) << run.errors;
        EXPECT_EQ(run.errors, "memlens-png: " + input + ": read as " + std::string(row.description) + " (loads at " +
                                  c64_address_text(row.format.load_address) + ", " + std::to_string(file.size()) +
                                  " bytes)" +
                                  (row.kind == picture_kind::interlace ? ": its first field is drawn" : "") + "\n");
        const indexed_image drawn = c64_picture(file_bytes(dir.file("out.png")));
        const std::optional<reference::decoded_picture> expected = reference::decode_editor_file(file);
        ASSERT_TRUE(expected.has_value());
        EXPECT_EQ(drawn.pixels, expected->pixels);
    }
}

TEST(PictureFiles, AKoalaFileByAnyNameIsAKoalaFile) {
    const scoped_temp_dir dir;
    const std::vector<std::uint8_t> file = picture_file_bytes(koala_format, patterned_picture_parts());
    put_file(dir.file("game-koala.kla"), file);
    const png_run own = run_png({dir.file("game-koala.kla"), dir.file("own.png")});
    ASSERT_EQ(own.exit_status, 0) << own.errors;
    EXPECT_EQ(own.errors, "");
    for (const char* name : {"poker.kla", "picture.koa", "title-koala.KLA", "koala"}) {
        SCOPED_TRACE(name);
        put_file(dir.file(name), file);
        const png_run run = run_png({dir.file(name), dir.file("out.png")});
        ASSERT_EQ(run.exit_status, 0) << run.errors;
        EXPECT_EQ(run.errors,
                  "memlens-png: " + dir.file(name) + ": read as a Koala picture (loads at $6000, 10003 bytes)\n");
        EXPECT_EQ(file_bytes(dir.file("out.png")), file_bytes(dir.file("own.png")));
        const png_run replay = run_png({"--replay", dir.file(name), dir.file("replay.png")});
        EXPECT_EQ(replay.exit_status, 1);
        EXPECT_EQ(replay.errors, "memlens-png: " + dir.file(name) +
                                     ": a Koala picture file, not a snapshot: --replay runs a snapshot's machine\n");
        EXPECT_FALSE(exists(dir.file("replay.png")));
    }
    // One byte more is no format's length: a snapshot is looked for, and
    // the refusal is the snapshot reader's.
    std::vector<std::uint8_t> longer = file;
    longer.push_back(0);
    put_file(dir.file("long.kla"), longer);
    const png_run run = run_png({dir.file("long.kla"), dir.file("long.png")});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.errors.find("read as"), std::string::npos) << run.errors;
    EXPECT_FALSE(exists(dir.file("long.png")));
}

TEST(PictureFiles, TheRipsFontCharPadAndSpritePadFilesAreDrawnAndNamed) {
    const scoped_temp_dir dir;
    // A font at $3800: its 256 glyphs in light blue on the background.
    std::array<std::uint8_t, 2048> glyphs{};
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        glyphs[i] = static_cast<std::uint8_t>(i * 37 + i / 8);
    }
    put_file(dir.file("set.64c"), character_set_file_bytes(0x3800, glyphs));
    const png_run font = run_png({dir.file("set.64c"), dir.file("font.png")});
    ASSERT_EQ(font.exit_status, 0) << font.errors;
    EXPECT_EQ(font.errors, "memlens-png: " + dir.file("set.64c") +
                               ": read as a character set (loads at $3800, 2050 bytes): its 256 glyphs are drawn\n");
    const indexed_image sheet = c64_picture(file_bytes(dir.file("font.png")));
    ASSERT_EQ(sheet.width, 145u);
    for (const std::size_t code : {0u, 65u, 255u}) {
        for (std::size_t y = 0; y < 8; ++y) {
            for (std::size_t x = 0; x < 8; ++x) {
                const bool is_set = ((glyphs[code * 8 + y] >> (7 - x)) & 1) != 0;
                ASSERT_EQ(sheet.at(1 + 9 * (code % 16) + x, 1 + 9 * (code / 16) + y), is_set ? 14 : 0)
                    << code << " " << x << " " << y;
            }
        }
    }

    // A CharPad project: the map in its characters' colours on the screen
    // colour.
    charpad_screen screen;
    screen.character_set = glyphs;
    screen.screen_color = 6;
    for (std::size_t code = 0; code < 256; ++code) {
        screen.character_set_colors[code] = static_cast<std::uint8_t>(code % 8);
    }
    for (std::size_t cell = 0; cell < screen.map.size(); ++cell) {
        screen.map[cell] = static_cast<std::uint8_t>(cell * 11);
    }
    put_file(dir.file("screen.ctm"), charpad_file_bytes(screen));
    const png_run charpad = run_png({dir.file("screen.ctm"), dir.file("ctm.png")});
    ASSERT_EQ(charpad.exit_status, 0) << charpad.errors;
    EXPECT_EQ(charpad.errors, "memlens-png: " + dir.file("screen.ctm") +
                                  ": read as a CharPad project (version 5, 4324 bytes): its 40 x 25 map is drawn\n");
    const indexed_image map = c64_picture(file_bytes(dir.file("ctm.png")));
    ASSERT_EQ(map.width, 320u);
    ASSERT_EQ(map.height, 200u);
    for (std::size_t y = 0; y < 200; y += 7) {
        for (std::size_t x = 0; x < 320; x += 3) {
            const std::uint8_t code = screen.map[(y / 8) * 40 + x / 8];
            const bool is_set = ((glyphs[code * 8 + y % 8] >> (7 - x % 8)) & 1) != 0;
            ASSERT_EQ(map.at(x, y), is_set ? screen.character_set_colors[code] : 6) << x << ", " << y;
        }
    }

    // A SpritePad file of eight sprites, drawn as the rip's sprites.png.
    std::vector<spritepad_sprite> sprites(8);
    for (std::size_t n = 0; n < sprites.size(); ++n) {
        for (std::size_t i = 0; i < 63; ++i) {
            sprites[n].data[i] = static_cast<std::uint8_t>(n * 29 + i * 5);
        }
        sprites[n].attributes = spritepad_attributes(static_cast<std::uint8_t>(n + 2), n == 7);
    }
    put_file(dir.file("eight.spd"),
             spritepad_file_bytes({.background = 0, .multicolor_1 = 3, .multicolor_2 = 4}, sprites));
    const png_run pad = run_png({dir.file("eight.spd"), dir.file("spd.png")});
    ASSERT_EQ(pad.exit_status, 0) << pad.errors;
    EXPECT_EQ(pad.errors,
              "memlens-png: " + dir.file("eight.spd") + ": read as a SpritePad sprite file of 8 sprites (515 bytes)\n");
    const indexed_image strip = c64_picture(file_bytes(dir.file("spd.png")));
    ASSERT_EQ(strip.width, 201u);
    ASSERT_EQ(strip.height, 23u);
    for (std::size_t y = 0; y < 21; ++y) {
        for (std::size_t x = 0; x < 24; ++x) {
            const bool is_set = ((sprites[0].data[y * 3 + x / 8] >> (7 - x % 8)) & 1) != 0;
            ASSERT_EQ(strip.at(1 + x, 1 + y), is_set ? 2 : 0) << x << ", " << y;
            // Sprite 8 is multicolour: bit pairs 00, 01 $d025, 10 its colour,
            // 11 $d026.
            const unsigned pair = (sprites[7].data[y * 3 + x / 8] >> (6 - (x % 8) / 2 * 2)) & 3;
            const std::uint8_t colors[] = {0, 3, 9, 4};
            ASSERT_EQ(strip.at(1 + 7 * 25 + x, 1 + y), colors[pair]) << x << ", " << y;
        }
    }
}

}  // namespace
}  // namespace memlens::testing
