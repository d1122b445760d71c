#include "video/video_derivation.h"

#include <array>

#include "c64/vic_geometry.h"

namespace memlens {

namespace {

constexpr std::uint8_t bitmap_mode_bit = 0x20;    // $d011 bit 5
constexpr std::uint8_t multicolor_bit = 0x10;     // $d016 bit 4
constexpr std::uint8_t bitmap_select_bit = 0x08;  // $d018 bit 3
constexpr unsigned bank_size = 0x4000;
constexpr unsigned bitmap_step = 0x2000;
constexpr unsigned character_set_step = 0x0800;
constexpr unsigned screen_step = 0x0400;

// Where the VIC-II sees the character ROM instead of RAM.
constexpr bool is_character_rom(std::uint16_t address) {
    return address == 0x1000 || address == 0x1800 || address == 0x9000 || address == 0x9800;
}

// Every sum here stays below $10000: bank at most $c000 plus at most $3fff.
constexpr std::uint16_t address(unsigned value) {
    return static_cast<std::uint16_t>(value);
}

}  // namespace

video_state derive_video_state(const machine_state& machine) {
    video_state video;
    video.reg_d011 = machine.vic_registers[0x11];
    video.reg_d015 = machine.vic_registers[0x15];
    video.reg_d016 = machine.vic_registers[0x16];
    video.reg_d018 = machine.vic_registers[0x18];
    video.reg_d020 = machine.vic_registers[0x20];
    video.reg_d021 = machine.vic_registers[0x21];
    video.reg_dd00 = machine.cia2_registers[0];

    // Port A bits 0-1 select the bank inverted: 0 is the top bank.
    const unsigned bank_select = video.reg_dd00 & 0x03u;
    video.addr_vicbank = address(0xc000 - bank_select * bank_size);
    const unsigned bitmap_select = (video.reg_d018 & bitmap_select_bit) == 0 ? 0 : 1;
    video.addr_bitmap = address(video.addr_vicbank + bitmap_select * bitmap_step);
    const unsigned character_set_select = (video.reg_d018 >> 1) & 0x07u;
    video.addr_font = address(video.addr_vicbank + character_set_select * character_set_step);
    const unsigned screen_select = (video.reg_d018 >> 4) & 0x0fu;
    video.addr_screen = address(video.addr_vicbank + screen_select * screen_step);

    video.is_bitmap_mode = (video.reg_d011 & bitmap_mode_bit) != 0;
    video.is_multicolor = (video.reg_d016 & multicolor_bit) != 0;
    video.has_custom_font = is_character_rom(video.addr_font) == false;

    for (unsigned i = 0; i < video.sprite_pointer.size(); ++i) {
        video.sprite_pointer[i] = machine.ram[video.addr_screen + sprite_pointers_offset + i];
        video.value_sprite_memory[i] =
            address(video.addr_vicbank + video.sprite_pointer[i] * unsigned{sprite_block_size});
    }
    return video;
}

}  // namespace memlens
