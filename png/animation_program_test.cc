// memlens-png --frames end to end: the built program on a snapshot made in
// the test from a machine whose border changes every frame, the animated
// PNG, the GIF and the numbered frames it writes, read back by the tests'
// decoders and, where they are installed, by apngdis and ffprobe.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "machine/testing/quiet_machine.h"
#include "picture/testing/decoded_apng.h"
#include "picture/testing/decoded_png.h"
#include "png/testing/run_png.h"
#include "rip/page/testing/browser_check.h"
#include "tests/builders/machine_records.h"
#include "tests/support/captured_run.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens {
namespace {

using testing::file_bytes;
using testing::put_file;
using testing::run_png;
using testing::scoped_temp_dir;

// The frame row of raster line 50 and of line 250.
constexpr std::size_t upper_row = 50 - 16;
constexpr std::size_t lower_row = 250 - 16;

// The program's path when it is on PATH, else empty.
std::string on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path == nullptr ? "" : path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / program;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

testing::captured_run run_tool(const std::string& executable, std::vector<std::string> arguments,
                               const std::string& folder) {
    testing::child_setup setup;
    setup.executable = executable;
    setup.arguments = std::move(arguments);
    setup.working_directory = folder;
    return testing::run_capturing(setup);
}

// Frame k of the counting machine, as the checks expect it.
void expect_counting_frame(const indexed_image& image, unsigned k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    EXPECT_EQ(image.at(0, upper_row), (14 + k) & 15);
    EXPECT_EQ(image.at(0, lower_row), (15 + k) & 15);
}

class PngAnimation : public ::testing::Test {
protected:
    void SetUp() override {
        put_file(dir.file("count.vsf"), replay_state_file(*testing::counting_border_machine(), x64sc_3_6_kinds));
    }
    scoped_temp_dir dir;
};

TEST_F(PngAnimation, AnAnimatedPngOfEveryFrameAtThePalFrameTime) {
    const testing::png_run run = run_png({"--frames", "6", dir.file("count.vsf"), dir.file("count.png")});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    const testing::decoded_animation decoded = testing::decode_apng(file_bytes(dir.file("count.png")), c64_palette);
    ASSERT_EQ(decoded.frames.size(), 6u);
    EXPECT_EQ(decoded.loops, 0);
    for (unsigned k = 1; k <= 6; ++k) {
        expect_counting_frame(decoded.frames[k - 1].image, k);
        EXPECT_EQ(decoded.frames[k - 1].delay_numerator, 273u);
        EXPECT_EQ(decoded.frames[k - 1].delay_denominator, 13684u);
    }
    // Frame 1 is --replay's picture.
    ASSERT_EQ(run_png({"--replay", dir.file("count.vsf"), dir.file("one.png")}).exit_status, 0);
    EXPECT_EQ(decoded.frames[0].image, testing::c64_picture(file_bytes(dir.file("one.png"))));
}

TEST_F(PngAnimation, AnNtscMachinesFramesLastItsFrameTime) {
    auto state = testing::counting_border_machine();
    state->vic.model = vic_model::mos6567r8;
    put_file(dir.file("ntsc.vsf"), replay_state_file(*state, x64sc_3_6_kinds));
    const testing::png_run run = run_png({"--frames", "3", dir.file("ntsc.vsf"), dir.file("ntsc.png")});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const testing::decoded_animation decoded = testing::decode_apng(file_bytes(dir.file("ntsc.png")), c64_palette);
    ASSERT_EQ(decoded.frames.size(), 3u);
    for (const testing::animation_frame& frame : decoded.frames) {
        // 65 x 263 cycles at 1022730 Hz, to the nearest 16-bit fraction.
        EXPECT_EQ(frame.delay_numerator, 731u);
        EXPECT_EQ(frame.delay_denominator, 43733u);
        EXPECT_EQ(frame.image.width, 384u);
        EXPECT_EQ(frame.image.height, 247u);
    }
}

TEST_F(PngAnimation, TheStillsRulesOfSizeAndScaleHold) {
    const testing::png_run run =
        run_png({"--frames", "3", "--no-border", "--scale", "2", dir.file("count.vsf"), dir.file("window.png")});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const testing::decoded_animation decoded = testing::decode_apng(file_bytes(dir.file("window.png")), c64_palette);
    // The display is off: the window shows the border's colour, line 60
    // in its row 9, line 250 in its last.
    ASSERT_EQ(decoded.frames.size(), 3u);
    for (unsigned k = 1; k <= 3; ++k) {
        const indexed_image& image = decoded.frames[k - 1].image;
        ASSERT_EQ(image.width, 640u);
        ASSERT_EQ(image.height, 400u);
        EXPECT_EQ(image.at(1, 9 * 2 + 1), (14 + k) & 15) << k;
        EXPECT_EQ(image.at(1, 199 * 2 + 1), (15 + k) & 15) << k;
    }
}

TEST_F(PngAnimation, AnAnimatedGifAtTwoHundredthsAFrame) {
    const testing::png_run run = run_png({"--frames", "5", dir.file("count.vsf"), dir.file("count.gif")});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const testing::decoded_animation decoded = testing::decode_gif(file_bytes(dir.file("count.gif")), c64_palette);
    ASSERT_EQ(decoded.frames.size(), 5u);
    EXPECT_EQ(decoded.loops, 0);
    for (unsigned k = 1; k <= 5; ++k) {
        expect_counting_frame(decoded.frames[k - 1].image, k);
        EXPECT_EQ(decoded.frames[k - 1].delay_numerator, 2u);
    }
}

TEST_F(PngAnimation, ASequenceOfNumberedPngsInANewFolder) {
    const testing::png_run run = run_png({"--frames", "4", "--sequence", dir.file("frames"), dir.file("count.vsf")});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(testing::names_in(dir.file("frames")),
              (std::set<std::string>{"frame-0001.png", "frame-0002.png", "frame-0003.png", "frame-0004.png"}));
    for (unsigned k = 1; k <= 4; ++k) {
        expect_counting_frame(
            testing::c64_picture(file_bytes(dir.file("frames/frame-000" + std::to_string(k) + ".png"))), k);
    }
    // A folder that is there is the user's: refused, and left as it was.
    const testing::png_run again = run_png({"--frames", "2", "--sequence", dir.file("frames"), dir.file("count.vsf")});
    EXPECT_EQ(again.exit_status, 1);
    EXPECT_EQ(again.errors, "memlens-png: " + dir.file("frames") +
                                ": exists already: --sequence writes a new folder, and this one is kept\n");
    EXPECT_EQ(testing::names_in(dir.file("frames")).size(), 4u);
    EXPECT_EQ(testing::names_in(dir.path()), (std::set<std::string>{"count.vsf", "frames"}));
}

TEST_F(PngAnimation, AJamEndsTheAnimationWithTheFramesBeforeAndANote) {
    auto state = testing::raster_interrupt_machine(100, {
                                                            0xce, 0x00, 0xc1,  // DEC $c100
                                                            0xd0, 0x01,        // BNE +1
                                                            0x02,              // JAM
                                                            0x0e, 0x19, 0xd0,  // ASL $d019
                                                            0x40,              // RTI
                                                        });
    testing::put_bytes(*state, 0xc100, {4});
    put_file(dir.file("jam.vsf"), replay_state_file(*state, x64sc_3_6_kinds));
    const testing::png_run run = run_png({"--frames", "10", dir.file("jam.vsf"), dir.file("jam.png")});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.errors, "memlens-png: " + dir.file("jam.vsf") +
                              ": the animation ends after 2 of 10 frames: the CPU jammed on opcode $02 at $c005 "
                              "before the frame was drawn\n");
    EXPECT_EQ(testing::decode_apng(file_bytes(dir.file("jam.png")), c64_palette).frames.size(), 1u)
        << "the two frames are one: the border does not change";
}

