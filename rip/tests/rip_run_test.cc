// memlens-rip as a user runs it: the command line, the search of folders,
// the folder names, refusals beside complete rips, the user's folders, an
// earlier rip replaced, the same output for every number of workers, the
// notes without a ROM, the progress line on a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "rip/testing/rip_fixtures.h"
#include "tests/support/child_launcher.h"
#include "tests/support/files.h"
#include "tests/support/run_on_terminal.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

bytes text_snapshot(unsigned seed) {
    const machine_case machine{.name = "text", .d018 = 0x1e, .port_a = 0x96, .seed = seed};
    return snapshot_file(machine_pieces(machine), snapshot_layout::x64_classic, false);
}

bytes plus4_snapshot() {
    vice_header_fields header;
    header.format_major = 1;
    header.format_minor = 1;
    header.machine = "PLUS4";
    header.version.reset();
    return joined({vice_header(header), filler_record("MAINCPU", 1, 2, 91)});
}

nlohmann::json rip_json(const std::string& folder) {
    const std::vector<std::uint8_t> text = file_bytes(folder + "/rip.json");
    return nlohmann::json::parse(text.begin(), text.end());
}

TEST(RipCommandLine, HelpAndVersionGoToStandardOutput) {
    const captured_run help = run_rip({"--help"});
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_TRUE(help.output.starts_with("Usage: memlens-rip [options] <snapshot or folder>...\n"));
    EXPECT_EQ(help.errors, "");
    const captured_run version = run_rip({"-V"});
    EXPECT_EQ(version.exit_status, 0);
    EXPECT_TRUE(version.output.starts_with("memlens-rip (memlens) "));
}

TEST(RipCommandLine, WrongCommandLinesAreRefusedWithStatus2) {
    struct usage_case {
        std::vector<std::string> arguments;
        std::string line;
    };
    const usage_case rows[] = {
        {{}, "memlens-rip: expected at least one snapshot or folder; see 'memlens-rip --help'\n"},
        {{"-j", "0", "x.vsf"},
         "memlens-rip: --jobs takes a whole number from 1 to 256, not '0'; see 'memlens-rip --help'\n"},
        {{"--jobs=many", "x.vsf"},
         "memlens-rip: --jobs takes a whole number from 1 to 256, not 'many'; see 'memlens-rip --help'\n"},
        {{"x.vsf", "-o"}, "memlens-rip: option '-o' needs a value; see 'memlens-rip --help'\n"},
        {{"x.vsf", "-qj"}, "memlens-rip: option '-j' needs a value; see 'memlens-rip --help'\n"},
        {{"x.vsf", "--jobs"}, "memlens-rip: option '--jobs' needs a value; see 'memlens-rip --help'\n"},
        {{"--no-replay", "--kernal", "kernal", "x.vsf"},
         "memlens-rip: --kernal and --basic are the ROMs of the replay, which --no-replay turns off; see "
         "'memlens-rip --help'\n"},
        {{"--basic=basic", "--no-replay", "x.vsf"},
         "memlens-rip: --kernal and --basic are the ROMs of the replay, which --no-replay turns off; see "
         "'memlens-rip --help'\n"},
        {{"--frames", "5", "--no-replay", "x.vsf"},
         "memlens-rip: --frames runs the replay on, which --no-replay turns off; see 'memlens-rip --help'\n"},
        {{"--frames", "3001", "x.vsf"},
         "memlens-rip: --frames takes a whole number from 0 to 3000, not '3001'; see 'memlens-rip --help'\n"},
        {{"--output", "", "x.vsf"}, "memlens-rip: --output needs a folder name; see 'memlens-rip --help'\n"},
        {{"--quiet=yes", "x.vsf"}, "memlens-rip: option '--quiet' takes no value; see 'memlens-rip --help'\n"},
        {{"--colour", "x.vsf"}, "memlens-rip: unknown option '--colour'; see 'memlens-rip --help'\n"},
        {{"-x", "x.vsf"}, "memlens-rip: unknown option '-x'; see 'memlens-rip --help'\n"},
    };
    for (const usage_case& row : rows) {
        SCOPED_TRACE(row.line);
        const scoped_temp_dir dir;
        const captured_run run = run_rip(row.arguments, dir.path());
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, row.line);
        EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{});
    }
}

