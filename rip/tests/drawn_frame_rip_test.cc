// memlens-rip on the frames of the chip models and the frame VICE drew:
// screen.png in the frame of the chip's standard, drawn.png as memlens-png
// --drawn draws it, the note when the two differ or the frame is broken,
// rip.json's chip, standard and drawn_frame, and the card that shows both
// pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "picture/testing/decoded_png.h"
#include "rip/testing/rip_fixtures.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

constexpr const char* differs_note =
    "the frame VICE drew differs from the picture of the registers at this instant: raster effects or motion";

// RAM characters in bank 1 ($4000, port A pins 10), every cell character 1
// (its top-left pixel set), in a light blue border: the ROM plays no part,
// in the screen nor in the bank's sprite blocks.
c64_pieces cell_machine(std::uint8_t model) {
    c64_pieces pieces;
    pieces.chip_model = model;
    pieces.port_a = 0x96;
    pieces.vic_registers[0x11] = 0x1b;
    pieces.vic_registers[0x16] = 0x08;
    pieces.vic_registers[0x18] = 0x18;
    pieces.vic_registers[0x20] = 0x0e;
    pieces.vic_registers[0x21] = 0x06;
    for (std::size_t cell = 0; cell < 1000; ++cell) {
        pieces.ram[0x4400 + cell] = 0x01;
        pieces.color_ram[cell] = 0x01;
    }
    pieces.ram[0x6000 + 8] = 0x80;
    return pieces;
}

std::uint8_t stripes(std::uint32_t x, std::uint32_t y) {
    return static_cast<std::uint8_t>((x / 3 + y) % 16);
}

nlohmann::json json_of(const std::string& path) {
    const std::vector<std::uint8_t> text = file_bytes(path);
    return nlohmann::json::parse(text.begin(), text.end());
}

std::string text_of(const std::string& path) {
    const std::vector<std::uint8_t> text = file_bytes(path);
    return std::string(text.begin(), text.end());
}

struct frame_rip_case {
    const char* label;
    std::uint8_t model;
    const char* chip;
    const char* standard;
    std::uint32_t buffer_height;
    std::size_t height;
    std::uint32_t first_row;
};

TEST(RipDrawnFrame, ScreenAndDrawnFrameInTheFrameOfTheChip) {
    const frame_rip_case cases[] = {
        {"PAL", 1, "8565", "PAL", 312, 272, 16},
        {"NTSC", 3, "6567", "NTSC", 275, 247, 28},
        {"PAL-N", 6, "6572", "PAL-N", 312, 272, 16},
    };
    for (const frame_rip_case& each : cases) {
        SCOPED_TRACE(each.label);
        const scoped_temp_dir dir;
        c64_pieces pieces = cell_machine(each.model);
        pieces.draw_buffer = draw_buffer(384, each.buffer_height, stripes);
        const std::string input = dir.file("game.vsf");
        put_file(input, vice_snapshot_file(pieces, vice_header_fields{}, x64sc_viciisc_1_4, 1, 5, false));
        const captured_run run = run_rip({"-o", dir.file("out"), "-j", "1", "--no-replay", input});
        ASSERT_EQ(run.exit_status, 0) << run.errors;
        EXPECT_EQ(run.errors, "memlens-rip: " + input + ": " + differs_note + "\n");
        const std::string folder = dir.file("out/game");

        // Both as memlens-png draws them, byte for byte.
        ASSERT_EQ(run_memlens_png({input, dir.file("screen.png")}).exit_status, 0);
        ASSERT_EQ(run_memlens_png({"--drawn", input, dir.file("drawn.png")}).exit_status, 0);
        EXPECT_TRUE(holds_bytes(folder + "/screen.png", file_bytes(dir.file("screen.png"))));
        EXPECT_TRUE(holds_bytes(folder + "/drawn.png", file_bytes(dir.file("drawn.png"))));
        const indexed_image screen = c64_picture(file_bytes(folder + "/screen.png"));
        EXPECT_EQ(screen.width, 384u);
        EXPECT_EQ(screen.height, each.height);
        const indexed_image drawn = c64_picture(file_bytes(folder + "/drawn.png"));
        ASSERT_EQ(drawn.width, 384u);
        ASSERT_EQ(drawn.height, each.height);
        for (std::size_t y = 0; y < drawn.height; ++y) {
            for (std::size_t x = 0; x < drawn.width; ++x) {
                ASSERT_EQ(drawn.at(x, y),
                          stripes(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y) + each.first_row))
                    << x << ", " << y;
            }
        }

        const nlohmann::json json = json_of(folder + "/rip.json");
        EXPECT_EQ(json["chip"], each.chip);
        EXPECT_EQ(json["standard"], each.standard);
        EXPECT_EQ(json["drawn_frame"], true);
        ASSERT_GE(json["files"].size(), 2u);
        EXPECT_EQ(json["files"][0]["name"], "screen.png");
        EXPECT_EQ(json["files"][1]["name"], "drawn.png");
        EXPECT_EQ(json["files"][1]["bytes"], file_bytes(folder + "/drawn.png").size());
        EXPECT_EQ(json["notes"], nlohmann::json::array({input + ": " + differs_note}));

        // The card shows the two side by side, each at twice the frame's size.
        const std::string page = text_of(dir.file("out/index.html"));
        const std::string size = "width=\"768\" height=\"" + std::to_string(2 * each.height) + "\" alt=\"";
        const std::string pair =
            "<div class=\"frames\">\n<figure class=\"screen\"><a href=\"game/screen.png\"><img "
            "src=\"game/screen.png\" loading=\"lazy\" " +
            size + "Screen of " + input +
            "\"></a><figcaption>Screen</figcaption></figure>\n<figure class=\"screen "
            "drawn\"><a href=\"game/drawn.png\"><img src=\"game/drawn.png\" loading=\"lazy\" " +
            size + "Frame VICE drew of " + input + "\"></a><figcaption>Frame VICE drew</figcaption></figure>\n</div>\n";
        EXPECT_NE(page.find(pair), std::string::npos) << page;
    }
}

