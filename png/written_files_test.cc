// The files that memlens itself writes of a snapshot draw as the bare
// screen of that snapshot: memlens's Koala, hires, PETSCII and sprite files
// through the two built programs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/testing/decoded_png.h"
#include "png/testing/run_png.h"
#include "tests/builders/demo_picture.h"
#include "tests/builders/snapshot_bytes.h"
#include "tests/support/files.h"
#include "tests/support/run_memlens.h"
#include "tests/support/temp_dir.h"

namespace memlens {
namespace {

using testing::c64_picture;
using testing::file_bytes;
using testing::pixel_text;
using testing::run_png;
using testing::scoped_temp_dir;

// A machine in bank 1 whose RAM is a pattern, so that every cell differs.
c64_machine patterned_machine(std::uint8_t control_1, std::uint8_t control_2, std::uint8_t pointers) {
    c64_machine machine;
    const bytes filler = pattern(machine.ram.size(), 3);
    std::copy(filler.begin(), filler.end(), machine.ram.begin());
    for (std::size_t cell = 0; cell < machine.color_ram.size(); ++cell) {
        machine.color_ram[cell] = static_cast<std::uint8_t>(cell * 7);
    }
    machine.cia2_registers[0] = 0x96;
    machine.cia2_registers[2] = 0x3f;
    machine.vic(0xd011) = control_1;
    machine.vic(0xd016) = control_2;
    machine.vic(0xd018) = pointers;
    machine.vic(0xd020) = 0x0e;
    machine.vic(0xd021) = 0x06;
    return machine;
}

indexed_image drawn(const std::vector<std::string>& arguments) {
    const testing::png_run run = run_png(arguments);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, "");
    return c64_picture(file_bytes(arguments.back()));
}

TEST(WrittenFiles, EachFileDrawsAsTheBareScreenItCameFrom) {
    struct written_case {
        const char* name;
        c64_machine machine;
        std::string file;
        // For the PETSCII screen: the background its picture needs.
        std::vector<std::string> options;
    };
    const written_case cases[] = {
        {"multicolour bitmap", patterned_machine(0x3b, 0x18, 0x18), "in-koala.kla", {}},
        {"hires bitmap", patterned_machine(0x3b, 0x08, 0x18), "in-hires.hir", {}},
        {"standard text, font in RAM", patterned_machine(0x1b, 0x08, 0x18), "in-petscii.bin", {"--background", "6"}},
    };
    for (const written_case& row : cases) {
        SCOPED_TRACE(row.name);
        const scoped_temp_dir dir;
        snapshot_bytes snapshot;
        snapshot.machine(row.machine);
        testing::put_file(dir.file("in.vsf"), snapshot.data());
        const testing::run_result memlens = testing::run_memlens({"in.vsf", "in"}, dir.path());
        ASSERT_EQ(memlens.exit_status, 0) << memlens.output;
        const indexed_image screen = drawn({"--no-border", "--no-sprites", dir.file("in.vsf"), dir.file("s.png")});
        std::vector<std::string> arguments = row.options;
        arguments.push_back(dir.file(row.file));
        arguments.push_back(dir.file("f.png"));
        EXPECT_TRUE(drawn(arguments) == screen);
    }
}

TEST(WrittenFiles, TheSpriteSetShowsTheDemosDigits) {
    const scoped_temp_dir dir;
    snapshot_bytes snapshot;
    snapshot.machine(demo_machine());
    testing::put_file(dir.file("demo.vsf"), snapshot.data());
    ASSERT_EQ(testing::run_memlens({"demo.vsf", "demo"}, dir.path()).exit_status, 0);
    const indexed_image sprites = drawn({dir.file("demo-spriteset.spr"), dir.file("s.png")});
    ASSERT_EQ(sprites.width, 201u);
    ASSERT_EQ(sprites.height, 23u);
    // The digit 1's top row: 5 x 7 font dots three times as large, dot 2 of
    // its top row set, centred with a margin of 4: sprite dots 10-12.
    EXPECT_EQ(pixel_text(sprites, 1, 1, 24), "000000000011100000000000");
    // The 8's top row: dots 1-3 of 5, sprite dots 7-15.
    EXPECT_EQ(pixel_text(sprites, 1 + 7 * 25, 1, 24), "000000011111111100000000");
}

}  // namespace
}  // namespace memlens