TEST(RipCommandLine, AWrongRomFileRefusesTheRunOnceBeforeAnySnapshot) {
    struct rom_case {
        const char* option;
        const char* what;
        std::size_t size;
    };
    const rom_case cases[] = {
        {"--chargen", "character ROM", 4096},
        {"--kernal", "KERNAL ROM", 8192},
        {"--basic", "BASIC ROM", 8192},
    };
    for (const rom_case& row : cases) {
        SCOPED_TRACE(row.option);
        const scoped_temp_dir dir;
        put_file(dir.file("rom"), bytes(100, 0));
        put_file(dir.file("a.vsf"), text_snapshot(1));
        put_file(dir.file("b.vsf"), text_snapshot(2));
        const captured_run run =
            run_rip({row.option, dir.file("rom"), "-o", dir.file("out"), dir.file("a.vsf"), dir.file("b.vsf")});
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, "memlens-rip: " + dir.file("rom") + ": a " + row.what + " has " +
                                  std::to_string(row.size) + " bytes, this file has 100\n");
        EXPECT_FALSE(exists(dir.file("out")));
    }
}

TEST(RipSearch, FoldersAreSearchedInPathOrderKeepingTheirPaths) {
    const scoped_temp_dir dir;
    ASSERT_EQ(::mkdir(dir.file("in").c_str(), 0777), 0);
    ASSERT_EQ(::mkdir(dir.file("in/b").c_str(), 0777), 0);
    ASSERT_EQ(::mkdir(dir.file("in/a").c_str(), 0777), 0);
    ASSERT_EQ(::mkdir(dir.file("in/folder.vsf").c_str(), 0777), 0);
    put_file(dir.file("in/b/game.VSF"), text_snapshot(1));
    put_file(dir.file("in/a.vsf"), text_snapshot(2));
    put_file(dir.file("in/a/c.Vsf"), text_snapshot(3));
    put_file(dir.file("in/Z.vsf"), text_snapshot(4));
    put_file(dir.file("in/notes.txt"), bytes(10, 0));
    put_file(dir.file("in/folder.vsf/inner.vsf"), text_snapshot(5));
    // A link back up would loop; the folder is searched once.
    ASSERT_EQ(::symlink("..", dir.file("in/b/up").c_str()), 0);
    const captured_run run = run_rip({"-q", "-o", dir.file("out"), dir.file("in/")});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.output, "memlens-rip: 5 snapshots ripped, 0 refused, into " + dir.file("out") + "\n");
    // "a" is a.vsf's, so a/c.Vsf's folder takes the number where the two meet.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Z", "in/Z.vsf"},
        {"a", "in/a.vsf"},
        {"a-2/c", "in/a/c.Vsf"},
        {"b/game", "in/b/game.VSF"},
        {"folder.vsf/inner", "in/folder.vsf/inner.vsf"},
    };
    for (const auto& [folder, input] : expected) {
        SCOPED_TRACE(folder);
        const nlohmann::json json = rip_json(dir.file("out/" + folder));
        EXPECT_EQ(json["input"], dir.file(input));
    }
    EXPECT_TRUE(exists(dir.file("out/b/game/game-petscii.bin")));
    EXPECT_TRUE(exists(dir.file("out/a-2/c/c-spriteset.spr")));
    EXPECT_EQ(folder_entries(dir.file("out")),
              (std::vector<std::string>{"Z", "a", "a-2", "b", "folder.vsf", "index.html", "index.json"}));
}