TEST(RipDrawnFrame, NoDrawnPngWithoutAFrameOrWithAnEmptyOne) {
    const scoped_temp_dir dir;
    c64_pieces empty = cell_machine(0);
    empty.draw_buffer = draw_buffer(384, 312, [](std::uint32_t, std::uint32_t) { return std::uint8_t{0}; });
    put_file(dir.file("empty.vsf"), vice_snapshot_file(empty, vice_header_fields{}, x64sc_vicii_1_3, 1, 5, false));
    put_file(dir.file("old.vsf"),
             vice_snapshot_file(cell_machine(4), vice_header_fields{}, x64sc_vicii_1_1, 1, 5, false));
    const captured_run run =
        run_rip({"-o", dir.file("out"), "-j", "1", "--no-replay", dir.file("empty.vsf"), dir.file("old.vsf")});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const std::string empty_note =
        dir.file("empty.vsf") + ": the frame VICE drew is all black, nothing had been drawn yet: no drawn.png";
    EXPECT_EQ(run.errors, "memlens-rip: " + empty_note + "\n");

    const nlohmann::json empty_json = json_of(dir.file("out/empty/rip.json"));
    EXPECT_EQ(empty_json["chip"], "6569");
    EXPECT_EQ(empty_json["standard"], "PAL");
    EXPECT_EQ(empty_json["drawn_frame"], false);
    EXPECT_EQ(empty_json["notes"], nlohmann::json::array({empty_note}));
    const nlohmann::json old_json = json_of(dir.file("out/old/rip.json"));
    EXPECT_EQ(old_json["chip"], "8562");
    EXPECT_EQ(old_json["standard"], "NTSC");
    EXPECT_EQ(old_json["drawn_frame"], false);
    EXPECT_EQ(old_json["notes"], nlohmann::json::array());
    for (const char* folder : {"out/empty", "out/old"}) {
        const std::vector<std::string> names = folder_entries(dir.file(folder));
        EXPECT_EQ(std::count(names.begin(), names.end(), "drawn.png"), 0) << folder;
    }
    EXPECT_EQ(c64_picture(file_bytes(dir.file("out/old/screen.png"))).height, 247u);
    const std::string page = text_of(dir.file("out/index.html"));
    EXPECT_EQ(page.find("src=\"empty/drawn.png\""), std::string::npos);
    EXPECT_EQ(page.find("class=\"frames\""), std::string::npos);
    EXPECT_NE(page.find("src=\"old/screen.png\" loading=\"lazy\" width=\"768\" height=\"494\""), std::string::npos);
    EXPECT_NE(page.find("src=\"empty/screen.png\" loading=\"lazy\" width=\"768\" height=\"544\""), std::string::npos);
}

