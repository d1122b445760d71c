// memlens-png end to end: the built program on files made in the test, its
// standard output and error, its exit status and the PNG it leaves, decoded
// with libpng.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "c64/character_rom_search.h"
#include "picture/file_render.h"
#include "picture/testing/decoded_png.h"
#include "picture/testing/memlens_files.h"
#include "png/command_line.h"
#include "png/testing/run_png.h"
#include "tests/builders/vice_records.h"
#include "tests/support/files.h"
#include "tests/support/system_roms.h"
#include "tests/support/temp_dir.h"

namespace memlens {
namespace {

using testing::c64_picture;
using testing::file_bytes;
using testing::memlens_file;
using testing::pixel_text;
using testing::png_run;
using testing::png_run_options;
using testing::put_file;
using testing::run_png;
using testing::scoped_temp_dir;

// The names in a directory, sorted.
std::vector<std::string> entries(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

indexed_image picture_in(const std::string& path) {
    return c64_picture(file_bytes(path));
}

// A character ROM whose character c has all rows c, so that which ROM a
// picture came from shows.
bytes numbered_rom(unsigned offset = 0) {
    bytes rom(4096);
    for (std::size_t i = 0; i < rom.size(); ++i) {
        rom[i] = static_cast<std::uint8_t>(i / 8 + offset);
    }
    return rom;
}

// A text screen in bank 0, screen $0400, characters from the ROM at $1000:
// cell 0 shows code $81 (rows 10000001 in a numbered ROM) in white on blue,
// every other cell a space, in a light blue border. Sprite 0 at X 24, Y 50
// shows one red dot, its dot 23, at window x 23.
c64_pieces text_machine() {
    c64_pieces pieces;
    pieces.port_a = 0x97;
    pieces.port_a_direction = 0x3f;
    pieces.vic_registers[0x11] = 0x1b;
    pieces.vic_registers[0x16] = 0x08;
    pieces.vic_registers[0x18] = 0x14;
    pieces.vic_registers[0x20] = 0x0e;
    pieces.vic_registers[0x21] = 0x06;
    for (std::size_t cell = 0; cell < 1000; ++cell) {
        pieces.ram[0x0400 + cell] = 0x20;
        pieces.color_ram[cell] = 0x01;
    }
    pieces.ram[0x0400] = 0x81;
    pieces.vic_registers[0x15] = 0x01;
    pieces.vic_registers[0x00] = 24;
    pieces.vic_registers[0x01] = 50;
    pieces.vic_registers[0x27] = 0x02;
    pieces.ram[0x0400 + 0x3f8] = 0x80;  // $2000
    pieces.ram[0x2000 + 2] = 0x01;
    return pieces;
}

bytes snapshot_with_rom(const c64_pieces& pieces) {
    return vice_snapshot_file(pieces, vice_header_fields{}, x64sc_vicii_1_2, 1, 2, true);
}

bytes snapshot_without_rom(const c64_pieces& pieces) {
    const vice_header_fields header = classic_x64_header();
    return vice_snapshot_file(pieces, header, x64_vicii_1_1, 0, 2, false);
}

// Whether some VICE installation of this machine holds a character ROM;
// a test that needs none anywhere cannot run then.
bool system_has_rom() {
    return testing::system_has_vice_rom(character_rom_names, character_rom_size);
}

TEST(PngProgram, HelpGoesToStandardOutput) {
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const png_run run = run_png({option});
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.output, usage_text());
        EXPECT_EQ(run.errors, "");
    }
}

TEST(PngProgram, VersionNamesTheProgramAndItsPackage) {
    for (const char* option : {"--version", "-V"}) {
        SCOPED_TRACE(option);
        const png_run run = run_png({option});
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.output, "memlens-png (memlens) 1.2\n");
        EXPECT_EQ(run.errors, "");
    }
}

