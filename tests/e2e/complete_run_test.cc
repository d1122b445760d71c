// A complete run on a snapshot in a plain text mode: every console line and
// both files.
#include <gtest/gtest.h>

#include "tests/support/expected_text.h"
#include "tests/support/files.h"
#include "tests/support/run_memlens.h"
#include "tests/support/temp_dir.h"
#include "tools/snapshot_bytes.h"

namespace memlens::testing {
namespace {

TEST(CompleteRun, TextScreenWithTheRomFont) {
    const scoped_temp_dir dir;
    c64_machine machine;
    machine.ram = pattern(65536, 3);
    machine.cia2_registers[0] = 0x97;  // bank $0000
    machine.vic(0xd011) = 0x1b;
    machine.vic(0xd016) = 0xc8;
    machine.vic(0xd018) = 0x15;  // screen $0400, font $1000
    machine.vic(0xd020) = 0xfe;
    machine.vic(0xd021) = 0x06;
    for (unsigned i = 0; i < 8; ++i) {
        machine.ram[0x07f8 + i] = static_cast<std::uint8_t>(0x10 + i);
    }
    machine.color_ram = {};
    machine.color_ram[999] = 0xf1;
    snapshot_bytes snapshot;
    snapshot.machine(machine);
    put_file(dir.file("in.vsf"), snapshot.data());

    const run_result result = run_memlens({"in.vsf", "out"}, dir.path());

    report_values values;
    values.screen = 0x0400;
    values.font = 0x1000;
    values.d011 = 0x1b;
    values.d016 = 0xc8;
    values.d018 = 0x15;
    values.d020 = 0xfe;
    values.d021 = 0x06;
    for (unsigned i = 0; i < 8; ++i) {
        values.sprites[i] = static_cast<std::uint16_t>(0x400 + 64 * i);
    }
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, banner_lines() + opening_line("in.vsf") + header_line(false) +
                                 machine_reading_lines() + processing_report(values) +
                                 petscii_lines("out-petscii.bin", false) + sprite_lines("out-spriteset.spr"));

    bytes screen_file{0x00, 0x30};
    screen_file.insert(screen_file.end(), machine.ram.begin() + 0x0400, machine.ram.begin() + 0x0400 + 1000);
    screen_file.insert(screen_file.end(), machine.color_ram.begin(), machine.color_ram.end());
    screen_file.push_back(0xfe);
    EXPECT_EQ(file_bytes(dir.file("out-petscii.bin")), screen_file);

    bytes sprite_file{0x00, 0x20};
    for (unsigned i = 0; i < 8; ++i) {
        const auto start = machine.ram.begin() + 0x400 + 64 * i;
        sprite_file.insert(sprite_file.end(), start, start + 63);
        sprite_file.push_back(0);
    }
    EXPECT_EQ(file_bytes(dir.file("out-spriteset.spr")), sprite_file);
}

}  // namespace
}  // namespace memlens::testing
