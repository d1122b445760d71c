// Runs whose output files cannot be created or written: the exit status,
// the console text up to the failure, the error report, and which files
// remain with which bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "tests/builders/snapshot_bytes.h"
#include "tests/reference/console_text.h"
#include "tests/reference/expected_files.h"
#include "tests/reference/file_forms.h"
#include "tests/reference/processing_report.h"
#include "tests/support/expected_text.h"
#include "tests/support/files.h"
#include "tests/support/run_memlens.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

using reference::file_form;

// A snapshot for one writer and the files a complete run of it writes,
// with the addresses stated here by hand.
struct picture {
    c64_machine machine;
    reference::report_values report;
    file_form form = file_form::koala;
    std::string image_suffix;
    // The image writer's second line up to its first piece.
    std::string heading;
    bytes image;
    bytes sprites;
};

picture picture_for(file_form choice) {
    picture result;
    result.form = choice;
    result.image_suffix = reference::row_of(choice).suffix;
    c64_machine& machine = result.machine;
    machine.ram = pattern(65536, 41);
    const bytes colors = pattern(1000, 42);
    std::copy(colors.begin(), colors.end(), machine.color_ram.begin());
    machine.vic(0xd011) = 0x3b;
    machine.vic(0xd016) = 0xd8;
    machine.vic(0xd018) = 0x18;
    machine.vic(0xd020) = 0xfe;
    machine.vic(0xd021) = 0x06;
    // Bank $4000 for the bitmaps and the character set in RAM, bank $0000
    // for the ROM's; both with the screen at bank + $0400.
    machine.cia2_registers[0] = 0x02;
    std::uint16_t bank = 0x4000;
    switch (choice) {
    case file_form::koala:
        result.heading = " writing koala-image ($6000):";
        break;
    case file_form::hires:
        machine.vic(0xd016) = 0xc8;
        result.heading = " writing hires-image ($6000):";
        break;
    case file_form::petscii_with_character_set:
        machine.vic(0xd011) = 0x1b;
        machine.vic(0xd018) = 0x14;
        result.heading = " writing petscii ($3000):";
        break;
    case file_form::petscii_without_character_set:
        machine.cia2_registers[0] = 0x97;
        machine.vic(0xd011) = 0x1b;
        machine.vic(0xd018) = 0x14;
        bank = 0x0000;
        result.heading = " writing petscii ($3000):";
        break;
    case file_form::sprite_set:
        ADD_FAILURE() << "the sprite set is not an image file";
        break;
    }
    const std::uint16_t screen = static_cast<std::uint16_t>(bank + 0x0400);
    for (unsigned i = 0; i < 8; ++i) {
        machine.ram[screen + 0x03f8 + i] = static_cast<std::uint8_t>(0x80 + i);
        result.report.sprites[i] = static_cast<std::uint16_t>(bank + 0x2000 + 64 * i);
    }
    result.report.bank = bank;
    result.report.screen = screen;
    result.report.d011 = machine.vic(0xd011);
    result.report.d016 = machine.vic(0xd016);
    result.report.d018 = machine.vic(0xd018);
    result.report.d020 = 0xfe;
    result.report.d021 = 0x06;
    switch (choice) {
    case file_form::koala:
    case file_form::hires:
        result.report.bitmap = 0x6000;
        result.report.character_set = 0x6000;
        break;
    case file_form::petscii_with_character_set:
        result.report.bitmap = 0x4000;
        result.report.character_set = 0x5000;
        break;
    case file_form::petscii_without_character_set:
    case file_form::sprite_set:
        result.report.bitmap = 0x0000;
        result.report.character_set = 0x1000;
        break;
    }
    const reference::block_addresses blocks = reference::blocks_of(result.report);
    result.image = reference::expected_file_of(choice, machine, blocks).content;
    result.sprites = reference::expected_file_of(file_form::sprite_set, machine, blocks).content;
    return result;
}

// A temporary directory holding the picture's snapshot as "in.vsf", open to
// the unprivileged user that some runs take on.
struct run_place {
    scoped_temp_dir dir;

    explicit run_place(const picture& shown) {
        snapshot_bytes snapshot;
        snapshot.machine(shown.machine);
        put_file(dir.file("in.vsf"), snapshot.data());
        ::chmod(dir.file("in.vsf").c_str(), 0644);
        ::chmod(dir.path().c_str(), 0755);
    }
};

