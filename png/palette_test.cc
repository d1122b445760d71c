// memlens-png's --palette end to end: the same pixels under another PLTE,
// VICE's colours by the snapshot's chip model, a palette file by path and
// by name, and the refusals that leave no picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/testing/decoded_png.h"
#include "picture/testing/memlens_files.h"
#include "picture/testing/scaled_image.h"
#include "png/testing/run_png.h"
#include "tests/builders/vice_records.h"
#include "tests/support/files.h"
#include "tests/support/published_palettes.h"
#include "tests/support/temp_dir.h"

namespace memlens {
namespace {

using testing::colodore;
using testing::colours_of;
using testing::vice_6567;
using testing::vice_6569;
using testing::vice_8562;
using testing::vice_8565;

using testing::c64_picture;
using testing::decode_png;
using testing::file_bytes;
using testing::memlens_file;
using testing::png_run;
using testing::png_run_options;
using testing::put_file;
using testing::run_png;
using testing::scoped_temp_dir;

// The colours as a .vpl file, three numbers a line.
bytes vpl_file(const std::string& words) {
    std::string text = "# a palette\n";
    for (std::size_t at = 0; at < words.size(); at += 7) {
        text += words.substr(at, 2) + " " + words.substr(at + 2, 2) + " " + words.substr(at + 4, 2) + "\n";
    }
    return bytes(text.begin(), text.end());
}

// A text screen of every colour: cell n shows code n in colour n % 16 on
// blue, from the snapshot's ROM, in a red border.
c64_pieces colourful_machine() {
    c64_pieces pieces;
    pieces.vic_registers[0x11] = 0x1b;
    pieces.vic_registers[0x16] = 0x08;
    pieces.vic_registers[0x18] = 0x14;
    pieces.vic_registers[0x20] = 0x02;
    pieces.vic_registers[0x21] = 0x06;
    for (std::size_t cell = 0; cell < 1000; ++cell) {
        pieces.ram[0x0400 + cell] = static_cast<std::uint8_t>(cell);
        pieces.color_ram[cell] = static_cast<std::uint8_t>(cell % 16);
    }
    for (std::size_t i = 0; i < pieces.character_rom.size(); ++i) {
        pieces.character_rom[i] = static_cast<std::uint8_t>(i * 37 + 5);
    }
    return pieces;
}

// The snapshot as today's x64sc writes it, with `model` as its VIC-II model
// byte, the first byte of the VIC-IISC record's payload.
bytes snapshot_of_model(std::uint8_t model) {
    bytes file = vice_snapshot_file(colourful_machine(), vice_header_fields{}, x64sc_viciisc_1_4, 1, 2, true);
    const std::string name("VIC-IISC\0\0\0\0\0\0\0\0", 16);
    const auto record = std::search(file.begin(), file.end(), name.begin(), name.end());
    EXPECT_NE(record, file.end());
    constexpr std::ptrdiff_t record_header_size = 16 + 1 + 1 + 4;
    *(record + record_header_size) = model;
    return file;
}

bytes classic_snapshot() {
    return vice_snapshot_file(colourful_machine(), classic_x64_header(), x64_vicii_1_1, 0, 2, true);
}

// The names in a directory, sorted.
std::vector<std::string> entries(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PngPalette, ColodoreChangesThePlteAndNoPixel) {
    const scoped_temp_dir dir;
    put_file(dir.file("in.vsf"), snapshot_of_model(0));
    const png_run pepto = run_png({dir.file("in.vsf"), dir.file("pepto.png")});
    ASSERT_EQ(pepto.exit_status, 0) << pepto.errors;
    const png_run run = run_png({"--palette", "colodore", dir.file("in.vsf"), dir.file("colodore.png")});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, "");
    const indexed_image drawn = c64_picture(file_bytes(dir.file("colodore.png")), colours_of(colodore));
    EXPECT_TRUE(drawn == c64_picture(file_bytes(dir.file("pepto.png"))));
    // The picture shows every colour, so every PLTE entry is in use.
    std::vector<bool> seen(16);
    for (const std::uint8_t pixel : drawn.pixels) {
        seen.at(pixel) = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 16);
    // Scaled, the options meet.
    ASSERT_EQ(run_png({"--scale", "2", "--palette=colodore", dir.file("in.vsf"), dir.file("large.png")}).exit_status,
              0);
    EXPECT_TRUE(c64_picture(file_bytes(dir.file("large.png")), colours_of(colodore)) == scaled(drawn, 2));
}

TEST(PngPalette, ViceTakesTheColoursOfTheSnapshotsChipModel) {
    struct model_case {
        const char* name;
        bytes snapshot;
        std::string colours;
        // Said on standard error, behind "memlens-png: FILE: ".
        std::string note;
    };
    memlens_file koala(koala_format);
    for (std::size_t i = 0; i < 1000; ++i) {
        koala.at(file_part::screen_matrix, i) = static_cast<std::uint8_t>(i);
    }
    const model_case cases[] = {
        {"6569", snapshot_of_model(0), vice_6569, ""},
        {"8565", snapshot_of_model(1), vice_8565, ""},
        {"6569R1", snapshot_of_model(2), vice_6569, ""},
        {"6567", snapshot_of_model(3), vice_6567, ""},
        {"8562", snapshot_of_model(4), vice_8562, ""},
        {"6567R56A", snapshot_of_model(5), vice_6567, ""},
        {"6572", snapshot_of_model(6), vice_6569, ""},
        {"a byte no VICE writes", snapshot_of_model(7), vice_6569,
         "the VIC-II model byte 7 names no chip that VICE emulates: drawn as PAL"},
        {"x64, which holds no model", classic_snapshot(), vice_6569, ""},
        {"a file memlens wrote", koala.bytes(), vice_6569, ""},
    };
    for (const model_case& row : cases) {
        SCOPED_TRACE(row.name);
        const scoped_temp_dir dir;
        const std::string input = dir.file(row.snapshot.size() == 10003 ? "in-koala.kla" : "in.vsf");
        put_file(input, row.snapshot);
        const png_run run = run_png({"--palette", "vice", input, dir.file("out.png")});
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.errors, row.note.empty() ? "" : "memlens-png: " + input + ": " + row.note + "\n");
        const indexed_image drawn = c64_picture(file_bytes(dir.file("out.png")), colours_of(row.colours));
        ASSERT_EQ(run_png({input, dir.file("pepto.png")}).exit_status, 0);
        EXPECT_TRUE(drawn == c64_picture(file_bytes(dir.file("pepto.png"))));
    }
}