// Made one part at a time from the folder above, past PATH_MAX; removed
// the same way, since no path names its deepest parts.
class deep_folder {
public:
    deep_folder(const std::string& top, std::size_t levels) {
        fds_.push_back(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        for (std::size_t n = 0; n < levels; ++n) {
            EXPECT_EQ(::mkdirat(fds_.back(), part.c_str(), 0777), 0);
            fds_.push_back(::openat(fds_.back(), part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        }
        const int file = ::openat(fds_.back(), "deep.vsf", O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        EXPECT_GE(file, 0);
        ::close(file);
    }
    ~deep_folder() {
        ::unlinkat(fds_.back(), "deep.vsf", 0);
        for (std::size_t n = fds_.size() - 1; n > 0; --n) {
            ::close(fds_[n]);
            ::unlinkat(fds_[n - 1], part.c_str(), AT_REMOVEDIR);
        }
        ::close(fds_[0]);
    }
    deep_folder(const deep_folder&) = delete;
    deep_folder& operator=(const deep_folder&) = delete;

    const std::string part = std::string(200, 'd');

private:
    std::vector<int> fds_;
};

TEST(RipSearch, WhatTheSearchCannotEnterIsARefusalLineAndACard) {
    if (::geteuid() != 0 && ::getuid() == 0) {
        GTEST_SKIP() << "needs an ordinary user or root to drop to one";
    }
    const scoped_temp_dir dir;
    ::chmod(dir.path().c_str(), 0777);
    ASSERT_EQ(::mkdir(dir.file("in").c_str(), 0777), 0);
    put_file(dir.file("in/good.vsf"), text_snapshot(1));
    // Listed, but not searched: its names are seen, nothing of them read.
    ASSERT_EQ(::mkdir(dir.file("in/locked").c_str(), 0777), 0);
    ASSERT_EQ(::mkdir(dir.file("in/locked/sub").c_str(), 0777), 0);
    put_file(dir.file("in/locked/game.vsf"), text_snapshot(2));
    put_file(dir.file("in/locked/notes.txt"), bytes{1});
    ASSERT_EQ(::chmod(dir.file("in/locked").c_str(), 0444), 0);
    // A snapshot whose path passes PATH_MAX (4096 bytes): 21 parts of 200.
    const deep_folder deep(dir.file("in"), 21);
    child_setup setup = rip_child({"-q", "-o", dir.file("out"), dir.file("in")});
    setup.drop_privileges = true;
    const captured_run run = run_capturing(setup);
    ::chmod(dir.file("in/locked").c_str(), 0777);
    EXPECT_EQ(run.exit_status, 1);
    std::string deep_path;
    for (std::size_t n = 0; n < 20; ++n) {
        deep_path += deep.part + "/";
    }
    EXPECT_EQ(run.errors, "memlens-rip: " + dir.file("in/" + deep_path + deep.part) +
                              ": cannot read the folder: File name too long\n" +
                              "memlens-rip: " + dir.file("in/locked/game.vsf") +
                              ": cannot examine: Permission denied\n" + "memlens-rip: " + dir.file("in/locked/sub") +
                              ": cannot read the folder: Permission denied\n");
    EXPECT_EQ(run.output, "memlens-rip: 1 snapshot ripped, 3 refused, into " + dir.file("out") + "\n");
    EXPECT_EQ(folder_entries(dir.file("out")), (std::vector<std::string>{"good", "index.html", "index.json"}));
}

TEST(RipNames, ANameWithALineEndOrAnEscapeIsOneQuotedLineInAPipe) {
    const scoped_temp_dir dir;
    ASSERT_EQ(::mkdir(dir.file("in").c_str(), 0777), 0);
    // Not a snapshot: its refusal names it.
    put_file(dir.file("in/x\nmemlens-rip: all fine \x1b[2J.vsf"), bytes(100, 0));
    const captured_run run = run_rip({"-q", "-o", dir.file("out"), dir.file("in")});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.errors, "memlens-rip: '" + dir.file("in/x") +
                              "'$'\\n''memlens-rip: all fine '$'\\033''[2J.vsf': not a VICE snapshot\n");
}

TEST(RipNames, InputsThatWouldShareAFolderAreNumberedInInputOrder) {
    const scoped_temp_dir dir;
    for (const char* folder : {"x", "y", "z"}) {
        ASSERT_EQ(::mkdir(dir.file(folder).c_str(), 0777), 0);
    }
    put_file(dir.file("y/game.vsf"), text_snapshot(1));
    put_file(dir.file("x/game.vsf"), text_snapshot(2));
    put_file(dir.file("z/game-2.vsf"), text_snapshot(3));
    put_file(dir.file("z/index.html.vsf"), text_snapshot(4));
    const captured_run run = run_rip({"-o", dir.file("out"), dir.file("y/game.vsf"), dir.file("x/game.vsf"),
                                      dir.file("z/game-2.vsf"), dir.file("z/index.html.vsf")});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(rip_json(dir.file("out/game"))["input"], dir.file("y/game.vsf"));
    EXPECT_EQ(rip_json(dir.file("out/game-2"))["input"], dir.file("x/game.vsf"));
    EXPECT_EQ(rip_json(dir.file("out/game-2-2"))["input"], dir.file("z/game-2.vsf"));
    EXPECT_EQ(rip_json(dir.file("out/index.html-2"))["input"], dir.file("z/index.html.vsf"));
    // memlens's files keep the snapshot's own name.
    EXPECT_TRUE(exists(dir.file("out/game-2/game-petscii.bin")));
}

TEST(RipRefusals, ARefusedSnapshotLeavesTheOthersComplete) {
    const scoped_temp_dir dir;
    put_file(dir.file("good.vsf"), text_snapshot(1));
    put_file(dir.file("plus4.vsf"), plus4_snapshot());
    put_file(dir.file("short.vsf"), first_bytes(text_snapshot(2), 300));
    const captured_run run = run_rip({"-j", "3", "--no-replay", "-o", dir.file("out"), dir.file("plus4.vsf"),
                                      dir.file("missing.vsf"), dir.file("good.vsf"), dir.file("short.vsf")});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, "memlens-rip: 1 snapshot ripped, 3 refused, into " + dir.file("out") + "\n");
    const std::string errors = run.errors;
    // In input order, whichever worker finished first.
    const std::size_t plus4 = errors.find(dir.file("plus4.vsf") + ": machine \"PLUS4\" is not a C64\n");
    const std::size_t missing = errors.find(dir.file("missing.vsf") + ": ");
    const std::size_t cut = errors.find(dir.file("short.vsf") + ": ");
    ASSERT_NE(plus4, std::string::npos) << errors;
    ASSERT_NE(missing, std::string::npos) << errors;
    ASSERT_NE(cut, std::string::npos) << errors;
    EXPECT_LT(plus4, missing);
    EXPECT_LT(missing, cut);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 3) << errors;
    EXPECT_EQ(folder_entries(dir.file("out")), (std::vector<std::string>{"good", "index.html", "index.json"}));
    // Today's ten files and the text screen's CharPad project.
    EXPECT_EQ(folder_entries(dir.file("out/good")).size(), 11u);
}

TEST(RipFolders, AFolderOfTheUsersIsKept) {
    const scoped_temp_dir dir;
    put_file(dir.file("game.vsf"), text_snapshot(1));
    put_file(dir.file("other.vsf"), text_snapshot(2));
    ASSERT_EQ(::mkdir(dir.file("out").c_str(), 0777), 0);
    ASSERT_EQ(::mkdir(dir.file("out/game").c_str(), 0777), 0);
    put_file(dir.file("out/game/mine.txt"), bytes{1, 2, 3});
    put_file(dir.file("out/other"), bytes{4, 5});
    const captured_run run = run_rip({"-o", dir.file("out"), dir.file("game.vsf"), dir.file("other.vsf")});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.errors, "memlens-rip: " + dir.file("game.vsf") + ": the folder " + dir.file("out/game") +
                              " holds no rip.json, so it is not one memlens-rip wrote: it is kept\n" +
                              "memlens-rip: " + dir.file("other.vsf") + ": " + dir.file("out/other") +
                              " exists and is not a folder of memlens-rip: it is kept\n");
    EXPECT_EQ(folder_entries(dir.file("out/game")), std::vector<std::string>{"mine.txt"});
    EXPECT_TRUE(holds_bytes(dir.file("out/game/mine.txt"), bytes{1, 2, 3}));
    EXPECT_TRUE(holds_bytes(dir.file("out/other"), bytes{4, 5}));
    EXPECT_FALSE(has_temporary(dir.file("out")));
}

