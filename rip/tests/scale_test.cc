// memlens-rip --scale: every picture of the folder is the picture of a run
// without it, each pixel a square of N x N pixels; rip.json says the scale.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "picture/testing/decoded_png.h"
#include "picture/testing/scaled_image.h"
#include "rip/testing/rip_fixtures.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

nlohmann::json rip_json_of(const std::string& folder) {
    const std::vector<std::uint8_t> text = file_bytes(folder + "/rip.json");
    return nlohmann::json::parse(text.begin(), text.end());
}

TEST(RipScale, EveryPictureIsTheSameDrawnLarger) {
    const scoped_temp_dir dir;
    const machine_case machine{.name = "text", .d018 = 0x1e, .port_a = 0x96, .seed = 4};
    put_file(dir.file("game.vsf"), snapshot_file(machine_pieces(machine), snapshot_layout::x64sc_today, true));
    const captured_run plain = run_rip({"-q", "-o", dir.file("plain"), dir.file("game.vsf")});
    ASSERT_EQ(plain.exit_status, 0) << plain.errors;
    const nlohmann::json plain_json = rip_json_of(dir.file("plain/game"));
    for (const std::size_t scale : {2u, 3u}) {
        SCOPED_TRACE(scale);
        const std::string output = dir.file("scale" + std::to_string(scale));
        const captured_run run = run_rip({"-q", "--scale", std::to_string(scale), "-o", output, dir.file("game.vsf")});
        ASSERT_EQ(run.exit_status, 0) << run.errors;
        const nlohmann::json json = rip_json_of(output + "/game");
        EXPECT_EQ(json["scale"], scale);
        std::size_t pictures = 0;
        for (const nlohmann::json& file : plain_json["files"]) {
            const std::string name = file["name"];
            if (name.ends_with(".png") == false) {
                continue;
            }
            SCOPED_TRACE(name);
            pictures += 1;
            const indexed_image small = decode_png(file_bytes(dir.file("plain/game/" + name))).image;
            const indexed_image large = decode_png(file_bytes(output + "/game/" + name)).image;
            EXPECT_TRUE(large == scaled(small, scale));
        }
        EXPECT_GE(pictures, 4u);
        const std::vector<std::uint8_t> page = file_bytes(output + "/index.html");
        const std::string html(page.begin(), page.end());
        // Shown a whole number of screen pixels to a file pixel.
        const std::string screen_width = std::to_string(384 * std::max<std::size_t>(2, scale));
        EXPECT_NE(html.find("width=\"" + screen_width + "\""), std::string::npos);
    }
    EXPECT_EQ(plain_json["scale"], 1);
}

TEST(RipScale, AScaleOutOfRangeIsAWrongCommandLine) {
    for (const char* value : {"0", "17", "x"}) {
        SCOPED_TRACE(value);
        const captured_run run = run_rip({"--scale", value, "in.vsf"});
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_NE(run.errors.find(std::string("--scale takes a whole number from 1 to 16, not '") + value + "'"),
                  std::string::npos)
            << run.errors;
    }
}

}  // namespace
}  // namespace memlens::testing
