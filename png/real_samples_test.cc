// Snapshots that several VICE releases wrote, where the shared sample
// folders are there: each C64 one draws its frame, the other machine's is
// refused, and the frame VICE drew of a raster effect is VICE's own
// screenshot of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "picture/testing/decoded_png.h"
#include "png/testing/run_png.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens {
namespace {

struct sample_case {
    const char* file;
    // $d020 of the snapshot.
    std::uint8_t border;
    // A pixel of the display window and its colour: the background of a
    // BASIC screen's empty last row, black in an invalid mode.
    std::size_t x;
    std::size_t y;
    std::uint8_t window_color;
    // 272 for a PAL chip, 247 for an NTSC one.
    std::size_t height = 272;
};

const sample_case samples[] = {
    {"asm6502lang-end.vsf", 14, 40, 230, 6},
    {"asm6502lang-start.vsf", 14, 40, 230, 6},
    // NTSC machines: the window 12 lines higher, in a frame of 247 lines.
    {"bucketsnbombs-start.vsf", 14, 40, 218, 6, 247},
    {"c64testharness-vsf_template.vsf", 14, 40, 218, 6, 247},
    {"cazzillo-snapshot.vsf", 14, 40, 230, 6},
    {"mad64-c64.vsf", 14, 40, 230, 6},
    {"tiny64-start.vsf", 14, 40, 230, 6},
    {"rambo2-rom.vsf", 0, 200, 130, 0},
    // Games: the border's colour only, at a window pixel that shows it too
    // in their 38-column mode.
    {"rambo2-norom.vsf", 0, 33, 100, 0},
    {"conjurer-snapshot.vsf", 0, 33, 100, 0},
    // Games whose window shows a picture: a pixel of poker4's yellow table
    // and of a yellow glyph of quake64's character set.
    {"poker4-snapshot.vsf", 0, 112, 147, 7},
    {"quake64-snap.vsf", 0, 140, 107, 7},
};

TEST(RealSamplePictures, EveryC64SnapshotDrawsItsFrame) {
    const std::string folder = MEMLENS_REAL_SAMPLES;
    if (std::filesystem::is_directory(folder) == false) {
        GTEST_SKIP() << "no sample folder at " << folder;
    }
    const testing::scoped_temp_dir dir;
    for (const sample_case& row : samples) {
        SCOPED_TRACE(row.file);
        const testing::png_run run = testing::run_png({folder + "/" + row.file, dir.file("out.png")});
        ASSERT_EQ(run.exit_status, 0) << run.errors;
        const indexed_image frame = testing::c64_picture(testing::file_bytes(dir.file("out.png")));
        ASSERT_EQ(frame.width, 384u);
        ASSERT_EQ(frame.height, row.height);
        EXPECT_EQ(frame.at(0, 0), row.border);
        EXPECT_EQ(frame.at(383, row.height - 1), row.border);
        EXPECT_EQ(frame.at(row.x, row.y), row.window_color);
    }
}

struct drawn_sample {
    const char* file;
    std::size_t height;
    // A pixel of the frame VICE drew and its colour.
    std::size_t x;
    std::size_t y;
    std::uint8_t color;
};

// The snapshots of VICE 3.6 and later whose frame holds a picture: the
// BASIC screens' border and blue window, the games' black border.
const drawn_sample drawn_samples[] = {
    {"mad64-c64.vsf", 272, 40, 230, 6},
    {"c64testharness-vsf_template.vsf", 247, 40, 218, 6},
    {"poker4-snapshot.vsf", 272, 0, 0, 0},
    {"quake64-snap.vsf", 272, 0, 0, 0},
};

TEST(RealSamplePictures, TheFrameViceDrewIsDrawnWhereItHoldsOne) {
    const std::string folder = MEMLENS_REAL_SAMPLES;
    if (std::filesystem::is_directory(folder) == false) {
        GTEST_SKIP() << "no sample folder at " << folder;
    }
    const testing::scoped_temp_dir dir;
    for (const drawn_sample& row : drawn_samples) {
        SCOPED_TRACE(row.file);
        const testing::png_run run = testing::run_png({"--drawn", folder + "/" + row.file, dir.file("drawn.png")});
        ASSERT_EQ(run.exit_status, 0) << run.errors;
        const indexed_image frame = testing::c64_picture(testing::file_bytes(dir.file("drawn.png")));
        ASSERT_EQ(frame.width, 384u);
        ASSERT_EQ(frame.height, row.height);
        EXPECT_EQ(frame.at(row.x, row.y), row.color);
    }
    // Where the window's picture is the registers' of the instant, the two
    // agree: no note. poker4 draws it so; mad64's BASIC screen as well.
    for (const char* file : {"poker4-snapshot.vsf", "mad64-c64.vsf"}) {
        SCOPED_TRACE(file);
        const testing::png_run run = testing::run_png({folder + "/" + file, dir.file("plain.png")});
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.errors, "");
    }
    // Zeros, and the records of VICE before 3.6, are refused.
    for (const char* file : {"cazzillo-snapshot.vsf", "conjurer-snapshot.vsf", "tiny64-start.vsf", "rambo2-rom.vsf"}) {
        SCOPED_TRACE(file);
        const testing::png_run run = testing::run_png({"--drawn", folder + "/" + file, dir.file("none.png")});
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_FALSE(std::filesystem::exists(dir.file("none.png")));
    }
}

