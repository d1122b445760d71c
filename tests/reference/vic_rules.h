// The test oracles' own reading of the VIC-II: which bank, which blocks and
// which bytes the chip reads, worked out again here in the tests' words and
// without the product's code. Every oracle of the project (the tests'
// expected runs, the fuzz harnesses, the checks of the ripped files) takes
// these rules from here, so that each rule stands once among them.
#pragma once

#include <cstdint>
#include <span>

namespace memlens::reference {

// The bank's first address from the two low bits that CIA2 port A gives the
// chip (inverted: 3 is $0000, 0 is $c000).
std::uint16_t vic_bank(std::uint8_t port_a);

// The levels of port A's pins, which the chip sees: a bit set as an input
// (0 in the direction register) reads 1.
std::uint8_t port_a_pins(std::uint8_t port_a, std::uint8_t direction);

// The blocks $d018 selects in the bank.
std::uint16_t screen_address(std::uint16_t bank, std::uint8_t d018);
std::uint16_t character_set_address(std::uint16_t bank, std::uint8_t d018);
std::uint16_t bitmap_address(std::uint16_t bank, std::uint8_t d018);

// Where the sprite whose pointer byte is `pointer` has its data.
std::uint16_t sprite_address(std::uint16_t bank, std::uint8_t pointer);

// The address of sprite n's pointer byte: the screen's last eight bytes.
std::uint16_t sprite_pointer_address(std::uint16_t screen, unsigned sprite);

// Whether the chip reads the character ROM instead of RAM at `address`:
// $1000-$1fff of the banks at $0000 and $8000.
bool is_character_rom_address(std::uint16_t address);

// The byte the chip reads at C64 address `address`: the ROM's byte where it
// sees the ROM (`rom` holds 4096 bytes; empty: not known, and then 0), else
// RAM's.
std::uint8_t vic_byte(std::span<const std::uint8_t> ram, std::span<const std::uint8_t> rom, std::uint16_t address);

}  // namespace memlens::reference
