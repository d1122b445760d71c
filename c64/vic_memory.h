// Memory as the VIC-II sees it: one 16 KiB bank of the RAM, with the
// character ROM in place of the RAM at $1000-$1fff of banks 0 and 2. Every
// fetch of the chip goes through it: screen matrix, character data, bitmap,
// sprite pointers and sprite data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "c64/c64_memory.h"
#include "c64/character_rom.h"

namespace memlens {

constexpr std::size_t vic_bank_size = 0x4000;
// Where the character ROM shows in banks 0 and 2, counted from the bank's
// start: $1000-$17ff upper case and graphics, $1800-$1fff lower case.
constexpr std::uint16_t character_rom_window = 0x1000;
constexpr std::uint16_t character_rom_window_end = character_rom_window + character_rom_size;

class vic_memory {
public:
    // A view; `ram` and `rom` must outlive it. `bank_address` is the first
    // address of the bank ($0000, $4000, $8000 or $c000); `rom` is null when
    // the character ROM is not known.
    vic_memory(std::span<const std::uint8_t, c64_ram_size> ram, std::uint16_t bank_address, const character_rom* rom)
        : ram_(ram), bank_address_(static_cast<std::uint16_t>(bank_address & ~address_mask)), rom_(rom) {}

    // The byte the chip reads at `address`, counted from the bank's start;
    // only the 14 address lines of the chip count. A ROM address of a view
    // without the ROM reads 0.
    std::uint8_t fetch(std::uint16_t address) const {
        const std::uint16_t in_bank = address & address_mask;
        if (is_rom_address(in_bank)) {
            return rom_ == nullptr ? std::uint8_t{0} : (*rom_)[in_bank - character_rom_window];
        }
        return ram_[std::size_t{bank_address_} + in_bank];
    }

    // Whether the chip reads the character ROM at `address` (banks 0 and 2,
    // $1000-$1fff), whether or not the view holds it.
    bool is_rom_address(std::uint16_t address) const {
        // Bit 14 of the bank address is what tells banks 1 and 3 (which see
        // RAM only) from banks 0 and 2.
        const std::uint16_t in_bank = address & address_mask;
        return (bank_address_ & 0x4000) == 0 && in_bank >= character_rom_window && in_bank < character_rom_window_end;
    }

    // Whether a fetch at `address` needs the ROM that the view does not hold.
    bool misses_rom(std::uint16_t address) const { return rom_ == nullptr && is_rom_address(address); }

    std::uint16_t bank_address() const { return bank_address_; }

private:
    static constexpr std::uint16_t address_mask = vic_bank_size - 1;

    std::span<const std::uint8_t, c64_ram_size> ram_;
    std::uint16_t bank_address_;
    const character_rom* rom_;
};

}  // namespace memlens