TEST(PngProgram, AWrongCommandLineExitsWithTwoAndOneLine) {
    const scoped_temp_dir dir;
    memlens_file koala(koala_format);
    put_file(dir.file("in-koala.kla"), koala.bytes());
    const std::string in = dir.file("in-koala.kla");
    const std::string out = dir.file("out.png");
    struct usage_case {
        std::vector<std::string> arguments;
        std::string line;
    };
    const usage_case cases[] = {
        {{}, "expected <input> <output.png>, got 0 file names"},
        {{in}, "expected <input> <output.png>, got 1 file name"},
        {{in, out, out}, "expected <input> <output.png>, got 3 file names"},
        {{"--flip", in, out}, "unknown option '--flip'"},
        {{"-x", in, out}, "unknown option '-x'"},
        {{in, out, "--scale"}, "option '--scale' needs a value"},
        {{"--no-border=1", in, out}, "option '--no-border' takes no value"},
        {{"--scale", "0", in, out}, "--scale takes a whole number from 1 to 16, not '0'"},
        {{"--scale", "17", in, out}, "--scale takes a whole number from 1 to 16, not '17'"},
        {{"--scale", "2x", in, out}, "--scale takes a whole number from 1 to 16, not '2x'"},
        {{"--scale", "", in, out}, "--scale takes a whole number from 1 to 16, not ''"},
        {{"--scale=-1", in, out}, "--scale takes a whole number from 1 to 16, not '-1'"},
        {{"--background", "16", in, out}, "--background takes a whole number from 0 to 15, not '16'"},
        {{"--help=all"}, "option '--help' takes no value"},
        {{"--replay", in, out}, "--replay runs a snapshot's machine; " + in + " is a file that memlens wrote"},
        {{"--kernal", in, in, out}, "--kernal and --basic are the ROMs of --replay, which is not given"},
        {{"--basic", in, in, out}, "--kernal and --basic are the ROMs of --replay, which is not given"},
        {{"--replay", "--no-sprites", in, out},
         "--no-sprites cannot take the sprites out of the frame that --replay runs"},
        {{"--replay", "--drawn", in, out}, "--drawn and --replay are two different frames; give one of them"},
    };
    for (const usage_case& row : cases) {
        SCOPED_TRACE(row.line);
        const png_run run = run_png(row.arguments);
        EXPECT_EQ(run.exit_status, 2);
        // The hint to --help closes every usage line.
        EXPECT_EQ(run.errors, "memlens-png: " + row.line + "; see 'memlens-png --help'\n");
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"in-koala.kla"});
    }
}

TEST(PngProgram, ARefusedInputExitsWithOneLineAndLeavesNoPicture) {
    struct refusal_case {
        const char* name;
        // The input's name in the directory and its bytes; no bytes: no file.
        std::string input;
        bytes content;
        std::vector<std::string> options;
        // Behind "memlens-png: DIR/".
        std::string line;
    };
    memlens_file moved_koala(koala_format);
    moved_koala.bytes()[1] = 0x20;
    c64_pieces pieces = text_machine();
    vice_header_fields plus4;
    plus4.machine = "PLUS4";
    const bytes no_cia2 = joined({vice_header(), c64mem_record(pieces, 1), vicii_record(pieces, x64sc_vicii_1_2)});
    const refusal_case cases[] = {
        {"a missing snapshot", "in.vsf", {}, {}, "in.vsf: cannot open: No such file or directory"},
        {"a missing memlens file", "in-koala.kla", {}, {}, "in-koala.kla: cannot open: No such file or directory"},
        {"a Koala file one byte short",
         "in-koala.kla",
         bytes(10002),
         {},
         "in-koala.kla: a Koala picture file has 10003 bytes, this one has 10002"},
        {"a hires file of a Koala's size",
         "in-hires.hir",
         bytes(10003),
         {},
         "in-hires.hir: a hires picture file has 9003 bytes, this one has 10003"},
        {"a PETSCII file of neither size",
         "in-petscii.bin",
         bytes(3000),
         {},
         "in-petscii.bin: a PETSCII screen file has 4051 or 2003 bytes, this one has 3000"},
        {"an empty sprite set", "in-spriteset.spr", {}, {}, "in-spriteset.spr: cannot open: No such file or directory"},
        {"a sprite set too long",
         "in-spriteset.spr",
         bytes(515),
         {},
         "in-spriteset.spr: a sprite set file has 514 bytes, this one has 515"},
        {"a Koala file loading elsewhere",
         "in-koala.kla",
         moved_koala.bytes(),
         {},
         "in-koala.kla: a Koala picture file loads at $6000, this one at $2000"},
        {"a file of another kind", "in.vsf", bytes(100, 0x41), {}, "in.vsf: not a VICE snapshot"},
        {"a snapshot of another machine",
         "in.vsf",
         vice_snapshot_file(pieces, plus4, x64sc_vicii_1_2, 1, 2, false),
         {},
         "in.vsf: machine \"PLUS4\" is not a C64"},
        {"a snapshot without CIA2", "in.vsf", no_cia2, {}, "in.vsf: no CIA2 record"},
        {"a character ROM of the wrong size",
         "in.vsf",
         snapshot_without_rom(pieces),
         {"--chargen", "rom"},
         "rom: a character ROM has 4096 bytes, this file has 4095"},
        {"a missing character ROM",
         "in.vsf",
         snapshot_without_rom(pieces),
         {"--chargen", "none"},
         "none: cannot open: No such file or directory"},
    };
    for (const refusal_case& row : cases) {
        SCOPED_TRACE(row.name);
        const scoped_temp_dir dir;
        put_file(dir.file("rom"), bytes(4095));
        if (row.content.empty() == false) {
            put_file(dir.file(row.input), row.content);
        }
        const std::vector<std::string> before = entries(dir.path());
        std::vector<std::string> arguments;
        for (const std::string& option : row.options) {
            arguments.push_back(option == "rom" || option == "none" ? dir.file(option) : option);
        }
        arguments.push_back(dir.file(row.input));
        arguments.push_back(dir.file("out.png"));
        const png_run run = run_png(arguments);
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.errors, "memlens-png: " + dir.path() + "/" + row.line + "\n");
        EXPECT_EQ(entries(dir.path()), before);
    }
}