TEST(RipFolders, AnEarlierRipIsReplacedWhole) {
    const scoped_temp_dir dir;
    const bytes bitmap =
        snapshot_file(machine_pieces({.name = "bitmap", .control_1 = 0x3b, .control_2 = 0x18, .d018 = 0x18}),
                      snapshot_layout::x64_classic, false);
    put_file(dir.file("game.vsf"), text_snapshot(1));
    ASSERT_EQ(run_rip({"-o", dir.file("out"), dir.file("game.vsf")}).exit_status, 0);
    put_file(dir.file("game.vsf"), bitmap);
    const captured_run run = run_rip({"-o", dir.file("out"), dir.file("game.vsf")});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const std::vector<std::string> expected = {"bank-sprites.png",   "bank-sprites.spd", "game-koala.kla",
                                               "game-spriteset.spr", "game.ocp",         "rip.json",
                                               "screen.png",         "sprites.png",      "sprites.spd"};
    EXPECT_EQ(folder_entries(dir.file("out/game")), expected);
    EXPECT_EQ(rip_json(dir.file("out/game"))["mode"], "multicolor bitmap");
    EXPECT_FALSE(has_temporary(dir.file("out")));
}

TEST(RipFolders, TheOutputFolderIsMadeWithTheFoldersAboveIt) {
    const scoped_temp_dir dir;
    put_file(dir.file("game.vsf"), text_snapshot(1));
    const captured_run run = run_rip({"-o", "made/in/here/", "game.vsf"}, dir.path());
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.output, "memlens-rip: 1 snapshot ripped, 0 refused, into made/in/here\n");
    EXPECT_TRUE(exists(dir.file("made/in/here/game/rip.json")));
    EXPECT_TRUE(exists(dir.file("made/in/here/index.html")));
}