TEST_F(PngAnimation, OtherProgramsReadTheFramesAndTheirTimes) {
    ASSERT_EQ(run_png({"--frames", "6", dir.file("count.vsf"), dir.file("count.png")}).exit_status, 0);
    ASSERT_EQ(run_png({"--frames", "6", dir.file("count.vsf"), dir.file("count.gif")}).exit_status, 0);
    const std::string apngdis = on_path("apngdis");
    const std::string ffprobe = on_path("ffprobe");
    // A machine that runs the project's CI has both (.ci/run installs
    // them): there a missing one fails the test, elsewhere it is skipped.
    const char* ci = std::getenv("CI");
    if (ci != nullptr && *ci != '\0') {
        ASSERT_FALSE(apngdis.empty()) << "apngdis is not installed";
        ASSERT_FALSE(ffprobe.empty()) << "ffprobe is not installed";
    }
    if (apngdis.empty() && ffprobe.empty()) {
        GTEST_SKIP() << "neither apngdis nor ffprobe is installed";
    }
    if (apngdis.empty() == false) {
        const testing::captured_run split = run_tool(apngdis, {"count.png", "part_"}, dir.path());
        ASSERT_EQ(split.exit_status, 0) << split.output << split.errors;
        for (unsigned k = 1; k <= 6; ++k) {
            const std::string name = dir.file("part_" + std::to_string(k) + ".txt");
            const std::vector<std::uint8_t> text = file_bytes(name);
            EXPECT_EQ(std::string(text.begin(), text.end()), "delay=273/13684\n") << name;
            const testing::rgb_picture picture =
                testing::decode_rgb_png(file_bytes(dir.file("part_" + std::to_string(k) + ".png")));
            ASSERT_EQ(picture.width, 384u);
            EXPECT_EQ(picture.pixels[upper_row * 384], c64_palette[(14 + k) & 15]) << k;
        }
    }
    if (ffprobe.empty() == false) {
        for (const char* name : {"count.png", "count.gif"}) {
            SCOPED_TRACE(name);
            const testing::captured_run probe = run_tool(
                ffprobe, {"-v", "error", "-show_entries", "frame=pts_time", "-of", "csv=p=0", name}, dir.path());
            ASSERT_EQ(probe.exit_status, 0) << probe.errors;
            std::vector<double> times;
            std::stringstream lines(probe.output);
            for (std::string line; std::getline(lines, line);) {
                times.push_back(std::stod(line));
            }
            ASSERT_EQ(times.size(), 6u) << probe.output;
            const double frame_time = std::string_view(name).ends_with(".gif") ? 0.02 : 273.0 / 13684.0;
            for (std::size_t n = 0; n < times.size(); ++n) {
                EXPECT_NEAR(times[n], static_cast<double>(n) * frame_time, 0.0015) << n;
            }
        }
    }
}

