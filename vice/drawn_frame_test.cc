// The frame VICE drew and the chip model, as read_c64_snapshot gives them:
// snapshots built in code with a draw buffer of every emulator and
// standard, and tails that are no buffer, each with its reason.
#include "vice/drawn_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "tests/builders/vice_records.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "vice/vice_snapshot.h"

namespace memlens {
namespace {

using testing::put_file;
using testing::scoped_temp_dir;

// A colour for every pixel of a buffer that tells its place, row and
// column, so that a frame cut from the wrong rows or columns shows, also
// 16 of them off (the sixteenths).
std::uint8_t place_color(std::uint32_t x, std::uint32_t y) {
    return static_cast<std::uint8_t>((x * 3 + y * 5 + x / 16 + y / 16) % 16);
}

vice_header_fields header_for(const vicii_kind& kind) {
    vice_header_fields header;
    header.machine = kind.model_offset.has_value() ? "C64SC" : "C64";
    return header;
}

class DrawnFrame : public ::testing::Test {
protected:
    c64_snapshot read(const c64_pieces& pieces, const vicii_kind& kind) {
        const std::string path = dir_.file("snapshot-" + std::to_string(count_++) + ".vsf");
        put_file(path, vice_snapshot_file(pieces, header_for(kind), kind, 1, 5, false));
        return read_c64_snapshot(path);
    }

    // The snapshot read from a file whose VIC-II record is `record`.
    c64_snapshot read_with_record(const c64_pieces& pieces, const vicii_kind& kind, const bytes& record) {
        const std::string path = dir_.file("snapshot-" + std::to_string(count_++) + ".vsf");
        put_file(path,
                 joined({vice_header(header_for(kind)), c64mem_record(pieces, 1), cia2_record(pieces, 5), record}));
        return read_c64_snapshot(path);
    }