TEST(RasterSamplePictures, TheFrameViceDrewIsVicesScreenshotOfIt) {
    const std::string folder = MEMLENS_RASTER_SAMPLES;
    if (std::filesystem::is_directory(folder) == false) {
        GTEST_SKIP() << "no sample folder at " << folder;
    }
    struct raster_sample {
        const char* name;
        // Written by a VICE whose screenshots take the colours of
        // --palette vice, so that the RGB values are VICE's to the byte.
        bool has_vice_colours;
    };
    // The effects are steady: the frame VICE had drawn at the snapshot is
    // the next one, which VICE's screenshot shows.
    const raster_sample raster_samples[] = {
        {"colour-split.trunk-x64sc", true},
        {"mode-split.3.7.0-x64", false},
    };
    const testing::scoped_temp_dir dir;
    for (const raster_sample& row : raster_samples) {
        SCOPED_TRACE(row.name);
        const std::string base = folder + "/" + row.name;
        const testing::rgb_picture screenshot = testing::decode_rgb_png(testing::file_bytes(base + ".frame.png"));
        const testing::png_run run = testing::run_png({"--drawn", base + ".vsf", dir.file("drawn.png")});
        ASSERT_EQ(run.exit_status, 0) << run.errors;
        const indexed_image drawn = testing::c64_picture(testing::file_bytes(dir.file("drawn.png")));
        EXPECT_TRUE(testing::equals_up_to_palette(drawn, screenshot));
        if (row.has_vice_colours) {
            const testing::png_run vice =
                testing::run_png({"--drawn", "--palette", "vice", base + ".vsf", dir.file("vice.png")});
            ASSERT_EQ(vice.exit_status, 0) << vice.errors;
            const testing::rgb_picture colours = testing::decode_rgb_png(testing::file_bytes(dir.file("vice.png")));
            ASSERT_EQ(colours.width, screenshot.width);
            ASSERT_EQ(colours.height, screenshot.height);
            EXPECT_TRUE(colours.pixels == screenshot.pixels);
        }
    }
}

TEST(RealSamplePictures, ThePlus4SnapshotIsRefused) {
    const std::string folder = MEMLENS_REAL_SAMPLES;
    if (std::filesystem::is_directory(folder) == false) {
        GTEST_SKIP() << "no sample folder at " << folder;
    }
    const testing::scoped_temp_dir dir;
    const std::string input = folder + "/dragonrock-plus4-snapshot.vsf";
    const testing::png_run run = testing::run_png({input, dir.file("out.png")});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.errors, "memlens-png: " + input + ": machine \"PLUS4\" is not a C64\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace memlens