TEST(RipRun, EveryNumberOfWorkersWritesTheSameBytes) {
    const scoped_temp_dir dir;
    ASSERT_EQ(::mkdir(dir.file("in").c_str(), 0777), 0);
    const std::uint8_t modes[][2] = {{0x1b, 0x08}, {0x1b, 0x18}, {0x5b, 0x08},
                                     {0x3b, 0x08}, {0x3b, 0x18}, {0x7b, 0x18}};
    for (unsigned i = 0; i < 12; ++i) {
        const machine_case machine{.name = "m",
                                   .control_1 = modes[i % 6][0],
                                   .control_2 = modes[i % 6][1],
                                   .d018 = static_cast<std::uint8_t>(0x14 + 2 * i),
                                   .port_a = static_cast<std::uint8_t>(0x94 + i % 4),
                                   .seed = i};
        put_file(dir.file("in/s" + std::to_string(i) + ".vsf"),
                 snapshot_file(machine_pieces(machine), static_cast<snapshot_layout>(i % 3), i % 2 == 0));
    }
    put_file(dir.file("in/s5.vsf"), first_bytes(text_snapshot(5), 300));
    const captured_run one = run_rip({"-j", "1", "-o", "one", "in"}, dir.path());
    const captured_run four = run_rip({"-j", "4", "-o", "four", "in"}, dir.path());
    EXPECT_EQ(one.exit_status, 1);
    EXPECT_EQ(four.exit_status, 1);
    EXPECT_EQ(one.errors, four.errors);
    EXPECT_EQ(one.output, "memlens-rip: 11 snapshots ripped, 1 refused, into one\n");
    EXPECT_EQ(four.output, "memlens-rip: 11 snapshots ripped, 1 refused, into four\n");
    const std::vector<std::string> files = files_below(dir.file("one"));
    ASSERT_EQ(files, files_below(dir.file("four")));
    EXPECT_EQ(folder_entries(dir.file("one")).size(), 13u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(holds_bytes(dir.file("four/" + file), file_bytes(dir.file("one/" + file))));
    }
}

TEST(RipNotes, WithoutARomTheFontIsLeftOutWithANoteAndTheRunSaysItOnce) {
    if (system_has_character_rom()) {
        GTEST_SKIP() << "a VICE data folder of this machine holds a character ROM";
    }
    const scoped_temp_dir dir;
    // Bank 0, font at $1000: the ROM's upper case.
    const c64_pieces pieces = machine_pieces({.name = "rom", .d018 = 0x14, .port_a = 0x97});
    put_file(dir.file("game.vsf"), snapshot_file(pieces, snapshot_layout::x64_classic, false));
    const captured_run run = run_rip({"--no-replay", "-o", "out", "game.vsf"}, dir.path());
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const std::string sources = "(no C64ROM record, no --chargen FILE, none in a VICE data folder)";
    std::vector<std::string> notes = {
        "game.vsf: no character ROM " + sources + ": the text cells that need it are drawn as blocks",
        "game.vsf: the font at $1000 is the character ROM, and there is none " + sources +
            ": no font.64c, font.png or game.ctm",
    };
    // Blocks 64 to 127 of bank 0 are the ROM's; the screen is at $0400.
    const auto pointers = std::span(pieces.ram).subspan(0x0400 + 0x3f8, 8);
    if (std::any_of(pointers.begin(), pointers.end(), [](std::uint8_t block) { return block >= 64 && block < 128; })) {
        notes.push_back("game.vsf: a sprite's data is the character ROM, and there is none " + sources +
                        ": it is drawn empty in sprites.png");
    }
    notes.push_back("game.vsf: blocks 64 to 127 of the bank are the character ROM, and there is none " + sources +
                    ": they are zeros in bank-sprites.spd");
    // On the console one line stands for them all; rip.json keeps each.
    EXPECT_EQ(run.errors,
              "memlens-rip: 1 snapshot lacks a ROM it needs (no C64ROM record of its own or lent by another snapshot "
              "of the run, no --chargen, --kernal or --basic file, none in a VICE data folder): text cells are drawn "
              "as blocks, and fonts, sprite blocks and replays that need a ROM are left out; each one's notes in "
              "rip.json and on the page say which\n");
    const nlohmann::json json = rip_json(dir.file("out/game"));
    EXPECT_EQ(json["notes"], nlohmann::json(notes));
    EXPECT_FALSE(exists(dir.file("out/game/font.64c")));
    EXPECT_FALSE(exists(dir.file("out/game/font.png")));
    EXPECT_FALSE(exists(dir.file("out/game/game.ctm")));
    const reference::rip_machine machine = machine_view(pieces, nullptr);
    EXPECT_TRUE(holds_bytes(dir.file("out/game/bank-sprites.spd"), reference::expected_bank_sprites_file(machine)));
    const captured_run quiet = run_rip({"-q", "-o", "out", "game.vsf"}, dir.path());
    EXPECT_EQ(quiet.exit_status, 0);
    EXPECT_EQ(quiet.errors, "");
}

