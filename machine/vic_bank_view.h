// The bank as the running chip's fetches read it, for a bus whose fetches
// are plain reads of memory: the chip fetches through it inline, with no
// call a fetch (a fetch a cycle is the chip's most frequent access), and
// the view keeps what the bus keeps of each fetch.
#pragma once

#include <cstdint>

#include "c64/vic_memory.h"

namespace memlens {

struct vic_bank_view {
    vic_memory memory;
    // The byte of the last fetch in Φ1: what the data bus holds when
    // nothing drives it.
    std::uint8_t last_fetched = 0xff;
    // The fetches that needed the character ROM the memory does not hold.
    std::uint64_t character_rom_misses = 0;

    std::uint8_t fetch(std::uint16_t address) {
        if (memory.misses_rom(address)) {
            character_rom_misses += 1;
        }
        last_fetched = memory.fetch(address);
        return last_fetched;
    }
    // A fetch in Φ2: the same byte, but the bus keeps Φ1's.
    std::uint8_t fetch_phi2(std::uint16_t address) {
        const std::uint8_t phi1_byte = last_fetched;
        const std::uint8_t value = fetch(address);
        last_fetched = phi1_byte;
        return value;
    }
};

}  // namespace memlens
