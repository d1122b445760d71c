// memlens-png end to end on the frames of the chip models and the frame
// VICE drew: the built program's standard output and error, its exit
// status, and the PNG it leaves, decoded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "picture/testing/decoded_png.h"
#include "png/testing/run_png.h"
#include "tests/builders/vice_records.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens {
namespace {

using testing::c64_picture;
using testing::file_bytes;
using testing::pixel_text;
using testing::png_run;
using testing::put_file;
using testing::run_png;
using testing::scoped_temp_dir;

constexpr const char* differs_note =
    "the frame VICE drew differs from the picture of the registers at this instant: raster effects or motion";

// A screen of RAM characters in bank 0 (screen $0400, characters $2000):
// every cell character 1, whose top-left pixel is set, white on blue, in a
// light blue border; so the ROM plays no part.
c64_pieces cell_machine(std::uint8_t model) {
    c64_pieces pieces;
    pieces.chip_model = model;
    pieces.vic_registers[0x11] = 0x1b;
    pieces.vic_registers[0x16] = 0x08;
    pieces.vic_registers[0x18] = 0x18;
    pieces.vic_registers[0x20] = 0x0e;
    pieces.vic_registers[0x21] = 0x06;
    for (std::size_t cell = 0; cell < 1000; ++cell) {
        pieces.ram[0x0400 + cell] = 0x01;
        pieces.color_ram[cell] = 0x01;
    }
    pieces.ram[0x2000 + 8] = 0x80;
    return pieces;
}

// Display off: the instant's picture is the border colour everywhere.
c64_pieces blank_screen_machine(std::uint8_t model, std::uint8_t border) {
    c64_pieces pieces = cell_machine(model);
    pieces.vic_registers[0x11] = 0x0b;
    pieces.vic_registers[0x20] = border;
    return pieces;
}

struct model_case {
    std::uint8_t byte;
    const char* chip;
    std::size_t height;
    std::size_t top;
};

const model_case models[] = {
    {0, "6569", 272, 35}, {1, "8565", 272, 35},     {2, "6569R1", 272, 35}, {3, "6567", 247, 23},
    {4, "8562", 247, 23}, {5, "6567R56A", 247, 23}, {6, "6572", 272, 35},
};

TEST(PngFrames, EachChipModelIsDrawnInTheFrameOfItsStandard) {
    const scoped_temp_dir dir;
    for (const model_case& model : models) {
        SCOPED_TRACE(model.chip);
        put_file(dir.file("in.vsf"),
                 vice_snapshot_file(cell_machine(model.byte), vice_header_fields{}, x64sc_vicii_1_3, 1, 5, false));
        const png_run run = run_png({dir.file("in.vsf"), dir.file("out.png")});
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, "");
        const indexed_image frame = c64_picture(file_bytes(dir.file("out.png")));
        ASSERT_EQ(frame.width, 384u);
        ASSERT_EQ(frame.height, model.height);
        // The first cell's top-left pixel at the window's place.
        EXPECT_EQ(pixel_text(frame, 30, model.top - 1, 4), "eeee");
        EXPECT_EQ(pixel_text(frame, 30, model.top, 4), "ee16");
        EXPECT_EQ(pixel_text(frame, 32 + 312, model.top + 192, 10), "16666666ee");
        EXPECT_EQ(pixel_text(frame, 32 + 319, model.top + 200, 1), "e");
        EXPECT_EQ(frame.at(383, model.height - 1), 14);
        // Without the border the picture is the bare window in every frame.
        ASSERT_EQ(run_png({"--no-border", dir.file("in.vsf"), dir.file("bare.png")}).exit_status, 0);
        const indexed_image bare = c64_picture(file_bytes(dir.file("bare.png")));
        ASSERT_EQ(bare.width, 320u);
        ASSERT_EQ(bare.height, 200u);
        EXPECT_EQ(pixel_text(bare, 0, 0, 3), "166");
    }
}

TEST(PngFrames, AnUnknownModelByteIsDrawnAsPalWithANote) {
    const scoped_temp_dir dir;
    const std::string input = dir.file("in.vsf");
    put_file(input, vice_snapshot_file(cell_machine(7), vice_header_fields{}, x64sc_vicii_1_3, 1, 5, false));
    const png_run run = run_png({input, dir.file("out.png")});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors,
              "memlens-png: " + input + ": the VIC-II model byte 7 names no chip that VICE emulates: drawn as PAL\n");
    const indexed_image frame = c64_picture(file_bytes(dir.file("out.png")));
    EXPECT_EQ(frame.height, 272u);
    EXPECT_EQ(pixel_text(frame, 31, 35, 2), "e1");
}

