// memlens-rip's --palette end to end: one palette for the whole run, every
// picture's PLTE of it (VICE's by each snapshot's chip model) and no pixel
// changed, rip.json and the page naming it, and a wrong palette refusing
// the run before any snapshot is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "picture/testing/decoded_png.h"
#include "rip/testing/rip_fixtures.h"
#include "tests/support/files.h"
#include "tests/support/published_palettes.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

const std::vector<std::string> pictures = {"screen.png", "font.png", "sprites.png", "bank-sprites.png"};

// Two snapshots: a classic x64 one ("pal"), and one of today's x64sc whose
// model byte, the first of the VIC-IISC record's payload, is 3, a 6567
// ("ntsc").
void put_snapshots(const scoped_temp_dir& dir) {
    std::filesystem::create_directories(dir.file("in"));
    const machine_case machine{.name = "text", .d018 = 0x1e, .port_a = 0x96, .seed = 4};
    put_file(dir.file("in/pal.vsf"), snapshot_file(machine_pieces(machine), snapshot_layout::x64_classic, true));
    bytes today = snapshot_file(machine_pieces(machine), snapshot_layout::x64sc_today, true);
    const std::string name("VIC-IISC\0\0\0\0\0\0\0\0", 16);
    const auto record = std::search(today.begin(), today.end(), name.begin(), name.end());
    ASSERT_NE(record, today.end());
    constexpr std::ptrdiff_t record_header_size = 16 + 1 + 1 + 4;
    *(record + record_header_size) = 3;
    put_file(dir.file("in/ntsc.vsf"), today);
}

nlohmann::json rip_json_of(const std::string& folder) {
    const std::vector<std::uint8_t> text = file_bytes(folder + "/rip.json");
    return nlohmann::json::parse(text.begin(), text.end());
}

std::string footer_of(const std::string& output) {
    const std::vector<std::uint8_t> page = file_bytes(output + "/index.html");
    const std::string text(page.begin(), page.end());
    const std::size_t start = text.find("<footer>");
    const std::size_t end = text.find("</footer>");
    return start == std::string::npos || end == std::string::npos ? "" : text.substr(start, end + 9 - start);
}

