// memlens-png --replay end to end: the built program on snapshots made in
// the test from small running states, its standard error, its status and
// the PNG it leaves, decoded with libpng.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "machine/testing/quiet_machine.h"
#include "picture/testing/decoded_png.h"
#include "png/testing/run_png.h"
#include "tests/builders/machine_records.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens {
namespace {

using testing::border_split_machine;
using testing::c64_picture;
using testing::file_bytes;
using testing::png_run;
using testing::put_bytes;
using testing::put_file;
using testing::put_vector;
using testing::quiet_machine;
using testing::run_png;
using testing::scoped_temp_dir;

constexpr std::uint8_t light_blue = 0x0e;
constexpr std::uint8_t red = 0x02;

// x64sc of VICE 3.6: the layouts of most snapshots saved today.
const machine_file_kinds x64sc_kinds{.header = vice_header_fields{},
                                     .cpu = x64sc_cpu_1_2,
                                     .memory_minor = 1,
                                     .cia = cia_2_2_qword,
                                     .vic = x64sc_vic_1_3};

// Whether row `y` is `before` up to some x and `after` from there to its
// end, with at least one pixel of each.
::testing::AssertionResult is_split(const indexed_image& image, std::size_t y, std::uint8_t before,
                                    std::uint8_t after) {
    std::size_t x = 0;
    while (x < image.width && image.at(x, y) == before) {
        ++x;
    }
    const std::size_t split = x;
    while (x < image.width && image.at(x, y) == after) {
        ++x;
    }
    if (split == 0 || split == image.width || x != image.width) {
        return ::testing::AssertionFailure() << "row " << y << ": " << testing::pixel_text(image, 0, y, image.width);
    }
    return ::testing::AssertionSuccess();
}

// The picture of border_split: every row in one colour but the rows of
// lines 100 and 200, which are split; `first_line` is the raster line of
// the picture's first row.
void expect_border_split(const indexed_image& image, unsigned first_line) {
    for (std::size_t y = 0; y < image.height; ++y) {
        const unsigned line = first_line + static_cast<unsigned>(y);
        SCOPED_TRACE("line " + std::to_string(line));
        if (line == 100) {
            EXPECT_TRUE(is_split(image, y, light_blue, red));
        } else if (line == 200) {
            EXPECT_TRUE(is_split(image, y, red, light_blue));
        } else {
            const std::uint8_t color = line > 100 && line < 200 ? red : light_blue;
            EXPECT_EQ(testing::pixel_text(image, 0, y, image.width),
                      std::string(image.width, "0123456789abcdef"[color]));
        }
    }
}

TEST(PngReplay, DrawsTheFrameTheMachineShowed) {
    const scoped_temp_dir dir;
    put_file(dir.file("split.vsf"), replay_state_file(*border_split_machine(), x64sc_kinds));
    const png_run run = run_png({"--replay", dir.file("split.vsf"), dir.file("frame.png")});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, "");
    const indexed_image frame = c64_picture(file_bytes(dir.file("frame.png")));
    ASSERT_EQ(frame.width, 384u);
    ASSERT_EQ(frame.height, 272u);
    expect_border_split(frame, 16);
}

TEST(PngReplay, WithoutBorderTheDisplayWindowOfTheFrame) {
    const scoped_temp_dir dir;
    put_file(dir.file("split.vsf"), replay_state_file(*border_split_machine(), x64sc_kinds));
    const png_run run = run_png({"--replay", "--no-border", dir.file("split.vsf"), dir.file("window.png")});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const indexed_image window = c64_picture(file_bytes(dir.file("window.png")));
    ASSERT_EQ(window.width, 320u);
    ASSERT_EQ(window.height, 200u);
    expect_border_split(window, 51);
}

// The fallback's note comes first, then the notes of the instant's picture
// (here: the character ROM it lacks), as a run without --replay says them.
TEST(PngReplay, FallbackDrawsTheInstantWithOneNote) {
    const scoped_temp_dir dir;
    const auto state = border_split_machine();
    put_bytes(*state, 0x0800, {0xea, 0xea, 0x02});  // NOP; NOP; JAM
    put_file(dir.file("jam.vsf"), replay_state_file(*state, x64sc_kinds));
    const png_run instant = run_png({dir.file("jam.vsf"), dir.file("instant.png")});
    ASSERT_EQ(instant.exit_status, 0) << instant.errors;
    const png_run run = run_png({"--replay", dir.file("jam.vsf"), dir.file("frame.png")});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, "memlens-png: " + dir.file("jam.vsf") +
                              ": not replayed, the picture shows the snapshot's instant: the CPU jammed on opcode $02 "
                              "at $0802 before the frame was drawn\n" +
                              instant.errors);
    EXPECT_TRUE(testing::holds_bytes(dir.file("frame.png"), file_bytes(dir.file("instant.png"))));
}

