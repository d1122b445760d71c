// Blocks of the captured RAM, as the layouts take them.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>

#include "snapshot/machine_state.h"

namespace memlens {

// `length` bytes of RAM from `address` on. The video analysis keeps every
// block it names inside the 64 KiB (the highest, a character set at $f800, ends with
// the last byte); a change that broke that would read past the end.
inline std::span<const std::uint8_t> ram_block(const machine_state& machine, std::uint16_t address,
                                               std::size_t length) {
    assert(std::size_t{address} + length <= machine.ram.size());
    return std::span<const std::uint8_t>(machine.ram).subspan(address, length);
}

}  // namespace memlens
