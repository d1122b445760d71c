// Snapshots that several VICE releases wrote, where the shared sample
// folder is there: the folder is ripped in one run, every C64 snapshot into
// its complete folder (its screen as memlens-png draws it, memlens's files
// as memlens-convert and memlens write them), the other machines' refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "picture/testing/decoded_png.h"
#include "rip/testing/rip_fixtures.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

struct sample_case {
    const char* name;
    const char* mode;
    unsigned bank;
    // memlens's image file.
    const char* image_suffix;
    // The mode fetches a font: in RAM, or the ROM, the snapshot's own or
    // the one the run lends it.
    bool has_font;
    // The model x64sc stored (none for x64), and the frame's standard.
    const char* chip;
    const char* standard;
    // VICE 3.6 or later saved a frame that is not all zeros.
    bool has_drawn_frame;
};

const sample_case samples[] = {
    {"asm6502lang-end", "standard text", 0, "-petscii.bin", true, nullptr, "PAL", false},
    {"asm6502lang-start", "standard text", 0, "-petscii.bin", true, nullptr, "PAL", false},
    {"bucketsnbombs-start", "standard text", 0, "-petscii.bin", true, "6567", "NTSC", false},
    {"bugrepellent-start", "standard text", 0, "-petscii.bin", true, "8565", "PAL", false},
    {"c64testharness-vsf_template", "standard text", 0, "-petscii.bin", true, "8562", "NTSC", true},
    {"cazzillo-snapshot", "standard text", 0, "-petscii.bin", true, nullptr, "PAL", false},
    {"compunet-vice-snapshot-ccmgs", "standard text", 0, "-petscii.bin", true, "8565", "PAL", true},
    {"conjurer-snapshot", "multicolor text", 0xc000, "-petscii.bin", true, "8565", "PAL", false},
    {"mad64-c64", "standard text", 0, "-petscii.bin", true, "8565", "PAL", true},
    {"poker4-snapshot", "multicolor bitmap", 0xc000, "-koala.kla", false, "8565", "PAL", true},
    {"quake64-snap", "standard text", 0xc000, "-petscii.bin", true, "8565", "PAL", true},
    {"rambo2-norom", "multicolor text", 0x4000, "-petscii.bin", true, nullptr, "PAL", false},
    {"rambo2-rom", "invalid multicolor text", 0x4000, "-petscii.bin", true, nullptr, "PAL", false},
    {"tiny64-start", "standard text", 0, "-petscii.bin", true, "8565", "PAL", false},
};

TEST(RealSampleRips, EveryC64SnapshotRipsAndTheOthersAreSkipped) {
    const std::string folder = MEMLENS_REAL_SAMPLES;
    if (std::filesystem::is_directory(folder) == false) {
        GTEST_SKIP() << "no sample folder at " << folder;
    }
    if (system_has_character_rom()) {
        GTEST_SKIP() << "a VICE data folder of this machine holds a character ROM";
    }
    const scoped_temp_dir dir;
    const captured_run run = run_rip({"-j", "4", "-o", dir.file("out"), folder});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, "memlens-rip: 14 snapshots ripped, 0 refused, 3 skipped, into " + dir.file("out") + "\n");
    EXPECT_NE(run.errors.find(folder + "/dragonrock-plus4-snapshot.vsf: skipped: machine \"PLUS4\" is not a C64\n"),
              std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find(folder + "/pettil-vic20logo.vsf: skipped: machine \"VIC20\" is not a C64\n"),
              std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find(folder + "/pettil-start.vsf: skipped: machine \"PET\" is not a C64\n"), std::string::npos)
        << run.errors;
    // The four snapshots without ROMs that need them take those that six of
    // the seven with ROMs
    // hold, which asm6502lang-end holds first; tiny64-start's KERNAL is
    // another.
    const std::string lender = folder + "/asm6502lang-end.vsf";
    EXPECT_NE(run.errors.find("the 4 snapshots without ROMs use those of " + lender +
                              ", the same in 6 of the 7 snapshots of this run that hold ROMs (1 holds others)\n"),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(run.errors.find(" a ROM it needs"), std::string::npos) << run.errors;
    const captured_run roms = run_memlens_convert({"--write-roms", dir.path(), lender});
    ASSERT_EQ(roms.exit_status, 0) << roms.errors;
    const std::string lent_chargen = dir.file("chargen-901225-01.bin");
    for (const sample_case& row : samples) {
        SCOPED_TRACE(row.name);
        const std::string ripped = dir.file("out/") + row.name;
        const std::string input = folder + "/" + row.name + ".vsf";
        const std::vector<std::uint8_t> text = file_bytes(ripped + "/rip.json");
        const nlohmann::json json = nlohmann::json::parse(text.begin(), text.end());
        EXPECT_EQ(json["input"], input);
        EXPECT_EQ(json["mode"], row.mode);
        EXPECT_EQ(json["addresses"]["bank"], row.bank);
        EXPECT_EQ(json["chip"], row.chip == nullptr ? nlohmann::json(nullptr) : nlohmann::json(row.chip));
        EXPECT_EQ(json["standard"], row.standard);
        EXPECT_EQ(json["drawn_frame"], row.has_drawn_frame);
        EXPECT_EQ(exists(ripped + "/drawn.png"), row.has_drawn_frame);
        EXPECT_EQ(exists(ripped + "/font.64c"), row.has_font);
        EXPECT_EQ(exists(ripped + "/font.png"), row.has_font);
        for (const nlohmann::json& file : json["files"]) {
            EXPECT_EQ(file_bytes(ripped + "/" + file["name"].get<std::string>()).size(), file["bytes"]);
        }
        EXPECT_EQ(folder_entries(ripped).size(), json["files"].size() + 1);

        const captured_run png = run_memlens_png({"--chargen", lent_chargen, input, dir.file("screen.png")});
        ASSERT_EQ(png.exit_status, 0) << png.errors;
        EXPECT_TRUE(holds_bytes(ripped + "/screen.png", file_bytes(dir.file("screen.png"))));
        if (row.has_drawn_frame) {
            const captured_run drawn = run_memlens_png({"--drawn", input, dir.file("drawn.png")});
            ASSERT_EQ(drawn.exit_status, 0) << drawn.errors;
            EXPECT_TRUE(holds_bytes(ripped + "/drawn.png", file_bytes(dir.file("drawn.png"))));
        }
        const captured_run convert = run_memlens_convert({"--force", input, dir.file("classic.vsf")});
        ASSERT_EQ(convert.exit_status, 0) << convert.errors;
        const captured_run memlens = run_memlens_at({dir.file("classic.vsf"), row.name}, dir.path());
        ASSERT_EQ(memlens.exit_status, 0) << memlens.output;
        for (const std::string& suffix : {std::string(row.image_suffix), std::string("-spriteset.spr")}) {
            const std::string name = row.name + suffix;
            EXPECT_TRUE(holds_bytes(ripped + "/" + name, file_bytes(dir.file(name)))) << name;
        }
    }
}

