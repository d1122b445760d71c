#include "tests/builders/demo_picture.h"

#include <array>
#include <cstdlib>

namespace memlens {

namespace {

constexpr unsigned bank = 0x4000;
constexpr unsigned screen = bank + 0x0400;
constexpr unsigned bitmap = bank + 0x2000;
constexpr unsigned first_sprite_pointer = 0x20;  // $4800

constexpr unsigned columns = 40;
constexpr unsigned rows = 25;
constexpr unsigned pixels_wide = 160;  // multicolour pixels are two dots wide
constexpr unsigned pixels_high = 200;

// C64 colours, in the order of a rainbow.
constexpr std::array<std::uint8_t, 8> rainbow = {2, 8, 7, 5, 13, 3, 14, 4};

// Digits 1 to 8 in a 5 x 7 font, one row a byte, bit 4 leftmost.
constexpr std::array<std::array<std::uint8_t, 7>, 8> digit_font = {{
    {0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e},
    {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f},
    {0x1f, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0e},
    {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02},
    {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e},
    {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e},
    {0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e},
}};

// The bit pair of pixel (x, y): rings around the centre, each ring one of
// the three colour sources of its cell, with the background between them.
unsigned ring_pixel(unsigned x, unsigned y) {
    // Pixels are twice as wide as high; scale x so that the rings are round.
    const int dx = (static_cast<int>(x) - static_cast<int>(pixels_wide / 2)) * 2;
    const int dy = static_cast<int>(y) - static_cast<int>(pixels_high / 2);
    const int distance =
        std::abs(dx) > std::abs(dy) ? std::abs(dx) + std::abs(dy) / 2 : std::abs(dy) + std::abs(dx) / 2;
    const int ring = distance / 6;
    return static_cast<unsigned>(ring % 4);
}

void draw_bitmap(c64_machine& machine) {
    for (unsigned y = 0; y < pixels_high; ++y) {
        for (unsigned x = 0; x < pixels_wide; ++x) {
            const unsigned cell = (y / 8) * columns + x / 4;
            const unsigned byte = bitmap + cell * 8 + y % 8;
            const unsigned shift = 6 - 2 * (x % 4);
            machine.ram[byte] = static_cast<std::uint8_t>(machine.ram[byte] | (ring_pixel(x, y) << shift));
        }
    }
    for (unsigned row = 0; row < rows; ++row) {
        for (unsigned column = 0; column < columns; ++column) {
            const unsigned band = (row + column) / 8;
            const std::uint8_t first = rainbow[band % rainbow.size()];
            const std::uint8_t second = rainbow[(band + 3) % rainbow.size()];
            const std::uint8_t third = rainbow[(band + 6) % rainbow.size()];
            machine.ram[screen + row * columns + column] = static_cast<std::uint8_t>((first << 4) | second);
            machine.color_ram[row * columns + column] = third;
        }
    }
}

// Each digit drawn three times as wide and high: 15 of the 24 dots of a row,
// centred, and all 21 rows.
void draw_sprites(c64_machine& machine) {
    constexpr unsigned scale = 3;
    constexpr unsigned left_margin = (24 - 5 * scale) / 2;
    for (unsigned sprite = 0; sprite < 8; ++sprite) {
        const unsigned start = bank + (first_sprite_pointer + sprite) * 64;
        for (unsigned row = 0; row < 21; ++row) {
            const std::uint8_t font_row = digit_font[sprite][row / scale];
            std::uint32_t dots = 0;
            for (unsigned column = 0; column < 5; ++column) {
                if ((font_row & (0x10u >> column)) != 0) {
                    // Dot 0 is bit 23, the leftmost of the row's three bytes.
                    const unsigned first_dot = left_margin + scale * column;
                    dots |= 0x7u << (24 - scale - first_dot);
                }
            }
            machine.ram[start + row * 3] = static_cast<std::uint8_t>(dots >> 16);
            machine.ram[start + row * 3 + 1] = static_cast<std::uint8_t>(dots >> 8);
            machine.ram[start + row * 3 + 2] = static_cast<std::uint8_t>(dots);
        }
        machine.ram[screen + 0x3f8 + sprite] = static_cast<std::uint8_t>(first_sprite_pointer + sprite);
    }
}

// The eight digits in a row across the lower part of the picture, white; the
// last ones lie beyond X 255 and take the ninth X bit.
void place_sprites(c64_machine& machine) {
    constexpr unsigned first_x = 24 + 16;
    constexpr unsigned spacing = 36;
    constexpr unsigned y = 50 + 200 - 21 - 12;
    std::uint8_t ninth_bits = 0;
    for (unsigned sprite = 0; sprite < 8; ++sprite) {
        const unsigned x = first_x + sprite * spacing;
        machine.vic(0xd000 + 2 * sprite) = static_cast<std::uint8_t>(x & 0xff);
        machine.vic(0xd001 + 2 * sprite) = static_cast<std::uint8_t>(y);
        if (x > 0xff) {
            ninth_bits = static_cast<std::uint8_t>(ninth_bits | (1u << sprite));
        }
        machine.vic(0xd027 + sprite) = 0x01;
    }
    machine.vic(0xd010) = ninth_bits;
}

}  // namespace

c64_machine demo_machine() {
    c64_machine machine;
    machine.cia2_registers[0] = 0x96;  // bank select bits 10: bank $4000
    machine.cia2_registers[2] = 0x3f;  // data direction of port A
    machine.vic(0xd011) = 0x3b;        // bitmap mode, display on
    machine.vic(0xd015) = 0xff;        // all sprites on
    machine.vic(0xd016) = 0xd8;        // multicolour
    machine.vic(0xd018) = 0x18;        // screen +$0400, bitmap +$2000
    machine.vic(0xd020) = 0x0e;        // light blue border
    machine.vic(0xd021) = 0x00;        // black background
    draw_bitmap(machine);
    draw_sprites(machine);
    place_sprites(machine);
    return machine;
}

}  // namespace memlens
