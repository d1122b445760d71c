#include "common/vic_memory.h"

namespace memlens {

namespace {

constexpr std::uint16_t vic_address_mask = vic_bank_size - 1;

}  // namespace

vic_memory::vic_memory(std::span<const std::uint8_t, c64_ram_size> ram, std::uint16_t bank_address,
                       const character_rom* rom)
    : ram_(ram), bank_address_(static_cast<std::uint16_t>(bank_address & ~vic_address_mask)), rom_(rom) {}

bool vic_memory::is_rom_address(std::uint16_t address) const {
    // Bit 14 of the bank address is what tells banks 1 and 3 (which see RAM
    // only) from banks 0 and 2.
    const std::uint16_t in_bank = address & vic_address_mask;
    return (bank_address_ & 0x4000) == 0 && in_bank >= character_rom_window && in_bank < character_rom_window_end;
}

std::uint8_t vic_memory::fetch(std::uint16_t address) const {
    const std::uint16_t in_bank = address & vic_address_mask;
    if (is_rom_address(in_bank)) {
        if (rom_ == nullptr) {
            return 0;
        }
        return (*rom_)[in_bank - character_rom_window];
    }
    return ram_[std::size_t{bank_address_} + in_bank];
}

}  // namespace memlens
