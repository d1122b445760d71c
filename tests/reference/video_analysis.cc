#include "tests/reference/video_analysis.h"

#include "tests/reference/vic_rules.h"

namespace memlens::reference {

namespace {

constexpr std::uint8_t bitmap_mode_bit = 0x20;  // $d011 bit 5
constexpr std::uint8_t multicolor_bit = 0x10;   // $d016 bit 4

}  // namespace

video_analysis analyse_video(const c64_machine& machine) {
    const auto& registers = machine.vic_registers;
    video_analysis video;
    report_values& report = video.report;
    report.d011 = registers[0x11];
    report.d015 = registers[0x15];
    report.d016 = registers[0x16];
    report.d018 = registers[0x18];
    report.d020 = registers[0x20];
    report.d021 = registers[0x21];
    video.port_a = machine.cia2_registers[0];

    report.bank = vic_bank(video.port_a);
    report.bitmap = bitmap_address(report.bank, report.d018);
    report.screen = screen_address(report.bank, report.d018);
    report.character_set = character_set_address(report.bank, report.d018);
    // memlens takes the pointers from RAM, also for a screen where the
    // chip would see the character ROM.
    for (unsigned sprite = 0; sprite < report.sprites.size(); ++sprite) {
        const std::uint8_t pointer = machine.ram.at(sprite_pointer_address(report.screen, sprite));
        report.sprites[sprite] = sprite_address(report.bank, pointer);
    }
    video.is_bitmap_mode = (report.d011 & bitmap_mode_bit) != 0;
    video.is_multicolor = (report.d016 & multicolor_bit) != 0;
    video.is_character_set_in_rom = is_character_rom_address(report.character_set);
    return video;
}

}  // namespace memlens::reference