std::string reading_and_report(const picture& shown) {
    return reference::banner_lines() + opening_line("in.vsf") + header_line(false) + machine_reading_lines() +
           reference::processing_report(shown.report);
}

std::string complete_image_lines(const picture& shown, const std::string& name) {
    return reference::written_text(shown.form, name);
}

run_result run_in(const run_place& place, const std::string& base, bool drop_privileges = false,
                  std::optional<rlim_t> file_size_limit = std::nullopt) {
    run_options options;
    options.arguments = {"in.vsf", base};
    options.working_directory = place.dir.path();
    options.drop_privileges = drop_privileges;
    options.file_size_limit = file_size_limit;
    return run_memlens(options);
}

// The image file cannot be opened: the run stops right behind the image
// writer's opening text, and no output file comes into being.
TEST(OutputFaults, AnImageFileThatCannotBeOpenedStopsBehindItsOpeningText) {
    struct open_case {
        const char* name;
        std::string base;
        // Prepares the directory; gets its path.
        std::function<void(const std::string&)> setup;
        bool drop_privileges;
        int error_number;
        // The names in the directory afterwards, besides "in.vsf".
        std::set<std::string> left;
    };
    const std::string long_component(256, 'x');
    // clang-format off
    const open_case cases[] = {
        {"a directory in the name is missing", "missing/out", [](const std::string&) {}, false, 2, {}},
        {"a directory without write permission", "locked/out",
         [](const std::string& dir) {
             ASSERT_EQ(::mkdir((dir + "/locked").c_str(), 0555), 0);
             ::chmod((dir + "/locked").c_str(), 0555);
         },
         true, 5, {"locked"}},
        {"the image name is an existing directory", "out",
         [](const std::string& dir) { ASSERT_EQ(::mkdir((dir + "/out-koala.kla").c_str(), 0755), 0); },
         false, 5, {"out-koala.kla"}},
        {"a part of the name is a plain file", "plain/out",
         [](const std::string& dir) { put_file(dir + "/plain", pattern(10, 1)); }, false, 20, {"plain"}},
        {"a directory component longer than 255 bytes", long_component + "/out", [](const std::string&) {},
         false, 3, {}},
        {"the file name itself longer than 255 bytes", std::string(250, 'y'), [](const std::string&) {}, false,
         3, {}},
        {"the image name is a symbolic link to itself", "out",
         [](const std::string& dir) {
             ASSERT_EQ(::symlink("out-koala.kla", (dir + "/out-koala.kla").c_str()), 0);
         },
         false, 40, {"out-koala.kla"}},
    };
    // clang-format on
    const picture shown = picture_for(file_form::koala);
    for (const open_case& row : cases) {
        SCOPED_TRACE(row.name);
        const run_place place(shown);
        row.setup(place.dir.path());

        const run_result result = run_in(place, row.base, row.drop_privileges);

        EXPECT_TRUE(
            stopped_with(result,
                         reading_and_report(shown) +
                             reference::opening_text("Opening file ", row.base + "-koala.kla", " for writing..."),
                         row.error_number));
        std::set<std::string> left = row.left;
        left.insert("in.vsf");
        EXPECT_EQ(names_in(place.dir.path()), left);
        // Nothing was made inside a directory that stands in the way either.
        for (const std::string& name : row.left) {
            struct stat status {};
            if (::lstat(place.dir.file(name).c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
                EXPECT_TRUE(names_in(place.dir.file(name)).empty()) << name;
            }
        }
    }
}

// Another user's read-only file may not be replaced: it keeps its bytes.
TEST(OutputFaults, AReadOnlyImageFileOfAnotherUserIsLeftAsItWas) {
    const picture shown = picture_for(file_form::petscii_with_character_set);
    const run_place place(shown);
    ::chmod(place.dir.path().c_str(), 0777);
    const bytes old_content = pattern(300, 9);
    put_file(place.dir.file("out-petscii.bin"), old_content);
    ASSERT_EQ(::chmod(place.dir.file("out-petscii.bin").c_str(), 0444), 0);

    const run_result result = run_in(place, "out", true);

    EXPECT_TRUE(stopped_with(
        result,
        reading_and_report(shown) + reference::opening_text("Opening file ", "out-petscii.bin", " for writing..."), 5));
    EXPECT_EQ(names_in(place.dir.path()), (std::set<std::string>{"in.vsf", "out-petscii.bin"}));
    EXPECT_EQ(file_bytes(place.dir.file("out-petscii.bin")), old_content);
}

// Sets or clears the immutable flag of `path`; false where the file system or
// the user's rights do not allow it.
bool make_immutable(const std::string& path, bool is_immutable) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = is_immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// The system refuses to change an immutable file even to root, with EPERM:
// that is access denied (5), not status 1, which means a usage text or a
// rejected header.
TEST(OutputFaults, AnImmutableImageFileIsAccessDenied) {
    const picture shown = picture_for(file_form::petscii_with_character_set);
    const run_place place(shown);
    const bytes old_content = pattern(300, 9);
    const std::string image = place.dir.file("out-petscii.bin");
    put_file(image, old_content);
    if (make_immutable(image, true) == false) {
        GTEST_SKIP() << "cannot make a file immutable here (needs root and a file system that allows it)";
    }
    const run_result result = run_in(place, "out");
    make_immutable(image, false);

    EXPECT_TRUE(stopped_with(
        result,
        reading_and_report(shown) + reference::opening_text("Opening file ", "out-petscii.bin", " for writing..."), 5));
    EXPECT_EQ(file_bytes(image), old_content);
}

// The first write of every image writer goes to a full device.
TEST(OutputFaults, AFullDeviceStopsTheImageWriterAtItsLoadAddress) {
    const file_form choices[] = {file_form::koala, file_form::hires, file_form::petscii_with_character_set,
                                 file_form::petscii_without_character_set};
    for (const file_form choice : choices) {
        const picture shown = picture_for(choice);
        const std::string image_name = "out" + shown.image_suffix;
        SCOPED_TRACE(image_name +
                     (choice == file_form::petscii_without_character_set ? " without its character set" : ""));
        const run_place place(shown);
        ASSERT_EQ(::symlink("/dev/full", place.dir.file(image_name).c_str()), 0);

        const run_result result = run_in(place, "out");

        EXPECT_TRUE(stopped_with(result,
                                 reading_and_report(shown) + "Opening file \"" + image_name +
                                     "\" for writing... done.\n" + shown.heading + " load address",
                                 101));
        EXPECT_EQ(names_in(place.dir.path()), (std::set<std::string>{"in.vsf", image_name}));
    }
}

// RLIMIT_FSIZE cuts the image file: a write that crosses the limit stores
// part of its block (101), a write that starts at the limit is refused with
// EFBIG (27). Either way the file keeps exactly the bytes stored.
TEST(OutputFaults, AFileSizeLimitStopsTheImageWriterWhereTheFileReachesIt) {
    struct limit_case {
        const char* name;
        file_form choice;
        rlim_t limit;
        // The image writer's second line up to the failure, behind its heading.
        std::string pieces;
        int error_number;
    };
    const limit_case cases[] = {
        {"koala, no byte may be written", file_form::koala, 0, " load address", 27},
        {"koala, the load address in part", file_form::koala, 1, " load address", 101},
        {"koala, the load address fits exactly", file_form::koala, 2, " load address, bitmap", 27},
        {"koala, the bitmap in part", file_form::koala, 5000, " load address, bitmap", 101},
        {"koala, the bitmap fits exactly", file_form::koala, 8002, " load address, bitmap, screen", 27},
        {"koala, the colour RAM in part", file_form::koala, 9500, " load address, bitmap, screen, colram", 101},
        {"koala, all but the background colour", file_form::koala, 10002,
         " load address, bitmap, screen, colram, background color\n", 27},
        {"hires, the screen in part", file_form::hires, 8500, " load address, bitmap, screen", 101},
        {"hires, all but the border colour", file_form::hires, 9002, " load address, bitmap, screen, border color\n",
         27},
        {"petscii, the character set in part", file_form::petscii_with_character_set, 1000, " load address, font", 101},
        {"petscii, the character set fits exactly", file_form::petscii_with_character_set, 2050,
         " load address, font, screen", 27},
        {"petscii without its character set, the screen in part", file_form::petscii_without_character_set, 10,
         " load address, skipping original font, screen", 101},
        {"petscii without its character set, the colour RAM in part", file_form::petscii_without_character_set, 1500,
         " load address, skipping original font, screen, colram", 101},
        {"petscii without its character set, all but the border colour", file_form::petscii_without_character_set, 2002,
         " load address, skipping original font, screen, colram, border color\n", 27},
    };
    for (const limit_case& row : cases) {
        SCOPED_TRACE(row.name);
        const picture shown = picture_for(row.choice);
        const std::string image_name = "out" + shown.image_suffix;
        const run_place place(shown);

        const run_result result = run_in(place, "out", false, row.limit);

        EXPECT_TRUE(stopped_with(result,
                                 reading_and_report(shown) + "Opening file \"" + image_name +
                                     "\" for writing... done.\n" + shown.heading + row.pieces,
                                 row.error_number));
        EXPECT_EQ(names_in(place.dir.path()), (std::set<std::string>{"in.vsf", image_name}));
        ASSERT_LT(row.limit, shown.image.size());
        EXPECT_EQ(file_bytes(place.dir.file(image_name)),
                  bytes(shown.image.begin(), shown.image.begin() + static_cast<std::ptrdiff_t>(row.limit)));
    }
}

TEST(OutputFaults, AFileSizeLimitOfExactlyTheImageSizeLetsTheRunComplete) {
    const picture shown = picture_for(file_form::koala);
    const run_place place(shown);

    const run_result result = run_in(place, "out", false, 10003);

    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, reading_and_report(shown) + reference::written_text(file_form::koala, "out-koala.kla") +
                                 reference::written_text(file_form::sprite_set, "out-spriteset.spr"));
    EXPECT_EQ(file_bytes(place.dir.file("out-koala.kla")), shown.image);
    EXPECT_EQ(file_bytes(place.dir.file("out-spriteset.spr")), shown.sprites);
}