TEST(PngProgram, AnOutputThatCannotBeWrittenLeavesNothingBehind) {
    const scoped_temp_dir dir;
    memlens_file koala(koala_format);
    put_file(dir.file("in-koala.kla"), koala.bytes());
    std::filesystem::create_directory(dir.file("taken.png"));
    struct output_case {
        std::string output;
        std::string line;
    };
    const output_case cases[] = {
        {dir.file("missing/out.png"),
         dir.file("missing/out.png") + ": the folder " + dir.file("missing") + " does not exist"},
        {dir.file("taken.png"), dir.file("taken.png") + ": cannot replace: Is a directory"},
    };
    for (const output_case& row : cases) {
        SCOPED_TRACE(row.output);
        const png_run run = run_png({dir.file("in-koala.kla"), row.output});
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.errors, "memlens-png: " + row.line + "\n");
        EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"in-koala.kla", "taken.png"}));
        EXPECT_TRUE(std::filesystem::is_empty(dir.file("taken.png")));
    }
}

TEST(PngProgram, AFailedRunKeepsTheOldPicture) {
    const scoped_temp_dir dir;
    put_file(dir.file("out.png"), bytes{1, 2, 3});
    put_file(dir.file("in-koala.kla"), bytes(5));
    const png_run run = run_png({dir.file("in-koala.kla"), dir.file("out.png")});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(file_bytes(dir.file("out.png")), (bytes{1, 2, 3}));
}

// The first bytes of every PNG file, which an old picture begins with.
bytes png_head() {
    return bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13};
}

TEST(PngProgram, APictureReplacesTheOldFileWithTheUsualMode) {
    const scoped_temp_dir dir;
    put_file(dir.file("out.png"), png_head());
    memlens_file koala(koala_format);
    put_file(dir.file("in-koala.kla"), koala.bytes());
    const png_run run = run_png({dir.file("in-koala.kla"), dir.file("out.png")});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(picture_in(dir.file("out.png")), indexed_image(320, 200, 0));
    struct stat status {};
    ASSERT_EQ(::stat(dir.file("out.png").c_str(), &status), 0);
    // The test runner's mask is 022 (the launcher sets it).
    EXPECT_EQ(status.st_mode & 0777, 0644u);
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"in-koala.kla", "out.png"}));
}