// Chromium plays the animated PNG: a page of it, shot at moments of the
// browser's virtual clock, shows its frames, and more than one of them.
// (Headless Chromium's animation clock runs by its own steps, not exactly
// with the virtual one: which frame a moment shows is not asked.)
class PngAnimationInBrowser : public testing::browser_test {};

TEST_F(PngAnimationInBrowser, ChromiumPlaysTheFrames) {
    const scoped_temp_dir dir;
    put_file(dir.file("count.vsf"), replay_state_file(*testing::counting_border_machine(), x64sc_3_6_kinds));
    ASSERT_EQ(run_png({"--frames", "50", dir.file("count.vsf"), dir.file("count.png")}).exit_status, 0);
    const std::string page = "<!DOCTYPE html><html><body style=\"margin:0\"><img src=\"count.png\"></body></html>";
    put_file(dir.file("page.html"), std::vector<std::uint8_t>(page.begin(), page.end()));
    const std::string timeout = on_path("timeout");
    ASSERT_FALSE(timeout.empty());
    std::set<std::uint8_t> seen;
    for (const int milliseconds : {5, 40, 65, 130, 250, 500, 1000, 2000}) {
        const std::string shot = dir.file("shot-" + std::to_string(milliseconds) + ".png");
        std::vector<std::string> arguments = {"60",
                                              chromium(),
                                              "--headless",
                                              "--disable-gpu",
                                              "--no-first-run",
                                              "--hide-scrollbars",
                                              "--user-data-dir=" + dir.file("profile"),
                                              "--window-size=384,272",
                                              "--virtual-time-budget=" + std::to_string(milliseconds),
                                              "--screenshot=" + shot};
        if (::geteuid() == 0) {
            arguments.push_back("--no-sandbox");
        }
        arguments.push_back("file://" + dir.file("page.html"));
        const testing::captured_run run = run_tool(timeout, arguments, dir.path());
        ASSERT_EQ(run.exit_status, 0) << milliseconds << " ms: " << run.errors;
        const testing::rgb_picture picture = testing::decode_rgb_png(file_bytes(shot));
        ASSERT_GT(picture.width * picture.height, upper_row * picture.width);
        const rgb_color corner = picture.pixels[upper_row * picture.width];
        // A border colour of the frames: every one of the sixteen shows.
        std::optional<std::uint8_t> frame_color;
        for (std::uint8_t color = 0; color < 16; ++color) {
            if (corner == c64_palette[color]) {
                frame_color = color;
            }
        }
        ASSERT_TRUE(frame_color.has_value()) << milliseconds << " ms";
        seen.insert(*frame_color);
    }
    EXPECT_GE(seen.size(), 2u) << "one frame at every moment";
}

struct wrong_case {
    std::vector<std::string> arguments;
    std::string line;
};

TEST(PngAnimationCommandLine, AWrongCommandLineExitsWithTwoAndOneLine) {
    const wrong_case cases[] = {
        {{"--frames", "0", "in.vsf", "out.png"}, "--frames takes a whole number from 1 to 3000, not '0'"},
        {{"--frames", "3001", "in.vsf", "out.png"}, "--frames takes a whole number from 1 to 3000, not '3001'"},
        {{"--sequence", "dir", "in.vsf"}, "--sequence writes the frames of --frames, which is not given"},
        {{"--frames", "2", "--drawn", "in.vsf", "out.png"},
         "--drawn is the one frame VICE drew; --frames replays frames after it"},
        {{"--frames", "2", "--sequence", "dir", "in.vsf", "out.png"},
         "expected <input> with --sequence, got 2 file names"},
        {{"--frames", "2", "in-koala.kla", "out.png"},
         "--frames runs a snapshot's machine; in-koala.kla is a file that memlens wrote"},
        {{"--frames", "2", "--no-sprites", "in.vsf", "out.png"},
         "--no-sprites cannot take the sprites out of the frame that --replay runs"},
    };
    for (const wrong_case& each : cases) {
        SCOPED_TRACE(each.line);
        const testing::png_run run = run_png(each.arguments);
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_EQ(run.errors, "memlens-png: " + each.line + "; see 'memlens-png --help'\n");
    }
}

}  // namespace
}  // namespace memlens