    scoped_temp_dir dir_;
    int count_ = 0;
};

struct frame_case {
    const char* label;
    const vicii_kind* kind;
    std::uint8_t model;
    std::uint32_t buffer_width;
    std::uint32_t buffer_height;
    // VICE's screenshot: its size and where it stands in the visible rows.
    std::size_t width;
    std::size_t height;
    std::uint32_t first_column;
    std::uint32_t first_row;
};

TEST_F(DrawnFrame, TheScreenshotIsCutFromTheBufferOfEachEmulatorAndStandard) {
    const frame_case cases[] = {
        {"x64sc PAL", &x64sc_vicii_1_3, 0, 384, 312, 384, 272, 0, 16},
        {"x64sc PAL, VIC-IISC 1.4", &x64sc_viciisc_1_4, 1, 384, 312, 384, 272, 0, 16},
        {"x64sc PAL-N", &x64sc_vicii_1_3, 6, 384, 312, 384, 272, 0, 16},
        {"x64sc NTSC 6567", &x64sc_vicii_1_3, 3, 384, 275, 384, 247, 0, 28},
        {"x64sc NTSC 8562, VIC-IISC 1.4", &x64sc_viciisc_1_4, 4, 384, 275, 384, 247, 0, 28},
        {"x64sc NTSC 6567R56A", &x64sc_vicii_1_3, 5, 384, 275, 384, 247, 0, 28},
        {"x64, 504 wide", &x64_vicii_1_3, 0, 504, 312, 384, 272, 104, 16},
    };
    for (const frame_case& each : cases) {
        SCOPED_TRACE(each.label);
        c64_pieces pieces;
        pieces.chip_model = each.model;
        pieces.draw_buffer = draw_buffer(each.buffer_width, each.buffer_height, place_color);
        pieces.draw_buffer->raster_line = 115;
        const c64_snapshot snapshot = read(pieces, *each.kind);
        ASSERT_TRUE(snapshot.drawn_frame.has_value()) << snapshot.no_drawn_frame;
        EXPECT_EQ(snapshot.no_drawn_frame, "");
        const drawn_frame& frame = *snapshot.drawn_frame;
        EXPECT_EQ(frame.raster_line, 115u);
        ASSERT_EQ(frame.width, each.width);
        ASSERT_EQ(frame.height, each.height);
        ASSERT_EQ(frame.pixels.size(), each.width * each.height);
        EXPECT_FALSE(frame.is_blank());
        for (std::size_t y = 0; y < frame.height; ++y) {
            for (std::size_t x = 0; x < frame.width; ++x) {
                ASSERT_EQ(frame.pixels[y * frame.width + x],
                          place_color(static_cast<std::uint32_t>(x) + each.first_column,
                                      static_cast<std::uint32_t>(y) + each.first_row))
                    << "pixel " << x << ", " << y;
            }
        }
    }
}

TEST_F(DrawnFrame, ABufferOfZerosIsReadAndBlank) {
    c64_pieces pieces;
    pieces.draw_buffer = draw_buffer(384, 312, [](std::uint32_t, std::uint32_t) { return std::uint8_t{0}; });
    const c64_snapshot snapshot = read(pieces, x64sc_vicii_1_3);
    ASSERT_TRUE(snapshot.drawn_frame.has_value());
    EXPECT_TRUE(snapshot.drawn_frame->is_blank());
    // One pixel that is not 0 makes it a picture.
    pieces.draw_buffer->pixels[(2 + 16 + 271) * 384 + 383] = 1;
    EXPECT_FALSE(read(pieces, x64sc_vicii_1_3).drawn_frame->is_blank());
}

struct missing_case {
    const char* label;
    const vicii_kind* kind;
    std::uint8_t model;
    // The buffer's fields, and how many of its pixel bytes to drop (or add,
    // when negative) from the width x (height + 4) it needs.
    draw_buffer_fields fields;
    long dropped;
    const char* reason;
};

draw_buffer_fields sizes(std::uint32_t width, std::uint32_t height, std::uint32_t pitch) {
    return {.raster_line = 0, .width = width, .height = height, .pitch = pitch, .pixels = {}};
}

TEST_F(DrawnFrame, ATailThatIsNoBufferIsNoFrameWithItsReason) {
    const missing_case cases[] = {
        {"cut short by one byte", &x64sc_vicii_1_3, 0, sizes(384, 312, 384), 1,
         "the drawn frame of 384 x 312 pixels needs 121360 bytes, the record holds 121359"},
        {"one byte too many", &x64sc_vicii_1_3, 0, sizes(384, 312, 384), -1,
         "the drawn frame of 384 x 312 pixels needs 121360 bytes, the record holds 121361"},
        {"width 0", &x64sc_vicii_1_3, 0, sizes(0, 312, 0), 0, "the drawn frame claims 0 x 312 pixels"},
        {"height 0", &x64sc_vicii_1_3, 0, sizes(384, 0, 384), 0, "the drawn frame claims 384 x 0 pixels"},
        {"absurd sizes", &x64sc_vicii_1_3, 0, sizes(0xffffffff, 0xffffffff, 0xffffffff), 0,
         "the drawn frame claims 4294967295 x 4294967295 pixels"},
        {"just above the limit", &x64sc_vicii_1_3, 0, sizes(1025, 312, 1025), 0,
         "the drawn frame claims 1025 x 312 pixels"},
        {"a pitch other than the width", &x64sc_vicii_1_3, 0, sizes(384, 312, 400), 0,
         "the drawn frame's rows are 400 bytes apart, its width is 384"},
        {"an NTSC buffer for a PAL chip", &x64sc_vicii_1_3, 0, sizes(384, 275, 384), 0,
         "the drawn frame of 384 x 275 pixels is smaller than VICE's 384 x 272 PAL screenshot"},
        {"x64sc's width in x64's record", &x64_vicii_1_3, 0, sizes(384, 312, 384), 0,
         "the drawn frame of 384 x 312 pixels is smaller than VICE's 384 x 272 PAL screenshot"},
        {"too few rows for NTSC", &x64sc_vicii_1_3, 3, sizes(384, 274, 384), 0,
         "the drawn frame of 384 x 274 pixels is smaller than VICE's 384 x 247 NTSC screenshot"},
    };
    for (const missing_case& each : cases) {
        SCOPED_TRACE(each.label);
        c64_pieces pieces;
        pieces.chip_model = each.model;
        draw_buffer_fields fields = each.fields;
        const std::uint64_t needed = std::uint64_t{fields.width} * (std::uint64_t{fields.height} + 4);
        fields.pixels.resize(needed <= 1'000'000 ? static_cast<std::size_t>(static_cast<long>(needed) - each.dropped)
                                                 : 64);
        pieces.draw_buffer = fields;
        const c64_snapshot snapshot = read(pieces, *each.kind);
        EXPECT_FALSE(snapshot.drawn_frame.has_value());
        EXPECT_EQ(snapshot.no_drawn_frame, each.reason);
    }
}

TEST_F(DrawnFrame, AColourAboveFifteenAnywhereInTheBufferIsNoFrame) {
    // In the padding above the visible rows, in the screenshot, and in the
    // columns of x64's buffer that the screenshot leaves out.
    const std::size_t places[] = {0, (2 + 100) * 384 + 50, 384 * 316 - 1};
    for (const std::size_t place : places) {
        SCOPED_TRACE(place);
        c64_pieces pieces;
        pieces.draw_buffer = draw_buffer(384, 312, place_color);
        pieces.draw_buffer->pixels[place] = 16;
        const c64_snapshot snapshot = read(pieces, x64sc_vicii_1_3);
        EXPECT_FALSE(snapshot.drawn_frame.has_value());
        EXPECT_EQ(snapshot.no_drawn_frame, "the drawn frame holds the colour number 16, above 15");
    }
    c64_pieces pieces;
    pieces.draw_buffer = draw_buffer(504, 312, place_color);
    pieces.draw_buffer->pixels[(2 + 20) * 504 + 500] = 0xff;
    EXPECT_EQ(read(pieces, x64_vicii_1_3).no_drawn_frame, "the drawn frame holds the colour number 255, above 15");
}

TEST_F(DrawnFrame, ARecordWithoutRoomForTheBufferIsNoFrame) {
    const c64_pieces pieces;
    struct record_case {
        const char* label;
        const vicii_kind* kind;
        std::optional<std::size_t> record_size;
        const char* reason;
    };
    const record_case cases[] = {
        {"x64 VIC-II 1.1", &x64_vicii_1_1, std::nullopt,
         "record \"VIC-II\" 1.1 has no place for one (VICE writes it from 3.6 on)"},
        {"x64sc VIC-II 1.1", &x64sc_vicii_1_1, std::nullopt,
         "record \"VIC-II\" 1.1 has no place for one (VICE writes it from 3.6 on)"},
        {"x64sc VIC-II 1.2", &x64sc_vicii_1_2, std::nullopt,
         "record \"VIC-II\" 1.2 has no place for one (VICE writes it from 3.6 on)"},
        {"x64sc 1.3 ending with its fields", &x64sc_vicii_1_3, 22 + 2055, "record \"VIC-II\" 1.3 ends before it"},
        {"x64 1.3 ending with its fields", &x64_vicii_1_3, 22 + 1233, "record \"VIC-II\" 1.3 ends before it"},
        {"x64sc 1.3 with 10 bytes of sizes", &x64sc_vicii_1_3, 22 + 2055 + 10,
         "the drawn frame's sizes are cut short (10 of 16 bytes)"},
        {"VIC-IISC 1.4 with 15 bytes of sizes", &x64sc_viciisc_1_4, 22 + 2055 + 15,
         "the drawn frame's sizes are cut short (15 of 16 bytes)"},
    };
    for (const record_case& each : cases) {
        SCOPED_TRACE(each.label);
        const c64_snapshot snapshot =
            read_with_record(pieces, *each.kind, vicii_record(pieces, *each.kind, each.record_size));
        EXPECT_FALSE(snapshot.drawn_frame.has_value());
        EXPECT_EQ(snapshot.no_drawn_frame, each.reason);
    }
}

TEST_F(DrawnFrame, TheModelByteNamesTheChipAndAnUnknownOneIsDrawnAsPal) {
    struct model_case {
        std::uint8_t byte;
        std::optional<vic_model> model;
        video_standard standard;
    };
    const model_case cases[] = {
        {0, vic_model::mos6569r3, video_standard::pal}, {1, vic_model::mos8565, video_standard::pal},
        {2, vic_model::mos6569r1, video_standard::pal}, {3, vic_model::mos6567r8, video_standard::ntsc},
        {4, vic_model::mos8562, video_standard::ntsc},  {5, vic_model::mos6567r56a, video_standard::ntsc},
        {6, vic_model::mos6572, video_standard::pal_n}, {7, std::nullopt, video_standard::pal},
        {200, std::nullopt, video_standard::pal},
    };
    for (const model_case& each : cases) {
        SCOPED_TRACE(int{each.byte});
        c64_pieces pieces;
        pieces.chip_model = each.byte;
        const c64_snapshot snapshot = read(pieces, x64sc_vicii_1_1);
        EXPECT_EQ(snapshot.chip_model, each.byte);
        EXPECT_EQ(snapshot.model, each.model);
        EXPECT_EQ(standard_of(snapshot), each.standard);
        EXPECT_EQ(snapshot.model_not_known, each.model.has_value()
                                                ? ""
                                                : "the VIC-II model byte " + std::to_string(each.byte) +
                                                      " names no chip that VICE emulates: drawn as PAL");
    }
    // x64 stores no model: PAL, and nothing to say.
    const c64_snapshot classic = read(c64_pieces{}, x64_vicii_1_1);
    EXPECT_FALSE(classic.model.has_value());
    EXPECT_EQ(standard_of(classic), video_standard::pal);
    EXPECT_EQ(classic.model_not_known, "");
}

}  // namespace
}  // namespace memlens
