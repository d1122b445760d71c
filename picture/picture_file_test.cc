// The editors' formats table: every row's load address, length and part
// places as the editors' own tables publish them, one row for each load
// address and length, and the files of the table read back by the
// reference decoder as the pictures their parts make.
#include "picture/picture_file.h"

#include <gtest/gtest.h>

#include <set>

#include "c64/picture_formats.h"
#include "picture/testing/picture_parts_fixture.h"
#include "tests/reference/editor_files.h"

namespace memlens {
namespace {

struct published_layout {
    const char* name;
    std::uint16_t load_address;
    std::size_t length;
    // Offsets after the load address.
    std::size_t bitmap;
    std::size_t screen;
};

// clang-format off
const published_layout published[] = {
    {"art", 0x2000, 9009, 0, 8000},    {"ocp", 0x2000, 10018, 0, 8000}, {"bml", 0x3b00, 17474, 0x2500, 0x0500},
    {"afl", 0x4000, 16385, 0x2000, 0}, {"drl", 0x5800, 18242, 0x0800, 0x0400},
    {"iph", 0x4000, 9002, 0, 8000},    {"ipt", 0x4000, 10003, 0, 8000}, {"dd", 0x5c00, 9218, 1024, 0},
    {"ish", 0x4000, 9194, 0, 8192},    {"pi", 0xa000, 10242, 0, 8192},  {"vid", 0x5800, 10050, 2048, 1024},
    {"a64", 0x4000, 10242, 0, 8192},   {"ism", 0x3c00, 10218, 1024, 9216},
};
// clang-format on

TEST(PictureFormats, EveryRowAsPublished) {
    ASSERT_EQ(picture_formats().size(), std::size(published));
    for (const published_layout& row : published) {
        SCOPED_TRACE(row.name);
        const picture_format_row* format = picture_format_by_name(row.name);
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->suffix, "." + std::string(row.name));
        EXPECT_EQ(format->format.load_address, row.load_address);
        EXPECT_EQ(format_size(format->format), row.length);
        EXPECT_EQ(part_offset(format->format, file_part::bitmap), 2 + row.bitmap);
        EXPECT_EQ(part_offset(format->format, file_part::screen_matrix), 2 + row.screen);
        const std::optional<recognised_file> recognised = recognise_file(row.load_address, row.length);
        ASSERT_TRUE(recognised.has_value());
        EXPECT_EQ(recognised->format, &format->format);
        EXPECT_EQ(recognised->description, format->description);
    }
}

TEST(PictureFormats, NoTwoFormatsShareALoadAddressAndLength) {
    std::set<std::pair<std::uint16_t, std::size_t>> seen;
    for (const picture_format_row& row : picture_formats()) {
        EXPECT_TRUE(seen.insert({row.format.load_address, format_size(row.format)}).second) << row.name;
    }
    for (const file_kind_row& own : file_kinds()) {
        for (const c64_file_format* format : own.formats) {
            if (format != nullptr) {
                EXPECT_TRUE(seen.insert({format->load_address, format_size(*format)}).second) << own.suffix;
            }
        }
    }
    EXPECT_EQ(recognise_file(0x6000, 10003)->own_kind, file_kind::koala);
    EXPECT_EQ(recognise_file(0x6000, 10004), std::nullopt);
    EXPECT_EQ(recognise_file(0x1234, 9009), std::nullopt);
}

TEST(PictureFormats, EveryBitmapFileShowsItsPartsAsTheReferenceDecodesThem) {
    const picture_parts parts = testing::patterned_picture_parts();
    for (const picture_format_row& row : picture_formats()) {
        SCOPED_TRACE(row.name);
        const std::vector<std::uint8_t> file = picture_file_bytes(row.format, parts);
        ASSERT_EQ(file.size(), format_size(row.format));
        const std::optional<reference::decoded_picture> decoded = reference::decode_editor_file(file);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->format, row.name);
        const indexed_image drawn = render_picture(row.kind, parts);
        EXPECT_EQ(drawn.pixels, decoded->pixels);
        const picture_parts read = picture_parts_of(file, row.format);
        EXPECT_EQ(read.bitmaps[0], parts.bitmaps[0]);
        EXPECT_EQ(render_picture(row.kind, read), drawn);
    }
}

TEST(PictureFormats, TheDrazlaceFileHoldsBothBitmaps) {
    const picture_parts parts = testing::patterned_picture_parts();
    const picture_format_row* row = picture_format_by_name("drl");
    ASSERT_NE(row, nullptr);
    const std::vector<std::uint8_t> file = picture_file_bytes(row->format, parts);
    // Colour RAM at $0000, screen $0400, bitmap 1 $0800, background
    // $2740, bitmap 2 $2800, after the load address.
    EXPECT_EQ(file[0], 0x00);
    EXPECT_EQ(file[1], 0x58);
    EXPECT_EQ(file[2 + 0x0005], parts.color_ram[5]);
    EXPECT_EQ(file[2 + 0x0400 + 7], parts.screens[0][7]);
    EXPECT_EQ(file[2 + 0x0800 + 9], parts.bitmaps[0][9]);
    EXPECT_EQ(file[2 + 0x2740], parts.background);
    EXPECT_EQ(file[2 + 0x2800 + 9], parts.bitmaps[1][9]);
    EXPECT_EQ(file[2 + 0x2741], 0);
}

}  // namespace
}  // namespace memlens
