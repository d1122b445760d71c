// The ROMs a run lends: a snapshot without a C64ROM record is drawn with the
// ROMs of another snapshot of the same run, the set most of them hold, said
// once; a ROM file the user gives wins.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "rip/testing/rip_fixtures.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

// Bank 0, the font at $1000: the character ROM's first 2 KiB.
const machine_case rom_font{.name = "rom-font", .d018 = 0x14, .port_a = 0x97};

bytes holding(const bytes& rom, unsigned seed) {
    c64_pieces pieces = machine_pieces({.name = "holder", .d018 = 0x1e, .port_a = 0x96, .seed = seed});
    pieces.character_rom = rom;
    return snapshot_file(pieces, snapshot_layout::x64_classic, true);
}

bytes lacking() {
    return snapshot_file(machine_pieces(rom_font), snapshot_layout::x64_classic, false);
}

// font.64c of a font at $1000: its load address, then the ROM's first 2 KiB.
bytes font_file_of(const bytes& rom) {
    bytes file(2 + 2048);
    file[1] = 0x10;
    std::copy_n(rom.begin(), 2048, file.begin() + 2);
    return file;
}

TEST(RipLentRoms, ASnapshotWithoutRomsIsDrawnWithThoseOfAnotherOfTheRun) {
    const scoped_temp_dir dir;
    std::filesystem::create_directories(dir.file("in"));
    put_file(dir.file("in/a.vsf"), holding(test_rom(), 1));
    put_file(dir.file("in/b.vsf"), lacking());
    put_file(dir.file("rom"), test_rom());
    const captured_run run = run_rip({"--no-replay", "-o", "out", "in"}, dir.path());
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.errors,
              "memlens-rip: the 1 snapshot without ROMs uses those of in/a.vsf, the same in the one snapshot of this "
              "run that holds ROMs\n");
    EXPECT_TRUE(holds_bytes(dir.file("out/b/font.64c"), font_file_of(test_rom())));

    // As drawn with the same ROM given as a file.
    const captured_run given = run_rip({"--no-replay", "--chargen", "rom", "-o", "given", "in/b.vsf"}, dir.path());
    ASSERT_EQ(given.exit_status, 0) << given.errors;
    for (const char* file : {"screen.png", "font.png", "sprites.png", "bank-sprites.png", "bank-sprites.spd"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(
            holds_bytes(dir.file(std::string("out/b/") + file), file_bytes(dir.file(std::string("given/b/") + file))));
    }
}

TEST(RipLentRoms, TheSetMostSnapshotsHoldIsLentAndAGivenFileWins) {
    const scoped_temp_dir dir;
    std::filesystem::create_directories(dir.file("in"));
    const bytes odd_rom = pattern(4096, 91);
    // The odd one first: the set held by more snapshots is lent all the same.
    put_file(dir.file("in/1.vsf"), holding(odd_rom, 1));
    put_file(dir.file("in/2.vsf"), holding(test_rom(), 2));
    put_file(dir.file("in/3.vsf"), holding(test_rom(), 3));
    put_file(dir.file("in/4.vsf"), lacking());
    put_file(dir.file("in/5.vsf"), lacking());
    const captured_run run = run_rip({"--no-replay", "-o", "out", "in"}, dir.path());
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.errors,
              "memlens-rip: the 2 snapshots without ROMs use those of in/2.vsf, the same in 2 of the 3 snapshots of "
              "this run that hold ROMs (1 holds others)\n");
    EXPECT_TRUE(holds_bytes(dir.file("out/4/font.64c"), font_file_of(test_rom())));
    EXPECT_TRUE(holds_bytes(dir.file("out/5/font.64c"), font_file_of(test_rom())));
    // A snapshot's own ROM stays its own.
    EXPECT_FALSE(holds_bytes(dir.file("out/1/bank-sprites.spd"), file_bytes(dir.file("out/2/bank-sprites.spd"))));

    put_file(dir.file("mine"), odd_rom);
    const captured_run given = run_rip({"--no-replay", "--chargen", "mine", "-o", "given", "in"}, dir.path());
    EXPECT_EQ(given.exit_status, 0) << given.errors;
    EXPECT_TRUE(holds_bytes(dir.file("given/4/font.64c"), font_file_of(odd_rom)));
}

}  // namespace
}  // namespace memlens::testing
