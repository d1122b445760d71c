// Pictures of the files memlens writes. The Koala, hires and PETSCII files
// are drawn as the VIC-II would show their parts, by the screen renderer;
// the sprite set as a strip of its eight sprites.
#pragma once

#include <cstdint>
#include <span>

#include "c64/c64_file_format.h"
#include "c64/vic_memory.h"
#include "image/indexed_image.h"
#include "picture/screen_render.h"

namespace memlens {

// A Koala file (koala_format's size): 320 x 200 multicolour, its last byte
// the background colour.
indexed_image render_koala(std::span<const std::uint8_t> file);

// A hires file (hires_format's size): 320 x 200.
indexed_image render_hires(std::span<const std::uint8_t> file);

// Which half of the character ROM a PETSCII screen without its character
// set is drawn with.
enum class rom_half {
    upper_case,  // upper case and graphics, the C64's start-up set
    lower_case,  // lower and upper case
};

struct petscii_picture_options {
    // The half of the ROM that a screen without its character set shows.
    enum rom_half rom_half = rom_half::upper_case;
    // The colour of 0 bits, which the file does not hold.
    std::uint8_t background = 0;
    // Multicolour text ($d016 bit 4) with $d022 and $d023, for a screen
    // whose mode another file tells (a CharPad project); memlens's own file
    // is standard text.
    bool is_multicolor = false;
    std::uint8_t multicolor_1 = 0;
    std::uint8_t multicolor_2 = 0;
};

// A PETSCII screen of `format` (petscii_format or
// petscii_without_character_set_format, whose size `file` has): 320 x 200
// standard text in the colour RAM's colours on the options' background. The
// form without a character set uses the options' half of `rom`; without a
// ROM, its cells are blocks and misses_rom is set.
screen_picture render_petscii(std::span<const std::uint8_t> file, const c64_file_format& format,
                              const character_rom* rom, const petscii_picture_options& options);

// The sprite set picture: a dark grey frame one pixel wide around and
// between the eight sprites, sprite 1 at the left, each 24 x 21 pixels of
// hires dots, 201 x 23 pixels in all. Set dots are white on `background`
// (black on a white background).
constexpr std::size_t sprite_set_width = 8 * 24 + 9;
constexpr std::size_t sprite_set_height = 21 + 2;
indexed_image render_sprite_set(std::span<const std::uint8_t> file, std::uint8_t background);

}  // namespace memlens
