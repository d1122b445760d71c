// The palettes by name: every built-in one's colours, VICE's by chip model,
// the palette files by path and by lookup in the VICE data folders, and the
// refusals of a name that is nothing.
#include "picture/palette_choice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "c64/character_rom_search.h"
#include "common/refusal.h"
#include "tests/support/files.h"
#include "tests/support/published_palettes.h"
#include "tests/support/temp_dir.h"

namespace memlens {
namespace {

using testing::colodore;
using testing::colours_of;
using testing::pepto;
using testing::vice_6567;
using testing::vice_6569;
using testing::vice_8562;
using testing::vice_8565;

using testing::put_file;
using testing::scoped_temp_dir;

// The colours as a .vpl file in VICE's form, four numbers a line.
std::string vpl_text(const std::string& words) {
    std::string text = "# VICE Palette file\n#\n# Syntax:\n# Red Green Blue Dither\n\n";
    for (std::size_t at = 0; at < words.size(); at += 7) {
        text += words.substr(at, 2) + " " + words.substr(at + 2, 2) + " " + words.substr(at + 4, 2) + " 0\n";
    }
    return text;
}

std::vector<std::uint8_t> bytes_of(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::string refusal_of(const std::string& name, const std::vector<std::string>& folders) {
    try {
        choose_palette(name, folders);
    } catch (const refusal& refused) {
        return refused.what();
    }
    return "";
}

TEST(PaletteChoice, EveryBuiltInPaletteHasItsPublishedColours) {
    struct built_in_case {
        std::string name;
        std::string colours;
        std::string description;
        bool follows_chip_model;
    };
    const built_in_case cases[] = {
        {"pepto", pepto, "the Pepto PAL palette", false},
        {"colodore", colodore, "the Colodore palette", false},
        // A picture without a chip (a file memlens wrote) is a 6569's.
        {"vice", vice_6569, "VICE's screenshots, by the snapshot's chip model", true},
    };
    for (const built_in_case& row : cases) {
        SCOPED_TRACE(row.name);
        const std::optional<chosen_palette> palette = built_in_palette(row.name);
        ASSERT_TRUE(palette.has_value());
        EXPECT_EQ(palette->name, row.name);
        EXPECT_EQ(palette->colors, colours_of(row.colours));
        EXPECT_EQ(palette->description, row.description);
        EXPECT_EQ(palette->follows_chip_model, row.follows_chip_model);
        // choose_palette never looks in a folder for a built-in name.
        EXPECT_EQ(choose_palette(row.name, {"/nonexistent"}).colors, colours_of(row.colours));
    }
    EXPECT_EQ(default_palette().name, "pepto");
    EXPECT_EQ(default_palette().colors, colours_of(pepto));
    EXPECT_EQ(c64_palette, colours_of(pepto));
    EXPECT_FALSE(built_in_palette("Pepto").has_value());
    EXPECT_FALSE(built_in_palette("vice.vpl").has_value());
}

TEST(PaletteChoice, ViceGivesEachChipModelItsFamilysColours) {
    struct model_case {
        vic_model model;
        std::string colours;
    };
    const model_case cases[] = {
        {vic_model::mos6569r3, vice_6569}, {vic_model::mos8565, vice_8565}, {vic_model::mos6569r1, vice_6569},
        {vic_model::mos6567r8, vice_6567}, {vic_model::mos8562, vice_8562}, {vic_model::mos6567r56a, vice_6567},
        {vic_model::mos6572, vice_6569},
    };
    const chosen_palette vice = *built_in_palette("vice");
    const chosen_palette colodore_palette = *built_in_palette("colodore");
    for (const model_case& row : cases) {
        SCOPED_TRACE(vic_model_name(row.model));
        EXPECT_EQ(palette_colors(vice, row.model), colours_of(row.colours));
        // A palette of fixed colours keeps them on every chip.
        EXPECT_EQ(palette_colors(colodore_palette, row.model), colours_of(colodore));
    }
}

TEST(PaletteChoice, ANameIsLookedUpAsNameDotVplInTheUsersViceFolderFirst) {
    const scoped_temp_dir dir;
    // XDG_DATA_HOME as the ROM search reads it.
    const std::vector<std::string> folders = vice_rom_folders(dir.path().c_str(), nullptr);
    ASSERT_EQ(folders.front(), dir.path() + "/vice/C64");
    EXPECT_EQ(palette_file_candidates("mine", {"/a", "/b"}), (std::vector<std::string>{"/a/mine.vpl", "/b/mine.vpl"}));
    std::filesystem::create_directories(dir.file("vice/C64"));
    put_file(dir.file("vice/C64/mine.vpl"), bytes_of(vpl_text(colodore)));
    const chosen_palette found = choose_palette("mine", folders);
    EXPECT_EQ(found.name, "mine");
    EXPECT_EQ(found.colors, colours_of(colodore));
    EXPECT_EQ(found.description, "the palette file " + dir.path() + "/vice/C64/mine.vpl");
    EXPECT_FALSE(found.follows_chip_model);
    // The folders are tried in their order: a later one's file is passed
    // over, and a folder of that name is no file.
    std::filesystem::create_directories(dir.file("first/mine.vpl"));
    std::filesystem::create_directories(dir.file("second"));
    put_file(dir.file("second/mine.vpl"), bytes_of(vpl_text(vice_8562)));
    const std::vector<std::string> ordered = {dir.file("first"), dir.file("second"), dir.file("vice/C64")};
    EXPECT_EQ(choose_palette("mine", ordered).colors, colours_of(vice_8562));
    // A built-in name wins over a file of its name.
    put_file(dir.file("vice/C64/vice.vpl"), bytes_of(vpl_text(colodore)));
    EXPECT_EQ(choose_palette("vice", folders).colors, colours_of(vice_6569));
}

TEST(PaletteChoice, ANameWithASlashIsThePathOfItsFile) {
    const scoped_temp_dir dir;
    put_file(dir.file("p.vpl"), bytes_of(vpl_text(vice_8565)));
    // Not looked up, so it needs no .vpl added.
    put_file(dir.file("colodore"), bytes_of(vpl_text(vice_6567)));
    const chosen_palette by_path = choose_palette(dir.file("p.vpl"), {});
    EXPECT_EQ(by_path.name, dir.file("p.vpl"));
    EXPECT_EQ(by_path.colors, colours_of(vice_8565));
    EXPECT_EQ(by_path.description, "the palette file " + dir.file("p.vpl"));
    EXPECT_EQ(choose_palette(dir.file("colodore"), {}).colors, colours_of(vice_6567));
}

TEST(PaletteChoice, WhatIsNoPaletteIsRefusedNamingItsFileOrTheFoldersSearched) {
    const scoped_temp_dir dir;
    std::filesystem::create_directories(dir.file("vice/C64"));
    put_file(dir.file("vice/C64/broken.vpl"), bytes_of("# one colour\n00 00 00\n"));
    put_file(dir.file("broken.vpl"), bytes_of("00 00 00\n00 00 00 00 00\n"));
    put_file(dir.file("large.vpl"), std::vector<std::uint8_t>(65537, '#'));
    const std::vector<std::string> folders = {dir.file("vice/C64"), "/nonexistent/vice/C64"};
    struct refused_case {
        const char* name;
        std::string palette;
        std::string line;
    };
    const refused_case cases[] = {
        {"a name found nowhere", "missing",
         "missing: not a built-in palette (pepto, colodore, vice), and no missing.vpl in " + dir.file("vice/C64") +
             ", /nonexistent/vice/C64; a file elsewhere is named by a path with a slash, as ./missing"},
        {"a file found by its name that is no palette", "broken",
         dir.file("vice/C64/broken.vpl") + ": line 2: the file ends after 1 colour; a palette has 16"},
        {"a path to a file that is no palette", dir.file("broken.vpl"),
         dir.file("broken.vpl") +
             ": line 2: a colour is 3 hexadecimal numbers, red green blue (or 4, with a dither value), this line "
             "has 5"},
        {"a path to no file", dir.file("none.vpl"), dir.file("none.vpl") + ": cannot open: No such file or directory"},
        {"a path to a folder", dir.file("vice"), dir.file("vice") + ": not a regular file"},
        {"a file too long to be a palette", dir.file("large.vpl"),
         dir.file("large.vpl") + ": a palette file has at most 65536 bytes, this one has 65537"},
    };
    for (const refused_case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(refusal_of(row.palette, folders), row.line);
    }
}

}  // namespace
}  // namespace memlens
