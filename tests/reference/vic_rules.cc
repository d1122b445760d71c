#include "tests/reference/vic_rules.h"

namespace memlens::reference {

std::uint16_t vic_bank(std::uint8_t port_a) {
    return static_cast<std::uint16_t>(0xc000u - (port_a & 0x03u) * 0x4000u);
}

std::uint8_t port_a_pins(std::uint8_t port_a, std::uint8_t direction) {
    return static_cast<std::uint8_t>(port_a | (~direction & 0xffu));
}

std::uint16_t screen_address(std::uint16_t bank, std::uint8_t d018) {
    return static_cast<std::uint16_t>(bank + (d018 >> 4) * 0x0400u);
}

std::uint16_t character_set_address(std::uint16_t bank, std::uint8_t d018) {
    return static_cast<std::uint16_t>(bank + ((d018 >> 1) & 0x07u) * 0x0800u);
}

std::uint16_t bitmap_address(std::uint16_t bank, std::uint8_t d018) {
    return static_cast<std::uint16_t>(bank + ((d018 & 0x08u) != 0 ? 0x2000u : 0u));
}

std::uint16_t sprite_address(std::uint16_t bank, std::uint8_t pointer) {
    return static_cast<std::uint16_t>(bank + pointer * 64u);
}

std::uint16_t sprite_pointer_address(std::uint16_t screen, unsigned sprite) {
    return static_cast<std::uint16_t>(screen + 0x03f8u + sprite);
}

bool is_character_rom_address(std::uint16_t address) {
    const unsigned in_bank = address & 0x3fffu;
    const bool is_rom_bank = (address & 0x4000u) == 0;
    return is_rom_bank && in_bank >= 0x1000u && in_bank < 0x2000u;
}

std::uint8_t vic_byte(std::span<const std::uint8_t> ram, std::span<const std::uint8_t> rom, std::uint16_t address) {
    if (is_character_rom_address(address)) {
        return rom.empty() ? std::uint8_t{0} : rom[address & 0x0fffu];
    }
    return ram[address];
}

}  // namespace memlens::reference
