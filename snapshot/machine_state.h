// The pieces of the C64 that a snapshot supplies: written only by the
// module scan, read by everything after it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "c64/c64_memory.h"

namespace memlens {

struct machine_state {
    // Of the chip's 64 registers, $d000-$d02f: every one that the chip uses
    // but the unused $d02f.
    static constexpr std::size_t captured_vic_register_count = 48;
    // The first 15 bytes of the CIA2 record's payload; element 0 is port A,
    // $dd00.
    static constexpr std::size_t cia2_register_count = 15;

    // Element a is the byte at C64 address a.
    std::array<std::uint8_t, c64_ram_size> ram{};
    // Element n is VIC-II register $d000 + n.
    std::array<std::uint8_t, captured_vic_register_count> vic_registers{};
    std::array<std::uint8_t, cia2_register_count> cia2_registers{};
    // Element n is the colour of screen cell n ($d800 + n).
    std::array<std::uint8_t, screen_cell_count> color_ram{};
};

}  // namespace memlens