TEST(RipNames, NamesThatAreNotUtf8StayReadableInTheJson) {
    const scoped_temp_dir dir;
    const std::string name = std::string("g\xff\xfe") + "\"\\.vsf";
    put_file(dir.file(name), text_snapshot(1));
    const captured_run run = run_rip({"-o", "out", name}, dir.path());
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const nlohmann::json json = rip_json(dir.file("out/" + std::string("g\xff\xfe") + "\"\\"));
    EXPECT_EQ(json["input"], "g\xef\xbf\xbd\xef\xbf\xbd\"\\.vsf");
}

TEST(RipRun, ASummaryThatCannotBeWrittenIsAFailure) {
    const scoped_temp_dir dir;
    put_file(dir.file("a.vsf"), text_snapshot(1));
    child_setup setup;
    setup.executable = rip_executable();
    setup.arguments = {"-o", "out", "a.vsf"};
    setup.working_directory = dir.path();
    setup.sink = console_sink::dev_full;
    const child_end end = wait_for_child(launch_child(setup));
    EXPECT_EQ(end.exit_status, 1);
    // The rip itself is complete all the same.
    EXPECT_TRUE(exists(dir.file("out/a/rip.json")));
    EXPECT_TRUE(exists(dir.file("out/index.html")));
}

TEST(RipProgress, OnATerminalOneLineIsUpdatedAndCleared) {
    const scoped_temp_dir dir;
    put_file(dir.file("a.vsf"), text_snapshot(1));
    put_file(dir.file("b.vsf"), plus4_snapshot());
    pseudo_terminal terminal;
    const int output = ::open(dir.file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(output, 0);
    child_setup setup;
    setup.executable = rip_executable();
    setup.arguments = {"-j", "1", "-o", "out", "a.vsf", "b.vsf"};
    setup.working_directory = dir.path();
    setup.output_fd = output;
    setup.error_fd = terminal.slave();
    const pid_t child = launch_child(setup);
    ::close(output);
    terminal.close_slave();
    std::string shown;
    for (;;) {
        char buffer[4096];
        const ssize_t got = ::read(terminal.master(), buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        shown.append(buffer, static_cast<std::size_t>(got));
    }
    const child_end end = wait_for_child(child);
    EXPECT_EQ(end.exit_status, 1);
    const std::string clear = "\r\x1b[K";
    EXPECT_NE(shown.find(clear + "1/2 snapshots, 0 refused"), std::string::npos) << shown;
    EXPECT_NE(shown.find("2/2 snapshots, 1 refused"), std::string::npos) << shown;
    EXPECT_TRUE(shown.ends_with("2/2 snapshots, 1 refused" + clear)) << shown;
    EXPECT_NE(shown.find(clear + "memlens-rip: b.vsf: machine \"PLUS4\" is not a C64\n"), std::string::npos) << shown;
}

}  // namespace
}  // namespace memlens::testing
