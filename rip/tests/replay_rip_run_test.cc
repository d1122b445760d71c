// memlens-rip's replayed frames end to end: a snapshot of a small running
// machine, built in the test, ripped by the built program; replay.png is
// memlens-png --replay's picture byte for byte, the strip and rip.json hold
// the sprite the frame showed, and a machine that cannot run leaves a note.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "machine/testing/quiet_machine.h"
#include "picture/sprite_sheet.h"
#include "picture/testing/decoded_png.h"
#include "rip/testing/rip_fixtures.h"
#include "tests/builders/machine_records.h"
#include "tests/support/files.h"
#include "tests/support/published_palettes.h"
#include "tests/support/temp_dir.h"

namespace memlens {
namespace {

using testing::file_bytes;
using testing::put_bytes;
using testing::put_file;
using testing::quiet_machine;
using testing::run_memlens_png;
using testing::run_rip;
using testing::scoped_temp_dir;

const machine_file_kinds x64sc_kinds{.header = vice_header_fields{},
                                     .cpu = x64sc_cpu_1_2,
                                     .memory_minor = 1,
                                     .cia = cia_2_2_qword,
                                     .vic = x64sc_vic_1_3};

constexpr std::uint16_t sprite_block = 0x3000;

// The display on with its characters in RAM at $2000 and one sprite, 21
// rows of solid yellow at X 100, Y 120, while the CPU loops.
std::unique_ptr<replay_state> sprite_machine() {
    auto state = quiet_machine(20, 3);
    state->vic.registers[0x11] = 0x1b;
    state->vic.registers[0x18] = 0x18;
    state->vic.registers[0x15] = 0x01;
    state->vic.registers[0x00] = 100;
    state->vic.registers[0x01] = 120;
    state->vic.registers[0x27] = 0x07;
    state->ram[0x07f8] = sprite_block / 64;
    for (std::size_t i = 0; i < 63; ++i) {
        state->ram[sprite_block + i] = 0xff;
    }
    put_bytes(*state, 0x0800, {0x4c, 0x00, 0x08});  // JMP $0800
    return state;
}

nlohmann::json rip_json(const scoped_temp_dir& dir) {
    const std::vector<std::uint8_t> bytes = file_bytes(dir.file("out/game/rip.json"));
    return nlohmann::json::parse(bytes.begin(), bytes.end());
}

TEST(RipReplay, TheFrameAndTheSpritesItShowed) {
    const scoped_temp_dir dir;
    put_file(dir.file("game.vsf"), replay_state_file(*sprite_machine(), x64sc_kinds));
    const testing::captured_run run = run_rip({"-q", "-j", "1", "-o", dir.file("out"), dir.file("game.vsf")});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");

    const testing::captured_run png = run_memlens_png({"--replay", dir.file("game.vsf"), dir.file("replay.png")});
    ASSERT_EQ(png.exit_status, 0) << png.errors;
    EXPECT_EQ(file_bytes(dir.file("out/game/replay.png")), file_bytes(dir.file("replay.png")));

    const indexed_image strip = testing::decode_png(file_bytes(dir.file("out/game/sprites-in-frame.png"))).image;
    ASSERT_EQ(strip.width, sprite_sheet_width(1));
    ASSERT_EQ(strip.height, sprite_sheet_height(1, 1));
    EXPECT_EQ(strip.at(1, 1), 7);
    EXPECT_EQ(strip.at(24, 21), 7);

    const nlohmann::json json = rip_json(dir);
    EXPECT_EQ(json["replay"],
              nlohmann::json::parse(R"({"replayed": true, "fallback": null, "chip": "6569", "standard": "PAL"})"));
    ASSERT_EQ(json["sprites_in_frame"].size(), 1u) << json["sprites_in_frame"];
    const nlohmann::json& sprite = json["sprites_in_frame"][0];
    EXPECT_EQ(sprite["address"], sprite_block);
    EXPECT_EQ(sprite["color"], 7);
    EXPECT_EQ(sprite["multicolor"], false);
    // Y 50 puts a sprite's first row on the window's first line, 51.
    EXPECT_EQ(sprite["first_line"], 121);
    EXPECT_EQ(sprite["last_line"], 141);
    std::vector<std::string> names;
    for (const nlohmann::json& file : json["files"]) {
        names.push_back(file["name"]);
    }
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "screen.png");
    EXPECT_EQ(names[1], "replay.png");
    EXPECT_NE(std::find(names.begin(), names.end(), "sprites-in-frame.png"), names.end());

