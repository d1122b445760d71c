// The page as memlens-rip writes it, opened in a real browser: a small run
// of a text screen, a Koala picture of an NTSC machine with the frame VICE
// drew and a refused file, whose names need
// escaping and link encoding, gives a page whose every picture loads,
// whose every link leads to its file and which logs nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "rip/page/testing/browser_check.h"
#include "tests/builders/vice_records.h"
#include "tests/support/captured_run.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

// Bank 0 (port A pins 11), $d018 $14: screen $0400, font $1000, the
// character ROM, which the snapshot's C64ROM record holds.
c64_pieces text_screen() {
    c64_pieces pieces;
    pieces.vic_registers[0x11] = 0x1b;
    pieces.vic_registers[0x16] = 0xc8;
    pieces.vic_registers[0x18] = 0x14;
    pieces.vic_registers[0x20] = 14;
    pieces.vic_registers[0x21] = 6;
    pieces.vic_registers[0x15] = 0x01;
    pieces.vic_registers[0x00] = 100;
    pieces.vic_registers[0x01] = 100;
    pieces.vic_registers[0x27] = 1;
    pieces.ram[0x07f8] = 0x80;
    for (std::size_t cell = 0; cell < 1000; ++cell) {
        pieces.ram[0x0400 + cell] = static_cast<std::uint8_t>(cell % 256);
        pieces.color_ram[cell] = static_cast<std::uint8_t>(1 + cell % 15);
    }
    for (std::size_t i = 0; i < pieces.character_rom.size(); ++i) {
        pieces.character_rom[i] = static_cast<std::uint8_t>(i * 37 + i / 8);
    }
    return pieces;
}

// Multicolour bitmap at $2000, screen $0400 ($d018 $18), of an NTSC 8562
// whose snapshot holds the frame VICE drew.
c64_pieces koala_picture() {
    c64_pieces pieces;
    pieces.chip_model = 4;
    pieces.draw_buffer =
        draw_buffer(384, 275, [](std::uint32_t x, std::uint32_t y) { return static_cast<std::uint8_t>((x ^ y) % 16); });
    pieces.vic_registers[0x11] = 0x3b;
    pieces.vic_registers[0x16] = 0xd8;
    pieces.vic_registers[0x18] = 0x18;
    pieces.vic_registers[0x20] = 0;
    pieces.vic_registers[0x21] = 0;
    for (std::size_t i = 0; i < 8000; ++i) {
        pieces.ram[0x2000 + i] = static_cast<std::uint8_t>(i * 7);
    }
    for (std::size_t cell = 0; cell < 1000; ++cell) {
        pieces.ram[0x0400 + cell] = static_cast<std::uint8_t>(cell * 13);
        pieces.color_ram[cell] = static_cast<std::uint8_t>(cell % 16);
    }
    return pieces;
}

void put_snapshot(const std::string& path, const c64_pieces& pieces, bool with_roms) {
    put_file(path, vice_snapshot_file(pieces, {}, x64sc_vicii_1_3, 0, 2, with_roms));
}

class RipRunPage : public browser_test {};