TEST(PngProgram, OnlyAPictureOrAnEmptyFileIsReplacedUnforcedAndNeverTheInput) {
    struct existing_case {
        const char* name;
        std::vector<std::string> arguments;
        // What stands at the output ("b.vsf", "out") before the run; none for
        // a link or a second name of the input, which the run makes.
        std::optional<bytes> existing;
        // Empty: the picture is written.
        std::string line;
    };
    const bytes snapshot = snapshot_with_rom(text_machine());
    const std::string kept = "not replaced: it is a VICE snapshot (-f or --force replaces it)";
    const std::string is_input = "not replaced: it is the input file";
    const existing_case cases[] = {
        {"a second snapshot (memlens-png *.vsf)", {"a.vsf", "b.vsf"}, snapshot, "b.vsf: " + kept},
        {"a second snapshot, forced", {"-f", "a.vsf", "b.vsf"}, snapshot, ""},
        {"a file that is not a picture",
         {"a.vsf", "out"},
         bytes{'n', 'o', 't', 'e', 's'},
         "out: not replaced: it is neither a PNG nor a GIF picture (-f or --force replaces it)"},
        {"a file that is not a picture, --force", {"a.vsf", "--force", "out"}, bytes{'n', 'o', 't', 'e', 's'}, ""},
        {"an old picture", {"a.vsf", "out"}, png_head(), ""},
        {"an old GIF", {"a.vsf", "out"}, bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, ""},
        {"a second snapshot as an animation", {"--frames", "2", "a.vsf", "b.vsf"}, snapshot, "b.vsf: " + kept},
        {"an empty file", {"a.vsf", "out"}, bytes{}, ""},
        {"the input", {"a.vsf", "a.vsf"}, std::nullopt, "a.vsf: " + is_input},
        {"the input, forced", {"-f", "a.vsf", "a.vsf"}, std::nullopt, "a.vsf: " + is_input},
        {"a second name of the input", {"-f", "a.vsf", "hard"}, std::nullopt, "hard: " + is_input},
        {"a link to the input", {"-f", "a.vsf", "link"}, std::nullopt, "link: " + is_input},
    };
    for (const existing_case& each : cases) {
        SCOPED_TRACE(each.name);
        const scoped_temp_dir dir;
        put_file(dir.file("a.vsf"), snapshot);
        const std::string output = each.arguments.back();
        if (each.existing.has_value()) {
            put_file(dir.file(output), *each.existing);
        } else if (output == "hard") {
            ASSERT_EQ(::link(dir.file("a.vsf").c_str(), dir.file("hard").c_str()), 0);
        } else if (output == "link") {
            ASSERT_EQ(::symlink("a.vsf", dir.file("link").c_str()), 0);
        }
        const bytes before = file_bytes(dir.file(output));
        std::vector<std::string> arguments;
        for (const std::string& argument : each.arguments) {
            const bool is_word = argument.starts_with('-') || argument == "2";
            arguments.push_back(is_word ? argument : dir.file(argument));
        }
        const png_run run = run_png(arguments);
        if (each.line.empty()) {
            EXPECT_EQ(run.exit_status, 0) << run.errors;
            EXPECT_EQ(file_bytes(dir.file(output)).size() > 8 && file_bytes(dir.file(output))[1] == 'P', true);
        } else {
            EXPECT_EQ(run.exit_status, 1);
            EXPECT_EQ(run.errors, "memlens-png: " + dir.file(each.line) + "\n");
            EXPECT_EQ(file_bytes(dir.file(output)), before);
        }
        EXPECT_EQ(file_bytes(dir.file("a.vsf")), snapshot);
    }
}

TEST(PngProgram, ASnapshotIsDrawnWithItsOwnRomAndSprites) {
    const scoped_temp_dir dir;
    c64_pieces pieces = text_machine();
    pieces.character_rom = numbered_rom();
    put_file(dir.file("in.vsf"), snapshot_with_rom(pieces));
    const png_run run = run_png({dir.file("in.vsf"), dir.file("out.png")});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, "");
    const indexed_image frame = picture_in(dir.file("out.png"));
    ASSERT_EQ(frame.width, 384u);
    ASSERT_EQ(frame.height, 272u);
    EXPECT_EQ(pixel_text(frame, 30, 35, 10), "ee16666661");
    // Sprite 0's dot 23 at window x 23.
    EXPECT_EQ(pixel_text(frame, 32 + 22, 35, 3), "626");
}

TEST(PngProgram, BareSpritelessAndScaledPictures) {
    const scoped_temp_dir dir;
    c64_pieces pieces = text_machine();
    pieces.character_rom = numbered_rom();
    put_file(dir.file("in.vsf"), snapshot_with_rom(pieces));
    ASSERT_EQ(run_png({"--no-border", dir.file("in.vsf"), dir.file("bare.png")}).exit_status, 0);
    const indexed_image bare = picture_in(dir.file("bare.png"));
    ASSERT_EQ(bare.width, 320u);
    ASSERT_EQ(bare.height, 200u);
    EXPECT_EQ(pixel_text(bare, 0, 0, 8), "16666661");
    EXPECT_EQ(pixel_text(bare, 22, 0, 3), "626");
    ASSERT_EQ(run_png({"--no-sprites", dir.file("in.vsf"), dir.file("plain.png")}).exit_status, 0);
    EXPECT_EQ(pixel_text(picture_in(dir.file("plain.png")), 32 + 22, 35, 3), "666");
    ASSERT_EQ(run_png({"--scale", "2", dir.file("in.vsf"), dir.file("large.png")}).exit_status, 0);
    const indexed_image large = picture_in(dir.file("large.png"));
    ASSERT_EQ(large.width, 768u);
    ASSERT_EQ(large.height, 544u);
    EXPECT_EQ(pixel_text(large, 62, 70, 6), "ee1166");
    EXPECT_EQ(pixel_text(large, 62, 71, 6), "ee1166");
}