TEST(PngPalette, APaletteFileIsReadByItsPathOrFoundByItsName) {
    const scoped_temp_dir dir;
    put_file(dir.file("in.vsf"), snapshot_of_model(0));
    put_file(dir.file("own.vpl"), vpl_file(vice_8562));
    std::filesystem::create_directories(dir.file("data/vice/C64"));
    put_file(dir.file("data/vice/C64/found.vpl"), vpl_file(vice_8565));
    std::filesystem::create_directories(dir.file("home/.local/share/vice/C64"));
    put_file(dir.file("home/.local/share/vice/C64/at-home.vpl"), vpl_file(colodore));
    struct file_case {
        const char* name;
        std::string palette;
        bool sets_xdg;
        std::string colours;
    };
    const file_case cases[] = {
        {"a path", dir.file("own.vpl"), false, vice_8562},
        {"a name in XDG_DATA_HOME", "found", true, vice_8565},
        {"a name in HOME", "at-home", false, colodore},
    };
    for (const file_case& row : cases) {
        SCOPED_TRACE(row.name);
        png_run_options options;
        options.arguments = {"--palette", row.palette, dir.file("in.vsf"), dir.file("out.png")};
        options.home = dir.file("home");
        if (row.sets_xdg) {
            options.xdg_data_home = dir.file("data");
        }
        const png_run run = run_png(options);
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.errors, "");
        c64_picture(file_bytes(dir.file("out.png")), colours_of(row.colours));
    }
}

