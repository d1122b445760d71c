// The C64's character ROM: the 4 KiB of character sets that the VIC-II
// reads where a program has not put its own, upper case and graphics in
// the first half, lower and upper case in the second.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace memlens {

constexpr std::size_t character_rom_size = 4096;

using character_rom = std::array<std::uint8_t, character_rom_size>;

}  // namespace memlens