TEST(PngReplay, SnapshotWithoutTheMachinesRecordsFallsBack) {
    // memlens's own classic snapshot: no CIA1 record, a CPU record of
    // filler.
    const scoped_temp_dir dir;
    const c64_pieces pieces;
    put_file(dir.file("old.vsf"), vice_snapshot_file(pieces, classic_x64_header(), x64_vicii_1_1, 0, 2, false));
    const png_run instant = run_png({dir.file("old.vsf"), dir.file("instant.png")});
    ASSERT_EQ(instant.exit_status, 0) << instant.errors;
    const png_run run = run_png({"--replay", dir.file("old.vsf"), dir.file("frame.png")});
    EXPECT_EQ(run.exit_status, 0);
    const std::string start =
        "memlens-png: " + dir.file("old.vsf") + ": not replayed, the picture shows the snapshot's instant: ";
    // The one note, then what the instant's picture says of itself.
    EXPECT_EQ(run.errors.substr(0, start.size()), start);
    const std::size_t note_end = run.errors.find('\n') + 1;
    EXPECT_EQ(run.errors.substr(note_end), instant.errors);
    EXPECT_TRUE(testing::holds_bytes(dir.file("frame.png"), file_bytes(dir.file("instant.png"))));
}

TEST(PngReplay, KernalFileOfTheWrongSizeIsRefused) {
    const scoped_temp_dir dir;
    put_file(dir.file("split.vsf"), replay_state_file(*border_split_machine(), x64sc_kinds));
    put_file(dir.file("kernal"), std::vector<std::uint8_t>(8191));
    const png_run run = run_png({"--replay", "--kernal", dir.file("kernal"), dir.file("split.vsf"), dir.file("f.png")});
    EXPECT_EQ(run.exit_status, 1);
    const std::string start = "memlens-png: " + dir.file("kernal") + ": ";
    EXPECT_EQ(run.errors.substr(0, start.size()), start) << run.errors;
    EXPECT_FALSE(testing::exists(dir.file("f.png")));
}

// The real samples that saved their ROMs replay without any ROM from
// outside: the still BASIC screens give the instant's picture byte for
// byte, and rambo2's title, which its raster interrupts colour line by
// line, another one.
TEST(PngReplay, RealSamplesWithTheirRomsReplay) {
    const std::string folder = MEMLENS_REAL_SAMPLES;
    if (std::filesystem::is_directory(folder) == false) {
        GTEST_SKIP() << "no sample folder at " << folder;
    }
    struct sample_row {
        const char* file;
        bool shows_raster_effects;
    };
    const sample_row rows[] = {
        {"asm6502lang-end.vsf", false},    {"asm6502lang-start.vsf", false}, {"bucketsnbombs-start.vsf", false},
        {"bugrepellent-start.vsf", false}, {"mad64-c64.vsf", false},         {"tiny64-start.vsf", false},
        {"rambo2-rom.vsf", true},
    };
    const scoped_temp_dir dir;
    for (const sample_row& row : rows) {
        SCOPED_TRACE(row.file);
        const std::string input = folder + "/" + row.file;
        const png_run instant = run_png({input, dir.file("instant.png")});
        ASSERT_EQ(instant.exit_status, 0) << instant.errors;
        const png_run run = run_png({"--replay", input, dir.file("frame.png")});
        ASSERT_EQ(run.exit_status, 0) << run.errors;
        EXPECT_EQ(run.errors, "");
        const std::vector<std::uint8_t> frame = file_bytes(dir.file("frame.png"));
        if (row.shows_raster_effects) {
            EXPECT_NE(frame, file_bytes(dir.file("instant.png")));
            EXPECT_EQ(c64_picture(frame).height, 272u);
        } else {
            EXPECT_TRUE(testing::holds_bytes(dir.file("instant.png"), frame));
        }
    }
}

}  // namespace
}  // namespace memlens
