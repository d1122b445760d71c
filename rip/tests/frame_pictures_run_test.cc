// The pictures of a replayed frame end to end: a snapshot of a small
// running machine that shows two multicolour bitmaps in turn, the x-scroll
// toggled each frame, ripped by the built program: the Drazlace file, its
// two fields and their blend, the region rip.json lists and the card's
// line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "machine/testing/quiet_machine.h"
#include "picture/testing/decoded_png.h"
#include "rip/testing/rip_fixtures.h"
#include "tests/builders/machine_records.h"
#include "tests/reference/editor_files.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens {
namespace {

using testing::file_bytes;
using testing::put_file;
using testing::run_rip;
using testing::scoped_temp_dir;

const machine_file_kinds x64sc_kinds{.header = vice_header_fields{},
                                     .cpu = x64sc_cpu_1_2,
                                     .memory_minor = 1,
                                     .cia = cia_2_2_qword,
                                     .vic = x64sc_vic_1_3};

// Bank 1, the screen at $4400, the bitmaps at $6000 and $4000 in turn: a
// raster interrupt at line 1 flips $d016's bit 0 and $d018's bit 3.
std::unique_ptr<replay_state> interlace_machine() {
    // LDA $d016; EOR #1; STA $d016; LDA $d018; EOR #8; STA $d018;
    // LDA #1; STA $d019; RTI
    auto state =
        testing::raster_interrupt_machine(1, {0xad, 0x16, 0xd0, 0x49, 0x01, 0x8d, 0x16, 0xd0, 0xad, 0x18, 0xd0,
                                              0x49, 0x08, 0x8d, 0x18, 0xd0, 0xa9, 0x01, 0x8d, 0x19, 0xd0, 0x40});
    state->cia2.port_a = 0x96;
    state->vic.registers[0x11] = 0x3b;
    state->vic.registers[0x16] = 0x18;
    state->vic.registers[0x18] = 0x18;
    state->vic.registers[0x21] = 0x06;
    state->vic.allows_bad_lines = true;
    for (std::size_t i = 0x4000; i < 0x8000; ++i) {
        state->ram[i] = static_cast<std::uint8_t>(i * 13 + i / 7);
    }
    for (std::size_t i = 0; i < 1000; ++i) {
        state->vic.color_ram[i] = static_cast<std::uint8_t>(i % 16);
    }
    return state;
}

TEST(FramePicturesRun, AnInterlaceMachineGivesItsDrazlaceFile) {
    const scoped_temp_dir dir;
    const auto state = interlace_machine();
    put_file(dir.file("lace.vsf"), replay_state_file(*state, x64sc_kinds));
    const testing::captured_run run = run_rip({"-q", "--frames", "0", "-o", dir.file("out"), dir.file("lace.vsf")});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const std::string folder = dir.file("out/lace");
    const std::vector<std::uint8_t> text = file_bytes(folder + "/rip.json");
    const nlohmann::json json = nlohmann::json::parse(text.begin(), text.end());
    ASSERT_EQ(json["regions"].size(), 1u) << json["regions"].dump();
    EXPECT_EQ(json["regions"][0]["mode"], "interlace");
    EXPECT_EQ(json["regions"][0]["files"],
              nlohmann::json({"lace.drl", "interlace-1.png", "interlace-2.png", "interlace.png"}));
    EXPECT_EQ(json["regions"][0]["bank"], 0x4000);
    EXPECT_EQ(json["regions"][0]["screen"], 0x4400);
    // The interrupt at line 1 of the first whole frame flips the snapshot's
    // x-scroll 0 and bitmap $6000 to 1 and $4000; the frame after flips them
    // back: the x-scroll 0 field is the bitmap at $6000.
    EXPECT_EQ(json["regions"][0]["bitmap"], 0x6000);
    // The replayed frame is the x-scroll 1 field, pixel for pixel: no note
    // says otherwise.
    for (const nlohmann::json& note : json["notes"]) {
        EXPECT_EQ(note.get<std::string>().find("differ"), std::string::npos) << note;
    }

    // The file as the reference lays Drazlace out: the bitmap shown with
    // x-scroll 0 first, which rip.json names.
    const std::vector<std::uint8_t> drl = file_bytes(folder + "/lace.drl");
    ASSERT_EQ(drl.size(), 18242u);
    std::vector<std::uint8_t> expected(18242, 0);
    expected[1] = 0x58;
    for (std::size_t i = 0; i < 1000; ++i) {
        expected[2 + i] = state->vic.color_ram[i] & 15;
        expected[2 + 0x400 + i] = state->ram[0x4400 + i];
    }
    const std::uint16_t scroll_0 = json["regions"][0]["bitmap"].get<std::uint16_t>();
    const std::uint16_t scroll_1 = scroll_0 == 0x6000 ? 0x4000 : 0x6000;
    for (std::size_t i = 0; i < 8000; ++i) {
        expected[2 + 0x800 + i] = state->ram[scroll_0 + i];
        expected[2 + 0x2800 + i] = state->ram[scroll_1 + i];
    }
    expected[2 + 0x2740] = 6;
    EXPECT_EQ(drl, expected);
    const std::optional<reference::decoded_picture> decoded = reference::decode_editor_file(drl);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(testing::c64_picture(file_bytes(folder + "/interlace-1.png")).pixels, decoded->pixels);
    const std::vector<std::uint8_t> page = file_bytes(dir.file("out/index.html"));
    EXPECT_NE(std::string(page.begin(), page.end()).find("<dt>In the frame</dt><dd>interlace, rows 0-24</dd>"),
              std::string::npos);
}

}  // namespace
}  // namespace memlens
