// memlens-png reads every C64 picture file the rip writes by its load
// address and length, whatever its name (poker.kla, .koa, -koala.KLA as
// well as memlens's own suffixes), draws it as the reference decoder
// decodes it, and names what it recognised.
#include <gtest/gtest.h>

#include "c64/picture_formats.h"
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
        EXPECT_EQ(replay.exit_status, 2);
        EXPECT_NE(replay.errors.find("is a Koala picture file"), std::string::npos) << replay.errors;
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

}  // namespace
}  // namespace memlens::testing
