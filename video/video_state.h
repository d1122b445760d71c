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

    // Sprite 1 first.
    std::array<std::uint8_t, 8> sprite_pointer{};
    std::uint16_t value_sprite1_memory = 0;
    std::uint16_t value_sprite2_memory = 0;
    std::uint16_t value_sprite3_memory = 0;
    std::uint16_t value_sprite4_memory = 0;
    std::uint16_t value_sprite5_memory = 0;
    std::uint16_t value_sprite6_memory = 0;
    std::uint16_t value_sprite7_memory = 0;
    std::uint16_t value_sprite8_memory = 0;

    bool is_bitmap_mode = false;
    bool is_multicolor = false;
    // The character set is read from RAM, not from the character ROM.
    bool has_custom_font = false;

    // The eight sprite address fields in sprite order.
    std::array<std::uint16_t, 8> sprite_memory() const {
        return {value_sprite1_memory, value_sprite2_memory, value_sprite3_memory,
                value_sprite4_memory, value_sprite5_memory, value_sprite6_memory,
                value_sprite7_memory, value_sprite8_memory};
    }
};

}  // namespace memlens