// quake64 draws its sprites in black on black, and no sprite shows in
// twelve of the samples: the bank sheet takes the neutral colours and every
// block that holds a dot shows it. Rambo's frames are multicolour, as most
// of its enabled sprites are.
TEST(RealSampleRips, TheBankSheetShowsEveryBlockInItsMode) {
    const std::string folder = MEMLENS_REAL_SAMPLES;
    if (std::filesystem::is_directory(folder) == false) {
        GTEST_SKIP() << "no sample folder at " << folder;
    }
    const scoped_temp_dir dir;
    const captured_run run = run_rip({"-q", "--no-replay", "-o", dir.file("out"), folder + "/quake64-snap.vsf",
                                      folder + "/rambo2-norom.vsf", folder + "/tiny64-start.vsf"});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    struct sheet_case {
        const char* name;
        const char* colors;
        std::vector<unsigned> some_multicolor_blocks;
    };
    const sheet_case cases[] = {
        {"quake64-snap", "neutral", {}},
        {"rambo2-norom", "registers", {17, 20, 27, 28, 100}},
        {"tiny64-start", "neutral", {}},
    };
    for (const sheet_case& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string ripped = dir.file(std::string("out/") + row.name);
        const std::vector<std::uint8_t> text = file_bytes(ripped + "/rip.json");
        const nlohmann::json json = nlohmann::json::parse(text.begin(), text.end());
        const nlohmann::json& look = json["bank_sprites"];
        EXPECT_EQ(look["colors"], row.colors);
        const std::vector<unsigned> multicolor = look["multicolor_blocks"].get<std::vector<unsigned>>();
        for (const unsigned block : row.some_multicolor_blocks) {
            EXPECT_NE(std::find(multicolor.begin(), multicolor.end(), block), multicolor.end()) << block;
        }
        // Every block with a set bit has a dot of a colour other than the
        // background's in its cell.
        const indexed_image sheet = decode_png(file_bytes(ripped + "/bank-sprites.png")).image;
        const std::vector<std::uint8_t> blocks = file_bytes(ripped + "/bank-sprites.spd");
        const unsigned background = look["background"];
        for (unsigned block = 0; block < 256; ++block) {
            const auto data = blocks.begin() + 3 + block * 64;
            if (std::all_of(data, data + 63, [](std::uint8_t byte) { return byte == 0; })) {
                continue;
            }
            bool shows = false;
            for (std::size_t y = 0; y < 21; ++y) {
                for (std::size_t x = 0; x < 24; ++x) {
                    shows = shows || sheet.at(1 + (block % 16) * 25 + x, 1 + (block / 16) * 22 + y) != background;
                }
            }
            EXPECT_TRUE(shows) << "block " << block;
        }
    }
}

}  // namespace
}  // namespace memlens::testing
