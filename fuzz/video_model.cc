#include "fuzz/video_model.h"

namespace memlens::fuzzing {

namespace {

// CIA2 port A bits 0-1 select the 16 KiB bank, inverted: 0 is $c000.
constexpr unsigned top_bank = 0xc000;
constexpr unsigned bank_size = 0x4000;
constexpr unsigned bank_select_mask = 0x03;
// $d018: bits 4-7 screen in 1 KiB steps, bits 1-3 font in 2 KiB steps,
// bit 3 bitmap in 8 KiB steps.
constexpr unsigned screen_step = 0x0400;
constexpr unsigned font_step = 0x0800;
constexpr unsigned bitmap_step = 0x2000;
constexpr std::uint8_t bitmap_mode_bit = 0x20;  // $d011 bit 5
constexpr std::uint8_t multicolor_bit = 0x10;   // $d016 bit 4
// The sprite pointers are the last 8 bytes of the 1 KiB screen area; a
// pointer counts in 64-byte blocks of the bank.
constexpr unsigned sprite_pointers_offset = 0x03f8;
constexpr unsigned sprite_block_size = 64;
// Where the VIC-II sees the character ROM: $1000 and $1800 of bank $0000
// and of bank $8000.
constexpr std::array<std::uint16_t, 4> character_rom_addresses = {0x1000, 0x1800, 0x9000, 0x9800};

std::uint16_t address(unsigned value) {
    return static_cast<std::uint16_t>(value);
}

}  // namespace

reference_video analyse_video(const reference_machine& machine) {
    reference_video video;
    video.d011 = machine.vic_registers[0x11];
    video.d015 = machine.vic_registers[0x15];
    video.d016 = machine.vic_registers[0x16];
    video.d018 = machine.vic_registers[0x18];
    video.d020 = machine.vic_registers[0x20];
    video.d021 = machine.vic_registers[0x21];
    video.dd00 = machine.cia2_registers[0];

    video.bank = address(top_bank - (video.dd00 & bank_select_mask) * bank_size);
    video.bitmap = address(video.bank + ((video.d018 >> 3) & 1u) * bitmap_step);
    video.font = address(video.bank + ((video.d018 >> 1) & 7u) * font_step);
    video.screen = address(video.bank + ((video.d018 >> 4) & 15u) * screen_step);
    video.is_bitmap_mode = (video.d011 & bitmap_mode_bit) != 0;
    video.is_multicolor = (video.d016 & multicolor_bit) != 0;
    video.is_font_in_ram = true;
    for (const std::uint16_t rom : character_rom_addresses) {
        if (video.font == rom) {
            video.is_font_in_ram = false;
        }
    }
    for (unsigned i = 0; i < video.sprites.size(); ++i) {
        const std::uint8_t pointer = machine.ram[video.screen + sprite_pointers_offset + i];
        video.sprites[i] = address(video.bank + pointer * sprite_block_size);
    }
    return video;
}

std::array<report_value, report_value_count> report_values(const reference_video& video) {
    std::array<report_value, report_value_count> values = {{
        {"addr_vicbank", video.bank},
        {"addr_bitmap", video.bitmap},
        {"addr_screen", video.screen},
        {"addr_font", video.font},
        {"$d011", video.d011},
        {"$d015", video.d015},
        {"$d016", video.d016},
        {"$d018", video.d018},
        {"$d020", video.d020},
        {"$d021", video.d021},
    }};
    constexpr std::size_t first_sprite_value = 4 + 6;
    for (std::size_t i = 0; i < video.sprites.size(); ++i) {
        values[first_sprite_value + i] = {"value_sprite" + std::to_string(i + 1) + "_memory", video.sprites[i]};
    }
    return values;
}

std::string processing_report(const reference_video& video) {
    std::string report = "processing...\n";
    for (const report_value& line : report_values(video)) {
        report += " " + line.label + " = " + hex_text(line.value) + "\n";
    }
    report += "processing done.\n\n";
    return report;
}

std::string hex_text(std::uint16_t value) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text = "$";
    for (int shift = 12; shift >= 0; shift -= 4) {
        text += digits[(value >> shift) & 0xfu];
    }
    return text;
}

}  // namespace memlens::fuzzing