TEST(PngProgram, TheSnapshotsRomWinsOverAGivenOneWithANote) {
    const scoped_temp_dir dir;
    c64_pieces pieces = text_machine();
    pieces.character_rom = numbered_rom();
    put_file(dir.file("in.vsf"), snapshot_with_rom(pieces));
    put_file(dir.file("rom"), bytes(4096, 0xff));
    const png_run run = run_png({"--chargen", dir.file("rom"), dir.file("in.vsf"), dir.file("out.png")});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, "memlens-png: " + dir.file("in.vsf") +
                              ": drawn with the snapshot's own character ROM, not with " + dir.file("rom") + "\n");
    EXPECT_EQ(pixel_text(picture_in(dir.file("out.png")), 32, 35, 8), "16666661");
}

TEST(PngProgram, AGivenRomStandsInForAMissingOne) {
    const scoped_temp_dir dir;
    put_file(dir.file("in.vsf"), snapshot_without_rom(text_machine()));
    put_file(dir.file("rom"), numbered_rom(0x10));
    const png_run run = run_png({"--chargen", dir.file("rom"), dir.file("in.vsf"), dir.file("out.png")});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, "");
    // Code $81 of a ROM numbered from $10: rows $91.
    EXPECT_EQ(pixel_text(picture_in(dir.file("out.png")), 32, 35, 8), "16616661");
}

TEST(PngProgram, TheRomIsFoundInTheUsersViceFolder) {
    struct folder_case {
        const char* name;
        bool sets_xdg;
        std::string folder;
        std::string file;
    };
    const folder_case cases[] = {
        {"XDG_DATA_HOME", true, "data/vice/C64", "chargen"},
        {"HOME", false, "home/.local/share/vice/C64", "chargen-901225-01.bin"},
    };
    for (const folder_case& row : cases) {
        SCOPED_TRACE(row.name);
        const scoped_temp_dir dir;
        put_file(dir.file("in.vsf"), snapshot_without_rom(text_machine()));
        std::filesystem::create_directories(dir.file(row.folder));
        put_file(dir.file(row.folder + "/" + row.file), numbered_rom(0x10));
        // A file of another size is passed over.
        if (row.file != "chargen") {
            put_file(dir.file(row.folder + "/chargen"), bytes(2048, 0xff));
        }
        png_run_options options;
        options.arguments = {dir.file("in.vsf"), dir.file("out.png")};
        options.home = dir.file("home");
        if (row.sets_xdg) {
            options.xdg_data_home = dir.file("data");
        }
        const png_run run = run_png(options);
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(pixel_text(picture_in(dir.file("out.png")), 32, 35, 8), "16616661");
    }
}

TEST(PngProgram, WithoutAnyRomTextCellsAreBlocksAndANoteSaysWhy) {
    if (system_has_rom()) {
        GTEST_SKIP() << "a VICE installation of this machine holds a character ROM";
    }
    const scoped_temp_dir dir;
    put_file(dir.file("in.vsf"), snapshot_without_rom(text_machine()));
    const png_run run = run_png({dir.file("in.vsf"), dir.file("out.png")});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, "memlens-png: " + dir.file("in.vsf") +
                              ": no character ROM (no C64ROM record, no --chargen FILE, none in a VICE data folder): "
                              "the text cells that need it are drawn as blocks\n");
    EXPECT_EQ(pixel_text(picture_in(dir.file("out.png")), 30, 35, 12), "ee1111111166");
}

