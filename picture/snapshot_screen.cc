#include "picture/snapshot_screen.h"

namespace memlens {

vic_instant vic_instant_of(const c64_snapshot& snapshot, const character_rom* rom) {
    const std::uint16_t bank = vic_bank_address(port_a_pins(snapshot.cia2_port_a, snapshot.cia2_port_a_direction));
    return vic_instant{snapshot.vic_registers, snapshot.color_ram, vic_memory(snapshot.ram, bank, rom)};
}

}  // namespace memlens