    const std::vector<std::uint8_t> page = file_bytes(dir.file("out/index.html"));
    const std::string html(page.begin(), page.end());
    EXPECT_NE(html.find("<img src=\"game/replay.png\""), std::string::npos);
    EXPECT_NE(html.find("<img src=\"game/sprites-in-frame.png\""), std::string::npos);
}

TEST(RipReplay, AnX64SnapshotsReplayIsColouredAsTheChipItsTimingGives) {
    // x64 stores no model; a clock that only the 6567's 65 cycles by 263
    // lines fits at line 200, cycle 64 makes the replay an NTSC frame.
    const machine_file_kinds x64_kinds{.header = classic_x64_header(),
                                       .cpu = x64_cpu_1_1,
                                       .memory_minor = 0,
                                       .cia = cia_2_2_dword,
                                       .vic = x64_vic_1_1};
    auto state = sprite_machine();
    state->cpu.clock = 17095ull * 1000 + 65 * 200 + 64;
    state->vic.raster_line = 200;
    state->vic.raster_cycle = 64;
    const scoped_temp_dir dir;
    put_file(dir.file("game.vsf"), replay_state_file(*state, x64_kinds));
    const testing::captured_run run =
        run_rip({"-q", "-j", "1", "--palette", "vice", "-o", dir.file("out"), dir.file("game.vsf")});
    ASSERT_EQ(run.exit_status, 0) << run.errors;

    const testing::captured_run png =
        run_memlens_png({"--replay", "--palette", "vice", dir.file("game.vsf"), dir.file("replay.png")});
    ASSERT_EQ(png.exit_status, 0) << png.errors;
    EXPECT_EQ(file_bytes(dir.file("out/game/replay.png")), file_bytes(dir.file("replay.png")));
    const indexed_image frame =
        testing::c64_picture(file_bytes(dir.file("out/game/replay.png")), testing::colours_of(testing::vice_6567));
    EXPECT_EQ(frame.width, 384u);
    EXPECT_EQ(frame.height, 247u);
    testing::c64_picture(file_bytes(dir.file("out/game/sprites-in-frame.png")),
                         testing::colours_of(testing::vice_6567));
    // The picture of the instant counts as PAL, as memlens-png draws it.
    testing::c64_picture(file_bytes(dir.file("out/game/screen.png")), testing::colours_of(testing::vice_6569));

    const nlohmann::json json = rip_json(dir);
    EXPECT_EQ(json["chip"], nullptr);
    EXPECT_EQ(json["standard"], "PAL");
    EXPECT_EQ(json["replay"],
              nlohmann::json::parse(R"({"replayed": true, "fallback": null, "chip": "6567", "standard": "NTSC"})"));
}

TEST(RipReplay, NoReplayRunsNoMachine) {
    const scoped_temp_dir dir;
    put_file(dir.file("game.vsf"), replay_state_file(*sprite_machine(), x64sc_kinds));
    const testing::captured_run run =
        run_rip({"-q", "--no-replay", "-j", "1", "-o", dir.file("out"), dir.file("game.vsf")});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_FALSE(testing::exists(dir.file("out/game/replay.png")));
    EXPECT_FALSE(testing::exists(dir.file("out/game/sprites-in-frame.png")));
    const nlohmann::json json = rip_json(dir);
    EXPECT_EQ(json["replay"],
              nlohmann::json::parse(R"({"replayed": false, "fallback": null, "chip": null, "standard": null})"));
    EXPECT_EQ(json["sprites_in_frame"], nlohmann::json::array());
}

TEST(RipReplay, AMachineThatCannotRunLeavesANoteAndTheRestOfTheRip) {
    const scoped_temp_dir dir;
    auto state = sprite_machine();
    // The KERNAL banked in, and none known: the first IRQ needs it.
    state->port.data = 0x37;
    state->cia1.interrupt_mask = 0x01;
    state->cia1.control_a = 0x01;
    state->cia1.timer_a = 100;
    put_file(dir.file("game.vsf"), replay_state_file(*state, x64sc_kinds));
    const testing::captured_run run = run_rip({"-j", "1", "-o", dir.file("out"), dir.file("game.vsf")});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const std::string reason =
        "the frame needs the KERNAL ROM, which the snapshot does not hold; give it with "
        "--kernal FILE";
    // A missing ROM is the run's one line on the console, the snapshot's
    // note in rip.json.
    EXPECT_EQ(run.errors.find("no replay.png"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("memlens-rip: 1 snapshot lacks a ROM it needs ("), std::string::npos) << run.errors;
    EXPECT_FALSE(testing::exists(dir.file("out/game/replay.png")));
    EXPECT_TRUE(testing::exists(dir.file("out/game/screen.png")));
    const nlohmann::json json = rip_json(dir);
    EXPECT_EQ(json["replay"]["replayed"], false);
    EXPECT_EQ(json["replay"]["fallback"], reason);
    const nlohmann::json& notes = json["notes"];
    EXPECT_NE(std::find(notes.begin(), notes.end(), dir.file("game.vsf") + ": no replay.png: " + reason), notes.end())
        << notes;
}

}  // namespace
}  // namespace memlens
