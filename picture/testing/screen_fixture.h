// A C64 built in a test for the screen renderer: RAM, registers, colour
// RAM, the VIC bank and the character ROM, with the renderer's picture
// passed through a PNG file and back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "c64/vic_memory.h"
#include "image/indexed_image.h"
#include "picture/screen_render.h"

namespace memlens::testing {

// Set up as a C64 program would set up a screen: bank 1 ($4000), screen
// matrix at $0400 of the bank and character set or bitmap at $2000
// ($d018 = $18), display on, 25 rows, 40 columns, unscrolled standard text.
struct screen_fixture {
    std::vector<std::uint8_t> ram = std::vector<std::uint8_t>(c64_ram_size, 0);
    std::array<std::uint8_t, vic_register_count> registers{};
    std::array<std::uint8_t, color_ram_size> color_ram{};
    std::uint16_t bank = 0x4000;
    std::optional<character_rom> rom;

    screen_fixture();

    std::uint8_t& vic(unsigned c64_register) { return registers.at(c64_register - 0xd000); }
    // The RAM byte at `offset` from the bank's start.
    std::uint8_t& in_bank(std::uint16_t offset) { return ram.at(std::size_t{bank} + offset); }

    // Screen code and colour of cell `cell` (row by row, 40 a row).
    void cell(std::size_t cell, std::uint8_t code, std::uint8_t color);
    // Row `row` of character `code` in the character set at $2000.
    void character_row(std::uint8_t code, std::size_t row, std::uint8_t bits);
    // Row `row` of cell `cell` in the bitmap at $2000.
    void bitmap_row(std::size_t cell, std::size_t row, std::uint8_t bits);
    // Sprite `n` enabled at (x, y), with its pointer at `pointer` and its
    // 63 data bytes set from `rows` (three bytes a row, from the top).
    void sprite(std::size_t n, unsigned x, std::uint8_t y, std::uint8_t pointer,
                const std::vector<std::uint32_t>& rows);

    vic_instant state() const;
    screen_picture render(const screen_options& options) const;
    // The rendered picture, through a PNG file and back.
    indexed_image drawn(const screen_options& options) const;
};

// The bare 320 x 200 picture, and the frame.
constexpr screen_options bare_picture{.shows_border = false, .shows_sprites = true};
constexpr screen_options full_frame{.shows_border = true, .shows_sprites = true};

}  // namespace memlens::testing