// A drawn frame whose pixel tells its place in the visible rows.
std::uint8_t place_color(std::uint32_t x, std::uint32_t y) {
    return static_cast<std::uint8_t>((x + 3 * y) % 16);
}

struct drawn_case {
    const char* label;
    const vicii_kind* kind;
    std::uint8_t model;
    std::uint32_t buffer_width;
    std::uint32_t buffer_height;
    std::size_t height;
    std::uint32_t first_column;
    std::uint32_t first_row;
    std::size_t top;
};

const drawn_case drawn_cases[] = {
    {"x64sc PAL", &x64sc_vicii_1_3, 0, 384, 312, 272, 0, 16, 35},
    {"x64sc NTSC", &x64sc_viciisc_1_4, 3, 384, 275, 247, 0, 28, 23},
    {"x64", &x64_vicii_1_3, 0, 504, 312, 272, 104, 16, 35},
};

TEST(PngFrames, DrawnShowsTheFrameViceDrewAndNoBorderItsWindow) {
    const scoped_temp_dir dir;
    for (const drawn_case& each : drawn_cases) {
        SCOPED_TRACE(each.label);
        c64_pieces pieces = cell_machine(each.model);
        pieces.draw_buffer = draw_buffer(each.buffer_width, each.buffer_height, place_color);
        vice_header_fields header;
        header.machine = each.kind->model_offset.has_value() ? "C64SC" : "C64";
        const std::string input = dir.file("in.vsf");
        put_file(input, vice_snapshot_file(pieces, header, *each.kind, 1, 5, false));
        const png_run run = run_png({"--drawn", input, dir.file("drawn.png")});
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.output, "");
        // The registers show cells, the frame stripes.
        EXPECT_EQ(run.errors, "memlens-png: " + input + ": " + differs_note + "\n");
        const indexed_image frame = c64_picture(file_bytes(dir.file("drawn.png")));
        ASSERT_EQ(frame.width, 384u);
        ASSERT_EQ(frame.height, each.height);
        for (std::size_t y = 0; y < frame.height; ++y) {
            for (std::size_t x = 0; x < frame.width; ++x) {
                ASSERT_EQ(frame.at(x, y), place_color(static_cast<std::uint32_t>(x) + each.first_column,
                                                      static_cast<std::uint32_t>(y) + each.first_row))
                    << x << ", " << y;
            }
        }
        const png_run bare_run = run_png({"--drawn", "--no-border", "--scale", "2", input, dir.file("bare.png")});
        EXPECT_EQ(bare_run.exit_status, 0);
        const indexed_image bare = c64_picture(file_bytes(dir.file("bare.png")));
        ASSERT_EQ(bare.width, 640u);
        ASSERT_EQ(bare.height, 400u);
        for (std::size_t y = 0; y < 200; ++y) {
            for (std::size_t x = 0; x < 320; ++x) {
                ASSERT_EQ(bare.at(2 * x + 1, 2 * y + 1),
                          place_color(static_cast<std::uint32_t>(x + 32) + each.first_column,
                                      static_cast<std::uint32_t>(y + each.top) + each.first_row))
                    << x << ", " << y;
            }
        }
    }
}