TEST_F(RipRunPage, EveryPictureLoadsAndEveryLinkLeadsToItsFile) {
    const scoped_temp_dir dir;
    const std::string text_name = "a&b <text> #1 100%.vsf";
    put_snapshot(dir.file(text_name), text_screen(), true);
    put_snapshot(dir.file("koala?.vsf"), koala_picture(), false);
    put_file(dir.file("plus4.vsf"), vice_header({.format_major = 2, .format_minor = 0, .machine = "PLUS4"}));

    child_setup setup;
    setup.executable = MEMLENS_RIP_EXECUTABLE;
    setup.arguments = {"-q", "-j", "2", "-o", "out", text_name, "koala?.vsf", "plus4.vsf"};
    setup.working_directory = dir.path();
    const captured_run run = run_capturing(setup);
    ASSERT_EQ(run.exit_status, 1) << run.output << run.errors;
    ASSERT_TRUE(exists(dir.file("out/index.html"))) << run.errors;

    const browser_report report = check_page_in_browser(chromium(), dir.file("out/index.html"));
    EXPECT_TRUE(report.is_clean()) << described(report);
    // A thumbnail of each (their replayed frames); the text screen's
    // screen, replayed frame, its next frames (frames.png), sprites, sprites
    // in the frame, sprite animations and font (its machine, which has its
    // ROMs, runs the filler state of its records for a frame and for 50);
    // the Koala's screen, drawn frame, replayed frame, next frames and
    // sprites (its machine runs with the ROMs the text screen's snapshot
    // lends it); the refused file none.
    EXPECT_EQ(report.picture_count, 2u + 7u + 5u) << described(report);
    // The header's link to the refused input and the thumbnails' to the
    // cards; every picture is a link to itself too, and every file of the
    // two folders has its link: sixteen for the text screen (with
    // frames.png, sprite-animations.png, the one sprite's
    // sprite-animation-1.png and its CharPad project), twelve for the Koala
    // (drawn.png, replay.png, frames.png and the Advanced Art Studio file,
    // no font), rip.json among them.
    EXPECT_EQ(report.link_count, 1u + 2u + 12u + 16u + 12u) << described(report);
    EXPECT_EQ(report.script_count, 0u);
}

std::string text_of(const std::string& path) {
    const std::vector<std::uint8_t> bytes = file_bytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The page of 2,000 snapshots, some refused, in two runs into one output
// folder: every thumbnail's anchor leads to its card, every picture loads
// (the lazy ones too), and a screenshot 1280 pixels wide, for a person to
// look at, is left in the build folder.
TEST_F(RipRunPage, ACollectionOf2000SnapshotsOpensWithItsThumbnails) {
    const scoped_temp_dir dir;
    constexpr unsigned count = 2000;
    for (const char* part : {"first", "second"}) {
        std::filesystem::create_directories(dir.file(std::string("in/") + part));
    }
    for (unsigned n = 0; n < count; ++n) {
        const std::string part = n < count / 2 ? "first" : "second";
        put_file(dir.file("in/" + part + "/game-" + std::to_string(n) + ".vsf"), collection_snapshot(n));
    }
    put_file(dir.file("in/second/broken.vsf"), bytes(300, 'x'));
    child_setup setup;
    setup.executable = MEMLENS_RIP_EXECUTABLE;
    setup.working_directory = dir.path();
    setup.arguments = {"-q", "-j", "6", "-o", "out", "in/first"};
    ASSERT_EQ(run_capturing(setup).exit_status, 0);
    setup.arguments = {"-q", "-j", "6", "-o", "out", "in/second"};
    const captured_run second = run_capturing(setup);
    ASSERT_EQ(second.exit_status, 1) << second.errors;
    const std::string page = text_of(dir.file("out/index.html"));
    EXPECT_NE(page.find("<p class=\"summary\">1001 snapshots: 1000 ripped, 1 refused; 1000 rips of earlier runs</p>"),
              std::string::npos);

    const browser_report report = check_page_in_browser(chromium(), dir.file("out/index.html"));
    EXPECT_TRUE(report.is_clean()) << described(report);
    EXPECT_GT(report.picture_count, 2u * count);

    const std::string screenshot = std::string(MEMLENS_SCREENSHOT_FOLDER) + "/rip-page-2000-1280.png";
    const std::vector<std::string> faults =
        take_screenshot(chromium(), dir.file("out/index.html"), screenshot, 1280, 1600);
    EXPECT_TRUE(faults.empty()) << faults.front();
    const std::vector<std::uint8_t> shot = file_bytes(screenshot);
    ASSERT_GT(shot.size(), 24u);
    // The PNG header's width.
    EXPECT_EQ((shot[16] << 24) | (shot[17] << 16) | (shot[18] << 8) | shot[19], 1280);
}

}  // namespace
}  // namespace memlens::testing
