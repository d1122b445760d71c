// The I/O area at $d000-$dfff as the C64's address decoder splits it: the
// VIC-II, the SID, the colour RAM, CIA1, CIA2 and the two cartridge pages.
#pragma once

#include <array>
#include <cstdint>

#include "c64/c64_memory.h"
#include "machine/cia_6526.h"
#include "machine/cycle_watch.h"
#include "machine/memory_map.h"
#include "machine/sid_stub.h"
#include "machine/vic_bank_bus.h"
#include "machine/vic_ii.h"

namespace memlens {

// The chips a C64 without a cartridge has at $d000-$dfff. Every chip sees
// only the low address lines it decodes, so each register shows again and
// again through its page:
//   $d000-$d3ff  VIC-II, address & $3f
//   $d400-$d7ff  SID, address & $1f
//   $d800-$dbff  colour RAM, 4 bits; the high four bits of a read are open
//                bus and read what the VIC-II fetched last
//   $dc00-$dcff  CIA1, address & $0f
//   $dd00-$ddff  CIA2, address & $0f
//   $de00-$dfff  nothing (no cartridge): a read is open bus as well, a
//                write goes nowhere
class c64_io final : public io_space {
public:
    // Every chip must outlive the decoder.
    struct chips {
        vic_ii& vic;
        sid_stub& sid;
        std::array<std::uint8_t, color_ram_size>& color_ram;
        cia_6526& cia1;
        cia_6526& cia2;
        // Told of every write to CIA2 (the bank it selects).
        vic_bank_bus& vic_bus;
        // Told of every write to the VIC-II; may be null.
        cycle_watch* watch = nullptr;
    };

    explicit c64_io(const chips& wired) : chips_(wired) {}

    std::uint8_t read_io(std::uint16_t address) override;
    void write_io(std::uint16_t address, std::uint8_t value) override;

private:
    chips chips_;
};

}  // namespace memlens