TEST(PngFrames, DrawnIsRefusedWithoutAFrameToDraw) {
    const scoped_temp_dir dir;
    const std::string input = dir.file("in.vsf");
    struct refusal_case {
        const char* label;
        bytes file;
        std::string reason;
    };
    c64_pieces zeros = cell_machine(0);
    zeros.draw_buffer = draw_buffer(384, 312, [](std::uint32_t, std::uint32_t) { return std::uint8_t{0}; });
    c64_pieces cut = cell_machine(0);
    cut.draw_buffer = draw_buffer(384, 312, place_color);
    cut.draw_buffer->pixels.pop_back();
    const refusal_case cases[] = {
        {"a record of VICE 3.5",
         vice_snapshot_file(cell_machine(0), vice_header_fields{}, x64sc_vicii_1_1, 1, 5, false),
         "no frame VICE drew: record \"VIC-II\" 1.1 has no place for one (VICE writes it from 3.6 on)"},
        {"all zeros", vice_snapshot_file(zeros, vice_header_fields{}, x64sc_vicii_1_3, 1, 5, false),
         "the frame VICE drew is all black: nothing had been drawn yet"},
        {"cut short", vice_snapshot_file(cut, vice_header_fields{}, x64sc_vicii_1_3, 1, 5, false),
         "no frame VICE drew: the drawn frame of 384 x 312 pixels needs 121360 bytes, the record holds 121359"},
    };
    for (const refusal_case& each : cases) {
        SCOPED_TRACE(each.label);
        put_file(input, each.file);
        const png_run run = run_png({"--drawn", input, dir.file("out.png")});
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, "memlens-png: " + input + ": " + each.reason + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.png")));
        // The picture of the registers is drawn as ever, without a note.
        const png_run plain = run_png({input, dir.file("plain.png")});
        EXPECT_EQ(plain.exit_status, 0);
        EXPECT_EQ(plain.errors, "");
    }
}

TEST(PngFrames, DrawnIsRefusedForAFileOfMemlensAndWithNoSprites) {
    const scoped_temp_dir dir;
    put_file(dir.file("in-koala.kla"), bytes(10003, 0));
    const png_run file_run = run_png({"--drawn", dir.file("in-koala.kla"), dir.file("out.png")});
    // As --replay is: the input's name alone makes the command line wrong.
    EXPECT_EQ(file_run.exit_status, 2);
    EXPECT_EQ(file_run.errors, "memlens-png: --drawn draws the frame a snapshot holds; " + dir.file("in-koala.kla") +
                                   " is a file that memlens wrote; see 'memlens-png --help'\n");
    const png_run sprites_run = run_png({"--drawn", "--no-sprites", "in.vsf", dir.file("out.png")});
    EXPECT_EQ(sprites_run.exit_status, 2);
    EXPECT_EQ(sprites_run.errors,
              "memlens-png: --no-sprites cannot take the sprites out of the frame VICE drew (--drawn); see "
              "'memlens-png --help'\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.png")));
}

TEST(PngFrames, TheNoteSaysWhenTheFramesDifferInsideTheWindow) {
    const scoped_temp_dir dir;
    const std::string input = dir.file("in.vsf");
    struct note_case {
        const char* label;
        std::uint8_t model;
        std::uint32_t height;
        // The drawn frame's pixel at this place in the visible rows is 1;
        // all others are the border colour, 14.
        std::uint32_t x;
        std::uint32_t y;
        bool differs;
    };
    const note_case cases[] = {
        {"the same frame", 0, 312, 0, 0, false},
        {"PAL: the border differs", 0, 312, 31, 16 + 35, false},
        {"PAL: the window's first pixel", 0, 312, 32, 16 + 35, true},
        {"PAL: the window's last pixel", 0, 312, 351, 16 + 234, true},
        {"PAL: below the window", 0, 312, 351, 16 + 235, false},
        {"NTSC: the window's first pixel", 3, 275, 32, 28 + 23, true},
        {"NTSC: above the window", 3, 275, 32, 28 + 22, false},
        {"NTSC: the window's last pixel", 3, 275, 351, 28 + 222, true},
    };
    for (const note_case& each : cases) {
        SCOPED_TRACE(each.label);
        c64_pieces pieces = blank_screen_machine(each.model, 14);
        pieces.draw_buffer = draw_buffer(384, each.height, [&](std::uint32_t x, std::uint32_t y) {
            return x == each.x && y == each.y && (x != 0 || y != 0) ? std::uint8_t{1} : std::uint8_t{14};
        });
        put_file(input, vice_snapshot_file(pieces, vice_header_fields{}, x64sc_vicii_1_3, 1, 5, false));
        const std::string note = each.differs ? "memlens-png: " + input + ": " + differs_note + "\n" : "";
        // The same note whichever picture is drawn.
        for (const std::vector<std::string>& options :
             {std::vector<std::string>{}, {"--drawn"}, {"--no-border"}, {"--no-sprites"}}) {
            std::vector<std::string> arguments = options;
            arguments.insert(arguments.end(), {input, dir.file("out.png")});
            const png_run run = run_png(arguments);
            EXPECT_EQ(run.exit_status, 0);
            EXPECT_EQ(run.output, "");
            EXPECT_EQ(run.errors, note);
        }
    }
}

}  // namespace
}  // namespace memlens
