// The VIC-II's registers that the picture programs read, as indices into
// the 64 bytes of $d000-$d03f that a snapshot holds, and the bits of the two
// control registers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace memlens {

// Sprite n's X position is register 2n, its Y position 2n + 1.
constexpr std::size_t sprite_x_msb_register = 0x10;         // $d010, bit n: X bit 8 of sprite n
constexpr std::size_t control_1_register = 0x11;            // $d011, bit 7: bit 8 of the raster and its compare line
constexpr std::size_t raster_register = 0x12;               // $d012, the raster compare line's bits 0-7
constexpr std::size_t sprite_enable_register = 0x15;        // $d015
constexpr std::size_t control_2_register = 0x16;            // $d016
constexpr std::size_t sprite_y_expand_register = 0x17;      // $d017
constexpr std::size_t memory_pointers_register = 0x18;      // $d018
constexpr std::size_t interrupt_enable_register = 0x1a;     // $d01a, bits 0-3
constexpr std::size_t sprite_priority_register = 0x1b;      // $d01b, set: behind the foreground
constexpr std::size_t sprite_multicolor_register = 0x1c;    // $d01c
constexpr std::size_t sprite_x_expand_register = 0x1d;      // $d01d
constexpr std::size_t border_color_register = 0x20;         // $d020
constexpr std::size_t background_color_register = 0x21;     // $d021, $d022-$d024 follow
constexpr std::size_t sprite_multicolor_0_register = 0x25;  // $d025
constexpr std::size_t sprite_multicolor_1_register = 0x26;  // $d026
constexpr std::size_t sprite_color_register = 0x27;         // $d027, one a sprite

// $d011.
constexpr std::uint8_t extended_color_bit = 0x40;
constexpr std::uint8_t bitmap_mode_bit = 0x20;
constexpr std::uint8_t display_enable_bit = 0x10;
constexpr std::uint8_t twenty_five_rows_bit = 0x08;
// $d016.
constexpr std::uint8_t multicolor_mode_bit = 0x10;
constexpr std::uint8_t forty_columns_bit = 0x08;
// Both: the fine scroll, Y in $d011 and X in $d016.
constexpr std::uint8_t fine_scroll_mask = 0x07;

}  // namespace memlens