TEST(RipDrawnFrame, ABrokenFrameIsNotedWithTheReasonMemlensPngGives) {
    const c64_pieces pieces = cell_machine(0);
    const auto with_buffer = [&](const draw_buffer_fields& buffer) {
        c64_pieces framed = pieces;
        framed.draw_buffer = buffer;
        return vicii_record(framed, x64sc_vicii_1_3);
    };
    const draw_buffer_fields good = draw_buffer(384, 312, stripes);
    draw_buffer_fields wide_rows = good;
    wide_rows.pitch = 400;
    draw_buffer_fields no_width = good;
    no_width.width = 0;
    no_width.pitch = 0;
    no_width.pixels.clear();
    draw_buffer_fields colour_16 = good;
    colour_16.pixels[(2 + 100) * 384 + 50] = 16;
    draw_buffer_fields one_short = good;
    one_short.pixels.pop_back();
    struct broken_case {
        const char* label;
        bytes record;
        const char* reason;
    };
    const broken_case cases[] = {
        {"a pitch other than the width", with_buffer(wide_rows),
         "the drawn frame's rows are 400 bytes apart, its width is 384"},
        {"width 0", with_buffer(no_width), "the drawn frame claims 0 x 312 pixels"},
        {"colour 16", with_buffer(colour_16), "the drawn frame holds the colour number 16, above 15"},
        {"one byte short", with_buffer(one_short),
         "the drawn frame of 384 x 312 pixels needs 121360 bytes, the record holds 121359"},
        {"10 bytes of sizes", vicii_record(pieces, x64sc_viciisc_1_4, 22 + 2055 + 10),
         "the drawn frame's sizes are cut short (10 of 16 bytes)"},
        {"no tail", vicii_record(pieces, x64sc_vicii_1_3, 22 + 2055), "record \"VIC-II\" 1.3 ends before it"},
    };
    for (const broken_case& each : cases) {
        SCOPED_TRACE(each.label);
        const scoped_temp_dir dir;
        const std::string input = dir.file("game.vsf");
        put_file(input, joined({vice_header(vice_header_fields{}), c64mem_record(pieces, 1), cia2_record(pieces, 5),
                                each.record}));
        const captured_run run = run_rip({"-o", dir.file("out"), "-j", "1", "--no-replay", input});
        ASSERT_EQ(run.exit_status, 0) << run.errors;
        const std::string note = input + ": no drawn.png: " + each.reason;
        EXPECT_EQ(run.errors, "memlens-rip: " + note + "\n");
        // The reason is the one memlens-png --drawn refuses the snapshot with.
        const captured_run png = run_memlens_png({"--drawn", input, dir.file("drawn.png")});
        EXPECT_EQ(png.exit_status, 1);
        EXPECT_EQ(png.errors, "memlens-png: " + input + ": no frame VICE drew: " + each.reason + "\n");

        const nlohmann::json json = json_of(dir.file("out/game/rip.json"));
        EXPECT_EQ(json["drawn_frame"], false);
        EXPECT_EQ(json["notes"], nlohmann::json::array({note}));
        const std::vector<std::string> names = folder_entries(dir.file("out/game"));
        EXPECT_EQ(std::count(names.begin(), names.end(), "drawn.png"), 0);
    }
}

TEST(RipDrawnFrame, AFrameThatAgreesInTheWindowGivesNoNote) {
    const scoped_temp_dir dir;
    // Display off: the registers' picture is all border; the frame VICE
    // drew differs only in the border, as a raster bar there would.
    c64_pieces pieces = cell_machine(0);
    pieces.vic_registers[0x11] = 0x0b;
    pieces.draw_buffer = draw_buffer(384, 312, [](std::uint32_t x, std::uint32_t y) {
        return x < 32 && y == 100 ? std::uint8_t{2} : std::uint8_t{14};
    });
    put_file(dir.file("bar.vsf"), vice_snapshot_file(pieces, vice_header_fields{}, x64sc_vicii_1_3, 1, 5, false));
    const captured_run run = run_rip({"-o", dir.file("out"), "-j", "1", "--no-replay", dir.file("bar.vsf")});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    const nlohmann::json json = json_of(dir.file("out/bar/rip.json"));
    EXPECT_EQ(json["drawn_frame"], true);
    EXPECT_EQ(json["notes"], nlohmann::json::array());
}

}  // namespace
}  // namespace memlens::testing