// The image file is complete when the sprite set file fails: the image stays
// exactly as written, and the report follows the sprite writer's text.
TEST(OutputFaults, ASpriteSetFaultLeavesTheFinishedImageFile) {
    struct sprite_case {
        const char* name;
        file_form choice;
        std::function<void(const std::string&)> setup;
        bool drop_privileges;
        // Behind the sprite writer's opening text.
        std::string pieces;
        int error_number;
        bool sprite_name_is_ours;
    };
    const bytes old_content = pattern(600, 8);
    const sprite_case cases[] = {
        {"the sprite set name is a link to a full device", file_form::koala,
         [](const std::string& dir) { ASSERT_EQ(::symlink("/dev/full", (dir + "/out-spriteset.spr").c_str()), 0); },
         false, " done.\n writing sprites: load address", 101, false},
        {"the sprite set name is an existing directory", file_form::hires,
         [](const std::string& dir) { ASSERT_EQ(::mkdir((dir + "/out-spriteset.spr").c_str(), 0755), 0); }, false, "",
         5, false},
        {"the sprite set name is another user's read-only file", file_form::petscii_without_character_set,
         [&old_content](const std::string& dir) {
             ::chmod(dir.c_str(), 0777);
             put_file(dir + "/out-spriteset.spr", old_content);
             ASSERT_EQ(::chmod((dir + "/out-spriteset.spr").c_str(), 0444), 0);
         },
         true, "", 5, true},
    };
    for (const sprite_case& row : cases) {
        SCOPED_TRACE(row.name);
        const picture shown = picture_for(row.choice);
        const std::string image_name = "out" + shown.image_suffix;
        const run_place place(shown);
        row.setup(place.dir.path());

        const run_result result = run_in(place, "out", row.drop_privileges);

        EXPECT_TRUE(stopped_with(
            result,
            reading_and_report(shown) + complete_image_lines(shown, image_name) +
                reference::opening_text("Opening sprites ", "out-spriteset.spr", " for writing...") + row.pieces,
            row.error_number));
        EXPECT_EQ(names_in(place.dir.path()), (std::set<std::string>{"in.vsf", image_name, "out-spriteset.spr"}));
        EXPECT_EQ(file_bytes(place.dir.file(image_name)), shown.image);
        if (row.sprite_name_is_ours) {
            EXPECT_EQ(file_bytes(place.dir.file("out-spriteset.spr")), old_content);
        }
    }
}

}  // namespace
}  // namespace memlens::testing