TEST(PngPalette, WhatIsNoPaletteWritesNothing) {
    struct refused_case {
        const char* name;
        std::string palette;
        // Behind "memlens-png: ".
        std::string line;
    };
    const scoped_temp_dir dir;
    put_file(dir.file("in.vsf"), snapshot_of_model(0));
    std::string broken = "# a palette\n\n";
    for (int n = 0; n < 16; ++n) {
        broken += n == 4 ? "12 34 fg\n" : "12 34 56\n";
    }
    put_file(dir.file("broken.vpl"), bytes(broken.begin(), broken.end()));
    put_file(dir.file("short.vpl"), vpl_file(colodore.substr(0, 7 * 15)));
    put_file(dir.file("binary.vpl"), bytes{'0', '0', ' ', '0', '0', ' ', '0', '0', '\n', 0x00, 0x01, '\n'});
    const std::string system_folders =
        "/usr/share/vice/C64, /usr/lib/vice/C64, /usr/local/share/vice/C64, /usr/local/lib/vice/C64";
    const refused_case cases[] = {
        {"a number that is not hexadecimal", dir.file("broken.vpl"),
         dir.file("broken.vpl") + ": line 7: 'fg' is not a hexadecimal number"},
        {"fifteen colours", dir.file("short.vpl"),
         dir.file("short.vpl") + ": line 16: the file ends after 15 colours; a palette has 16"},
        {"a file that is not text", dir.file("binary.vpl"),
         dir.file("binary.vpl") + ": line 2: not text: it holds the byte 0x00"},
        {"a missing file", dir.file("none.vpl"), dir.file("none.vpl") + ": cannot open: No such file or directory"},
        {"a name found nowhere", "memlens-no-such-palette",
         "memlens-no-such-palette: not a built-in palette (pepto, colodore, vice), and no "
         "memlens-no-such-palette.vpl in " +
             system_folders + "; a file elsewhere is named by a path with a slash, as ./memlens-no-such-palette"},
    };
    const std::vector<std::string> before = entries(dir.path());
    for (const refused_case& row : cases) {
        SCOPED_TRACE(row.name);
        const png_run run = run_png({"--palette", row.palette, dir.file("in.vsf"), dir.file("out.png")});
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.errors, "memlens-png: " + row.line + "\n");
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(entries(dir.path()), before);
    }
    // A wrong palette is refused whatever the input, even a missing one.
    const png_run run = run_png({"--palette", dir.file("short.vpl"), dir.file("none.vsf"), dir.file("out.png")});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.errors, "memlens-png: " + dir.file("short.vpl") +
                              ": line 16: the file ends after 15 colours; a palette has 16\n");
}

TEST(PngPalette, AnEmptyPaletteIsAWrongCommandLine) {
    const scoped_temp_dir dir;
    put_file(dir.file("in.vsf"), snapshot_of_model(0));
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--palette", ""}, std::vector<std::string>{"--palette="}}) {
        std::vector<std::string> command = arguments;
        command.push_back(dir.file("in.vsf"));
        command.push_back(dir.file("out.png"));
        const png_run run = run_png(command);
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_EQ(run.errors,
                  "memlens-png: --palette needs a palette's name or a palette file; see 'memlens-png --help'\n");
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"in.vsf"});
    }
    const png_run missing = run_png({dir.file("in.vsf"), dir.file("out.png"), "--palette"});
    EXPECT_EQ(missing.exit_status, 2);
    EXPECT_EQ(missing.errors, "memlens-png: option '--palette' needs a value; see 'memlens-png --help'\n");
}

}  // namespace
}  // namespace memlens
