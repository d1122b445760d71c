// Snapshots that several VICE releases wrote, where the shared sample
// folder is there: each C64 one draws its frame, the other machine's is
// refused.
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
};

const sample_case samples[] = {
    {"asm6502lang-end.vsf", 14, 40, 230, 6},
    {"asm6502lang-start.vsf", 14, 40, 230, 6},
    {"bucketsnbombs-start.vsf", 14, 40, 230, 6},
    {"cazzillo-snapshot.vsf", 14, 40, 230, 6},
    {"mad64-c64.vsf", 14, 40, 230, 6},
    {"tiny64-start.vsf", 14, 40, 230, 6},
    {"rambo2-rom.vsf", 0, 200, 130, 0},
    // Games: the border's colour only, at a window pixel that shows it too
    // in their 38-column mode.
    {"rambo2-norom.vsf", 0, 33, 100, 0},
    {"conjurer-snapshot.vsf", 0, 33, 100, 0},
    {"poker4-snapshot.vsf", 0, 0, 0, 0},
    {"quake64-snap.vsf", 0, 0, 0, 0},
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
        ASSERT_EQ(frame.height, 272u);
        EXPECT_EQ(frame.at(0, 0), row.border);
        EXPECT_EQ(frame.at(383, 271), row.border);
        EXPECT_EQ(frame.at(row.x, row.y), row.window_color);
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
