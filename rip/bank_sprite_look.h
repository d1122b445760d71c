// How bank-sprites.png draws the 256 blocks of a video bank, which no
// register describes as it does the eight sprites: each block's mode and
// colour, and the colours of the whole sheet, chosen so that every block
// that holds a dot shows it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "c64/c64_file_format.h"
#include "c64/c64_memory.h"
#include "c64/vic_registers.h"

namespace memlens {

constexpr std::size_t bank_block_count = 256;

struct bank_sprite_look {
    // The registers' colours hide some block (a colour it uses is the
    // background's) or no sprite is enabled: the sheet is drawn in the
    // neutral set instead, light on black.
    bool is_neutral = false;
    // The sheet's colours: $d021 and $d025, $d026, or the neutral set's.
    std::uint8_t background = 0;
    std::uint8_t multicolor_1 = 0;
    std::uint8_t multicolor_2 = 0;
    // Each block's own colour (set dots, bit pair 10) and mode, as the
    // registers give them (for bank-sprites.spd), and its colour in the
    // picture.
    std::array<std::uint8_t, bank_block_count> register_color{};
    std::array<std::uint8_t, bank_block_count> shown_color{};
    std::array<bool, bank_block_count> is_multicolor{};
    // The colour of the blocks that no sprite pointer selects.
    std::uint8_t other_blocks_color = 0;
};

// The look of the bank whose blocks are `blocks` (63 bytes each, as the
// chip reads them), with the VIC-II registers `registers` and the eight
// sprite pointers `pointers`. A block a pointer selects is drawn as that
// sprite (the first enabled one of those that select it, else the first);
// every other block in the mode most of the enabled sprites have (hires on
// a tie or with none enabled), in the colour of the first enabled sprite of
// that mode. Colours count with their low four bits.
bank_sprite_look look_of_bank(const std::array<std::uint8_t, vic_register_count>& registers,
                              const std::array<std::uint8_t, sprite_count>& pointers,
                              std::span<const std::array<std::uint8_t, 63>, bank_block_count> blocks);

// The neutral set: black behind, white dots and bit pair 10, medium grey
// for 01 and light grey for 11.
inline constexpr std::uint8_t neutral_background = 0;
inline constexpr std::uint8_t neutral_color = 1;
inline constexpr std::uint8_t neutral_multicolor_1 = 12;
inline constexpr std::uint8_t neutral_multicolor_2 = 15;

}  // namespace memlens
