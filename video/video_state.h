// What the VIC-II was showing, derived from the captured registers: the
// bank, the addresses of bitmap, screen, character set and sprites, and
// the mode.
#pragma once

#include <array>
#include <cstdint>

namespace memlens {

struct video_state {
    std::uint8_t reg_d011 = 0;  // control register 1
    std::uint8_t reg_d015 = 0;  // sprite enable
    std::uint8_t reg_d016 = 0;  // control register 2
    std::uint8_t reg_d018 = 0;  // memory setup
    std::uint8_t reg_d020 = 0;  // border colour
    std::uint8_t reg_d021 = 0;  // background colour
    std::uint8_t reg_dd00 = 0;  // CIA2 port A, selects the bank

    std::uint16_t addr_vicbank = 0;
    std::uint16_t addr_bitmap = 0;
    std::uint16_t addr_screen = 0;
    std::uint16_t addr_font = 0;

    // Sprite 1 first: the pointer bytes, and the address of each sprite's
    // data block (value_sprite1_memory to value_sprite8_memory).
    std::array<std::uint8_t, 8> sprite_pointer{};
    std::array<std::uint16_t, 8> value_sprite_memory{};

    bool is_bitmap_mode = false;
    bool is_multicolor = false;
    // The character set is read from RAM, not from the character ROM.
    bool has_custom_font = false;
};

}  // namespace memlens