TEST(RipPalette, EveryPictureOfTheRunTakesThePaletteAndRipJsonNamesIt) {
    const scoped_temp_dir dir;
    put_snapshots(dir);
    std::string vpl = "# mine\n";
    for (std::size_t n = 0; n < 16; ++n) {
        vpl += colodore.substr(n * 7 + 4, 2) + " " + colodore.substr(n * 7, 2) + " " + colodore.substr(n * 7 + 2, 2) +
               " 0\n";
    }
    put_file(dir.file("mine.vpl"), bytes(vpl.begin(), vpl.end()));
    std::string rotated;
    for (std::size_t n = 0; n < 16; ++n) {
        rotated += colodore.substr(n * 7 + 4, 2) + colodore.substr(n * 7, 4) + (n < 15 ? " " : "");
    }
    struct palette_case {
        const char* name;
        std::vector<std::string> options;
        std::string json_name;
        std::string footer;
        // The colours of pal.vsf and of ntsc.vsf.
        std::string pal_colours;
        std::string ntsc_colours;
    };
    const palette_case cases[] = {
        {"no palette", {}, "pepto", "Colours of the Pepto PAL palette.", pepto, pepto},
        {"pepto", {"--palette", "pepto"}, "pepto", "Colours of the Pepto PAL palette.", pepto, pepto},
        {"colodore", {"--palette", "colodore"}, "colodore", "Colours of the Colodore palette.", colodore, colodore},
        {"vice",
         {"--palette", "vice"},
         "vice",
         // The page escapes the apostrophes, as every text.
         "Colours of VICE&#39;s screenshots, by the snapshot&#39;s chip model.",
         vice_6569,
         vice_6567},
        {"a file",
         {"--palette", dir.file("mine.vpl")},
         dir.file("mine.vpl"),
         "Colours of the palette file " + dir.file("mine.vpl") + ".",
         rotated,
         rotated},
    };
    const captured_run plain = run_rip({"-q", "-o", dir.file("plain"), dir.file("in")});
    ASSERT_EQ(plain.exit_status, 0) << plain.errors;
    for (const palette_case& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> arguments = row.options;
        arguments.insert(arguments.end(), {"-q", "-j", "2", "-o", dir.file(row.name), dir.file("in")});
        const captured_run run = run_rip(arguments);
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.errors, "");
        // A name with a space is quoted in the line.
        const std::string output =
            std::string(row.name).find(' ') == std::string::npos ? dir.file(row.name) : "'" + dir.file(row.name) + "'";
        EXPECT_EQ(run.output, "memlens-rip: 2 snapshots ripped, 0 refused, into " + output + "\n");
        EXPECT_EQ(footer_of(dir.file(row.name)), "<footer>" + row.footer + "</footer>");
        for (const auto& [snapshot, colours] :
             {std::pair{"pal", row.pal_colours}, std::pair{"ntsc", row.ntsc_colours}}) {
            SCOPED_TRACE(snapshot);
            const std::string folder = dir.file(row.name) + "/" + snapshot;
            const std::string plain_folder = dir.file("plain") + "/" + snapshot;
            // The files are those of the run without a palette; rip.json
            // differs in the palette's name alone, the other files in
            // their pictures' PLTE.
            ASSERT_EQ(files_below(folder), files_below(plain_folder));
            nlohmann::json json = rip_json_of(folder);
            EXPECT_EQ(json["palette"], row.json_name);
            nlohmann::json plain_json = rip_json_of(plain_folder);
            EXPECT_EQ(plain_json["palette"], "pepto");
            json.erase("palette");
            plain_json.erase("palette");
            EXPECT_EQ(json, plain_json);
            for (const std::string& picture : pictures) {
                SCOPED_TRACE(picture);
                const indexed_image drawn = c64_picture(file_bytes(folder + "/" + picture), colours_of(colours));
                EXPECT_TRUE(drawn == c64_picture(file_bytes(plain_folder + "/" + picture)));
            }
            for (const std::string& file : files_below(folder)) {
                if (file.ends_with(".png") == false && file != "rip.json") {
                    SCOPED_TRACE(file);
                    EXPECT_TRUE(holds_bytes(folder + "/" + file, file_bytes(plain_folder + "/" + file)));
                }
            }
        }
    }
}

TEST(RipPalette, AWrongPaletteRefusesTheRunBeforeAnySnapshot) {
    const scoped_temp_dir dir;
    put_snapshots(dir);
    put_file(dir.file("short.vpl"), bytes{'0', ' ', '0', ' ', '0', '\n'});
    struct refused_case {
        const char* name;
        std::vector<std::string> options;
        int exit_status;
        std::string line;
    };
    const refused_case cases[] = {
        {"a file of one colour",
         {"--palette", dir.file("short.vpl")},
         1,
         dir.file("short.vpl") + ": line 1: the file ends after 1 colour; a palette has 16"},
        {"a name found nowhere",
         {"--palette", "memlens-no-such-palette"},
         1,
         "memlens-no-such-palette: not a built-in palette (pepto, colodore, vice), and no "
         "memlens-no-such-palette.vpl in /usr/share/vice/C64, /usr/lib/vice/C64, /usr/local/share/vice/C64, "
         "/usr/local/lib/vice/C64; a file elsewhere is named by a path with a slash, as ./memlens-no-such-palette"},
        {"an empty name",
         {"--palette", ""},
         2,
         "--palette needs a palette's name or a palette file; see 'memlens-rip --help'"},
    };
    for (const refused_case& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> arguments = row.options;
        arguments.insert(arguments.end(), {"-o", dir.file("out"), dir.file("in"), dir.file("missing.vsf")});
        const captured_run run = run_rip(arguments);
        EXPECT_EQ(run.exit_status, row.exit_status);
        EXPECT_EQ(run.errors, "memlens-rip: " + row.line + "\n");
        EXPECT_EQ(run.output, "");
        EXPECT_FALSE(exists(dir.file("out")));
    }
}

}  // namespace
}  // namespace memlens::testing
