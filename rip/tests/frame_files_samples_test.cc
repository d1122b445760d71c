// The snapshots of pictures shown by register tricks, where the shared
// sample folders are there: each gives exactly the files its SOURCES.md
// names (the FLI picture's .bml, the split screen's hires region as Art
// Studio and its text region's screen, colours and character set), and
// the raster sample's mode split gives its hires region as .art and .hir
// and its text region as PETSCII, .64c and .ctm. The snapshots hold no
// ROMs: the replay runs with asm6502lang-end's.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "common/regular_file.h"
#include "machine/replay_state.h"
#include "picture/testing/decoded_png.h"
#include "rip/testing/rip_fixtures.h"
#include "tests/reference/editor_files.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "vice/vice_snapshot.h"

namespace memlens::testing {
namespace {

const std::string frame_files = MEMLENS_FRAME_FILE_SAMPLES;
const std::string raster = MEMLENS_RASTER_SAMPLES;
const std::string real = MEMLENS_REAL_SAMPLES;

// Writes the ROMs of asm6502lang-end to `dir` as kernal, basic and chargen;
// the command line's options for them.
std::vector<std::string> sample_rom_options(const scoped_temp_dir& dir) {
    const regular_file file(real + "/asm6502lang-end.vsf");
    read_snapshot_header(file);
    const replay_state_reading reading = read_replay_state(file);
    EXPECT_NE(reading.state, nullptr) << reading.problem;
    if (reading.state == nullptr || reading.state->kernal.has_value() == false ||
        reading.state->basic.has_value() == false || reading.state->character.has_value() == false) {
        ADD_FAILURE() << "asm6502lang-end holds no ROMs";
        return {};
    }
    put_file(dir.file("kernal"), *reading.state->kernal);
    put_file(dir.file("basic"), *reading.state->basic);
    put_file(dir.file("chargen"), *reading.state->character);
    return {"--kernal", dir.file("kernal"), "--basic", dir.file("basic"), "--chargen", dir.file("chargen")};
}

nlohmann::json json_of(const std::string& folder) {
    const std::vector<std::uint8_t> text = file_bytes(folder + "/rip.json");
    return nlohmann::json::parse(text.begin(), text.end());
}

std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& file, std::size_t offset, std::size_t size) {
    if (file.size() < offset + size) {
        return {};
    }
    return {file.begin() + static_cast<std::ptrdiff_t>(offset),
            file.begin() + static_cast<std::ptrdiff_t>(offset + size)};
}

bool has_folders() {
    return std::filesystem::is_directory(frame_files) && std::filesystem::is_directory(real) &&
           std::filesystem::is_directory(raster);
}

TEST(FrameFileSamples, TheFliPictureGivesItsBlackmailFile) {
    if (has_folders() == false) {
        GTEST_SKIP() << "no sample folders at " << frame_files << ", " << raster << " and " << real;
    }
    const scoped_temp_dir dir;
    std::vector<std::string> arguments = sample_rom_options(dir);
    arguments.insert(arguments.end(), {"-q", "-o", dir.file("out"), frame_files + "/fli.trunk-x64sc.vsf"});
    const captured_run run = run_rip(arguments);
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const std::string folder = dir.file("out/fli.trunk-x64sc");
    const std::vector<std::uint8_t> expected = file_bytes(frame_files + "/fli.bml");
    EXPECT_TRUE(holds_bytes(folder + "/fli.trunk-x64sc.bml", expected));
    const nlohmann::json json = json_of(folder);
    ASSERT_EQ(json["regions"].size(), 1u);
    EXPECT_EQ(json["regions"][0]["mode"], "FLI");
    EXPECT_EQ(json["regions"][0]["first_line"], 51);
    EXPECT_EQ(json["regions"][0]["last_line"], 250);
    EXPECT_EQ(json["regions"][0]["files"], nlohmann::json({"fli.trunk-x64sc.bml", "fli.png"}));
    EXPECT_FALSE(exists(folder + "/region-1.ocp"));
    // The replayed frame is the file's picture outside the FLI bug: no note
    // says otherwise.
    for (const nlohmann::json& note : json["notes"]) {
        EXPECT_EQ(note.get<std::string>().find("the replay does not draw"), std::string::npos) << note;
    }

    // fli.png is the picture the file holds, and that is VICE's frame
    // outside the FLI bug.
    const std::optional<reference::decoded_picture> decoded = reference::decode_editor_file(expected);
    ASSERT_TRUE(decoded.has_value());
    const indexed_image drawn = c64_picture(file_bytes(folder + "/fli.png"));
    EXPECT_EQ(drawn.pixels, decoded->pixels);
    const rgb_picture frame = decode_rgb_png(file_bytes(frame_files + "/fli.trunk-x64sc.frame.png"));
    ASSERT_EQ(frame.width, 384u);
    constexpr std::size_t bug = 24;
    indexed_image file_part(320 - bug, 200);
    rgb_picture frame_part{.width = 320 - bug, .height = 200, .pixels = {}};
    for (std::size_t y = 0; y < 200; ++y) {
        for (std::size_t x = bug; x < 320; ++x) {
            file_part.at(x - bug, y) = decoded->pixels[y * 320 + x];
            frame_part.pixels.push_back(frame.pixels[(35 + y) * frame.width + 32 + x]);
        }
    }
    EXPECT_TRUE(equals_up_to_palette(file_part, frame_part));
}

TEST(FrameFileSamples, TheSplitScreenGivesItsHiresAndTextRegions) {
    if (has_folders() == false) {
        GTEST_SKIP() << "no sample folders at " << frame_files << ", " << raster << " and " << real;
    }
    const scoped_temp_dir dir;
    std::vector<std::string> arguments = sample_rom_options(dir);
    arguments.insert(arguments.end(), {"-q", "-o", dir.file("out"), frame_files + "/split.trunk-x64sc.vsf",
                                       raster + "/mode-split.3.7.0-x64.vsf"});
    const captured_run run = run_rip(arguments);
    ASSERT_EQ(run.exit_status, 0) << run.errors;

    const std::string split = dir.file("out/split.trunk-x64sc");
    EXPECT_TRUE(holds_bytes(split + "/region-1.art", file_bytes(frame_files + "/split.art")));
    const std::vector<std::uint8_t> petscii = file_bytes(split + "/region-2-petscii.bin");
    ASSERT_EQ(petscii.size(), 4051u);
    EXPECT_EQ(slice(petscii, 2, 2048), file_bytes(frame_files + "/split.charset.bin"));
    EXPECT_EQ(slice(petscii, 2050, 1000), file_bytes(frame_files + "/split.text-screen.bin"));
    EXPECT_EQ(slice(petscii, 3050, 1000), file_bytes(frame_files + "/split.text-colram.bin"));
    EXPECT_EQ(slice(file_bytes(split + "/region-2-font.64c"), 2, 2048), file_bytes(frame_files + "/split.charset.bin"));
    const nlohmann::json json = json_of(split);
    ASSERT_EQ(json["regions"].size(), 2u);
    EXPECT_EQ(json["regions"][0]["mode"], "hires bitmap");
    EXPECT_EQ(json["regions"][0]["rows"], nlohmann::json({0, 11}));
    EXPECT_EQ(json["regions"][0]["bitmap"], 0x6000);
    EXPECT_EQ(json["regions"][1]["mode"], "standard text");
    EXPECT_EQ(json["regions"][1]["first_line"], 147);
    EXPECT_EQ(json["regions"][1]["rows"], nlohmann::json({12, 24}));
    EXPECT_EQ(json["regions"][1]["font"], 0x4800);

    // The raster sample: its hires half as .art and .hir, its text half in
    // the ROM font as PETSCII (without the set), .64c and .ctm.
    const std::string mode_split = dir.file("out/mode-split.3.7.0-x64");
    const nlohmann::json modes = json_of(mode_split);
    ASSERT_EQ(modes["regions"].size(), 2u);
    EXPECT_EQ(modes["regions"][0]["files"], nlohmann::json({"region-1-hires.hir", "region-1.art"}));
    EXPECT_EQ(modes["regions"][1]["files"],
              nlohmann::json({"region-2-petscii.bin", "region-2-font.64c", "region-2.ctm"}));
    EXPECT_EQ(modes["regions"][1]["first_line"], 155);
    const std::vector<std::uint8_t> art = file_bytes(mode_split + "/region-1.art");
    const std::vector<std::uint8_t> hires = file_bytes(mode_split + "/region-1-hires.hir");
    ASSERT_EQ(art.size(), 9009u);
    ASSERT_EQ(hires.size(), 9003u);
    // The same bitmap and screen in both, rows 13-24 zero.
    EXPECT_EQ(slice(art, 2, 9000), slice(hires, 2, 9000));
    EXPECT_EQ(slice(art, 2 + 13 * 320, 12 * 320), std::vector<std::uint8_t>(12 * 320, 0));
    EXPECT_NE(slice(art, 2, 13 * 320), std::vector<std::uint8_t>(13 * 320, 0));
    EXPECT_EQ(file_bytes(mode_split + "/region-2-petscii.bin").size(), 2003u);
    EXPECT_EQ(file_bytes(mode_split + "/region-2.ctm").size(), 4324u);

    // The card names the frame's regions, which the instant's mode does not.
    const std::vector<std::uint8_t> page = file_bytes(dir.file("out/index.html"));
    const std::string html(page.begin(), page.end());
    EXPECT_NE(html.find("<dt>In the frame</dt><dd>hires bitmap, rows 0-11; standard text, rows 12-24</dd>"),
              std::string::npos);
    EXPECT_NE(html.find("<dt>In the frame</dt><dd>hires bitmap, rows 0-12; standard text, rows 13-24</dd>"),
              std::string::npos);
}

}  // namespace
}  // namespace memlens::testing
