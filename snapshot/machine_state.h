// The pieces of the C64 that a snapshot supplies: written only by the
// module scan, read by everything after it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace memlens {

struct machine_state {
    static constexpr std::size_t ram_size = 65536;
    static constexpr std::size_t vic_register_count = 48;   // $d000-$d02f
    static constexpr std::size_t cia2_register_count = 15;  // element 0 is port A, $dd00
    static constexpr std::size_t color_ram_size = 40 * 25;  // one byte per screen cell

    // Element a is the byte at C64 address a.
    std::array<std::uint8_t, ram_size> ram{};
    // Element n is VIC-II register $d000 + n.
    std::array<std::uint8_t, vic_register_count> vic_registers{};
    std::array<std::uint8_t, cia2_register_count> cia2_registers{};
    // Element n is the colour of screen cell n ($d800 + n).
    std::array<std::uint8_t, color_ram_size> color_ram{};
};

}  // namespace memlens