TEST(PngProgram, EachMemlensFileIsDrawn) {
    const scoped_temp_dir dir;
    memlens_file koala(koala_format);
    koala.at(file_part::bitmap, 0) = 0x1b;
    koala.at(file_part::screen_matrix, 0) = 0x25;
    koala.at(file_part::color_ram, 0) = 0x07;
    koala.at(file_part::background_color, 0) = 0x06;
    put_file(dir.file("a-koala.kla"), koala.bytes());
    memlens_file hires(hires_format);
    hires.at(file_part::bitmap, 0) = 0xc3;
    hires.at(file_part::screen_matrix, 0) = 0x1e;
    put_file(dir.file("a-hires.hir"), hires.bytes());
    memlens_file petscii(petscii_format);
    petscii.at(file_part::character_set, 8) = 0xa5;
    petscii.at(file_part::screen_matrix, 0) = 0x01;
    petscii.at(file_part::color_ram, 0) = 0x01;
    put_file(dir.file("a-petscii.bin"), petscii.bytes());
    memlens_file sprites(sprite_set_format);
    sprites.at(file_part::sprite, 0, 1) = 0xc0;
    put_file(dir.file("a-spriteset.spr"), sprites.bytes());
    struct file_case {
        std::string input;
        std::vector<std::string> options;
        std::size_t width;
        std::size_t height;
        std::size_t x;
        std::size_t y;
        std::string pixels;
    };
    const file_case cases[] = {
        {"a-koala.kla", {}, 320, 200, 0, 0, "66225577"},
        // Options for snapshots leave the files' pictures as they are.
        {"a-koala.kla", {"--no-border", "--no-sprites"}, 320, 200, 0, 0, "66225577"},
        {"a-hires.hir", {}, 320, 200, 0, 0, "11eeee11"},
        {"a-petscii.bin", {}, 320, 200, 0, 0, "10100101"},
        {"a-petscii.bin", {"--background", "6"}, 320, 200, 0, 0, "16166161"},
        {"a-spriteset.spr", {}, 201, 23, 25, 1, "b110"},
        {"a-spriteset.spr", {"--background", "1", "--scale", "2"}, 402, 46, 50, 2, "bb000011"},
    };
    for (const file_case& row : cases) {
        SCOPED_TRACE(row.input + " " + std::to_string(row.options.size()));
        std::vector<std::string> arguments = row.options;
        arguments.push_back(dir.file(row.input));
        arguments.push_back(dir.file("out.png"));
        const png_run run = run_png(arguments);
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.errors, "");
        const indexed_image picture = picture_in(dir.file("out.png"));
        EXPECT_EQ(picture.width, row.width);
        EXPECT_EQ(picture.height, row.height);
        EXPECT_EQ(pixel_text(picture, row.x, row.y, row.pixels.size()), row.pixels);
    }
}

TEST(PngProgram, APetsciiScreenWithoutItsFontUsesTheRomHalfChosen) {
    const scoped_temp_dir dir;
    memlens_file petscii(petscii_without_character_set_format);
    petscii.at(file_part::screen_matrix, 0) = 0x41;
    petscii.at(file_part::color_ram, 0) = 0x02;
    put_file(dir.file("a-petscii.bin"), petscii.bytes());
    // Rows of the first half $f0, of the second $0f.
    bytes rom(4096, 0xf0);
    std::fill(rom.begin() + 2048, rom.end(), 0x0f);
    put_file(dir.file("rom"), rom);
    const png_run upper = run_png({"--chargen", dir.file("rom"), dir.file("a-petscii.bin"), dir.file("up.png")});
    EXPECT_EQ(upper.exit_status, 0);
    EXPECT_EQ(upper.errors, "");
    EXPECT_EQ(pixel_text(picture_in(dir.file("up.png")), 0, 0, 8), "22220000");
    const png_run lower =
        run_png({"--lower-case", "--chargen", dir.file("rom"), dir.file("a-petscii.bin"), dir.file("low.png")});
    EXPECT_EQ(lower.exit_status, 0);
    EXPECT_EQ(pixel_text(picture_in(dir.file("low.png")), 0, 0, 8), "00002222");
}

TEST(PngProgram, APetsciiScreenWithoutFontOrRomIsBlocksWithANote) {
    if (system_has_rom()) {
        GTEST_SKIP() << "a VICE installation of this machine holds a character ROM";
    }
    const scoped_temp_dir dir;
    memlens_file petscii(petscii_without_character_set_format);
    petscii.at(file_part::screen_matrix, 0) = 0x41;
    petscii.at(file_part::screen_matrix, 1) = 0x20;
    petscii.at(file_part::color_ram, 0) = 0x02;
    put_file(dir.file("a-petscii.bin"), petscii.bytes());
    const png_run run = run_png({dir.file("a-petscii.bin"), dir.file("out.png")});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, "memlens-png: " + dir.file("a-petscii.bin") +
                              ": no character ROM for a screen without its character set (no --chargen FILE, none "
                              "in a VICE data folder): the cells are drawn as blocks\n");
    EXPECT_EQ(pixel_text(picture_in(dir.file("out.png")), 0, 0, 16), "2222222200000000");
}

}  // namespace
}  // namespace memlens
