// Blocks of captured memory as the writers store them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "snapshot/machine_state.h"

namespace memlens {

constexpr std::size_t load_address_size = 2;
constexpr std::size_t bitmap_size = 8000;
constexpr std::size_t screen_size = 1000;
constexpr std::size_t font_size = 2048;
constexpr std::size_t border_color_size = 1;

// A C64 file begins with the address it loads to, low byte first.
constexpr std::array<std::uint8_t, load_address_size> load_address(std::uint16_t address) {
    return {static_cast<std::uint8_t>(address & 0xff), static_cast<std::uint8_t>(address >> 8)};
}

// `length` bytes of RAM from `address` on; the video analysis keeps every
// block it names inside the 64 KiB.
inline std::span<const std::uint8_t> ram_block(const machine_state& machine, std::uint16_t address,
                                               std::size_t length) {
    return std::span<const std::uint8_t>(machine.ram).subspan(address, length);
}

}  // namespace memlens
