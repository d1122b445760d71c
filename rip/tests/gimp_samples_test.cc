// GIMP's C64 plug-ins read the files the rip gives of the frame-file
// samples as VICE's frames show them: the FLI picture's .bml outside the
// FLI bug, and the split screen's Art Studio region in its rows. Run where
// GIMP, its plug-ins and the sample folders are there; skipped elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/regular_file.h"
#include "machine/replay_state.h"
#include "picture/testing/decoded_png.h"
#include "rip/testing/rip_fixtures.h"
#include "tests/support/captured_run.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "vice/vice_snapshot.h"

namespace memlens::testing {
namespace {

const std::string frame_files = MEMLENS_FRAME_FILE_SAMPLES;
const std::string real = MEMLENS_REAL_SAMPLES;
constexpr const char* gimp = "/usr/bin/gimp";
constexpr const char* plug_ins = "/usr/lib/gimp/2.0/plug-ins";

// GIMP's batch call that loads `input` with `procedure` and saves what it
// drew as `output`.
std::string load_and_save(const std::string& procedure, const std::string& input, const std::string& output) {
    return "(let* ((image (car (" + procedure + " RUN-NONINTERACTIVE \"" + input + "\" \"" + input +
           "\")))) (file-png-save-defaults RUN-NONINTERACTIVE image (car (gimp-image-get-active-drawable image)) \"" +
           output + "\" \"" + output + "\"))";
}

TEST(GimpSamples, GimpDrawsTheSamplesFilesAsViceShowedThem) {
    if (std::filesystem::is_directory(frame_files) == false || std::filesystem::is_directory(real) == false) {
        GTEST_SKIP() << "no sample folders at " << frame_files << " and " << real;
    }
    if (std::filesystem::exists(gimp) == false || std::filesystem::exists(std::string(plug_ins) + "/fli64") == false ||
        std::filesystem::exists(std::string(plug_ins) + "/artstudio") == false) {
        if (std::getenv("CI") != nullptr) {
            FAIL() << "no GIMP with its C64 plug-ins on a CI machine: .ci/run installs gimp and gimp-cbmplugs";
        }
        GTEST_SKIP() << "no GIMP with its C64 plug-ins at " << gimp << " and " << plug_ins;
    }
    const scoped_temp_dir dir;
    // The samples hold no ROMs: asm6502lang-end's run their machines.
    const regular_file roms_file(real + "/asm6502lang-end.vsf");
    read_snapshot_header(roms_file);
    const replay_state_reading reading = read_replay_state(roms_file);
    ASSERT_NE(reading.state, nullptr) << reading.problem;
    ASSERT_TRUE(reading.state->kernal && reading.state->basic && reading.state->character);
    put_file(dir.file("kernal"), *reading.state->kernal);
    put_file(dir.file("basic"), *reading.state->basic);
    put_file(dir.file("chargen"), *reading.state->character);
    const captured_run run = run_rip({"-q", "--frames", "0", "--kernal", dir.file("kernal"), "--basic",
                                      dir.file("basic"), "--chargen", dir.file("chargen"), "-o", dir.file("out"),
                                      frame_files + "/fli.trunk-x64sc.vsf", frame_files + "/split.trunk-x64sc.vsf"});
    ASSERT_EQ(run.exit_status, 0) << run.errors;

    child_setup setup;
    setup.executable = "/usr/bin/env";
    setup.arguments = {"HOME=" + dir.path(),
                       gimp,
                       "-i",
                       "-n",
                       "-d",
                       "-f",
                       "-b",
                       load_and_save("file-fli64-load", "out/fli.trunk-x64sc/fli.trunk-x64sc.bml", "fli.png"),
                       "-b",
                       load_and_save("file-artstudio-load", "out/split.trunk-x64sc/region-1.art", "art.png"),
                       "-b",
                       "(gimp-quit 0)"};
    setup.working_directory = dir.path();
    const captured_run drawn = run_capturing(setup);
    ASSERT_EQ(drawn.exit_status, 0) << drawn.errors;

    struct sample_case {
        const char* gimp_picture;
        const char* vice_frame;
        std::size_t first_x;
        std::size_t rows;
    };
    // The FLI bug's 24 leftmost pixels the machine draws from $ff fetches;
    // the Art Studio file holds the hires region, character rows 0-11.
    const sample_case cases[] = {
        {"fli.png", "fli.trunk-x64sc.frame.png", 24, 200},
        {"art.png", "split.trunk-x64sc.frame.png", 0, 96},
    };
    for (const sample_case& row : cases) {
        SCOPED_TRACE(row.gimp_picture);
        const rgb_picture ours = decode_rgb_png(file_bytes(dir.file(row.gimp_picture)));
        const rgb_picture vice = decode_rgb_png(file_bytes(frame_files + "/" + row.vice_frame));
        ASSERT_EQ(ours.width, 320u);
        ASSERT_EQ(ours.height, 200u);
        // GIMP's colours as numbers in the order they first appear, then
        // held against VICE's frame up to its palette.
        std::vector<rgb_color> seen;
        indexed_image numbered(320 - row.first_x, row.rows);
        rgb_picture window{.width = static_cast<std::uint32_t>(320 - row.first_x),
                           .height = static_cast<std::uint32_t>(row.rows),
                           .pixels = {}};
        for (std::size_t y = 0; y < row.rows; ++y) {
            for (std::size_t x = row.first_x; x < 320; ++x) {
                const rgb_color color = ours.pixels[y * 320 + x];
                auto found = std::find(seen.begin(), seen.end(), color);
                if (found == seen.end()) {
                    seen.push_back(color);
                    found = seen.end() - 1;
                }
                numbered.at(x - row.first_x, y) = static_cast<std::uint8_t>(found - seen.begin());
                window.pixels.push_back(vice.pixels[(35 + y) * vice.width + 32 + x]);
            }
        }
        ASSERT_LE(seen.size(), 16u);
        EXPECT_TRUE(equals_up_to_palette(numbered, window));
    }
}

}  // namespace
}  // namespace memlens::testing
