#include "machine/vic_bank_bus.h"

#include "c64/vic_memory.h"
#include "vice/vice_snapshot.h"

namespace memlens {

namespace {

constexpr std::uint16_t color_ram_index_mask = color_ram_size - 1;
constexpr std::uint8_t color_ram_value_mask = 0x0f;

constexpr std::uint8_t direction_a_register = 2;

// 0-3 for $0000-$c000.
std::uint8_t bank_number(std::uint16_t address) {
    return static_cast<std::uint8_t>(address / vic_bank_size);
}

}  // namespace

vic_bank_bus::vic_bank_bus(const std::array<std::uint8_t, c64_ram_size>& ram,
                           const std::array<std::uint8_t, color_ram_size>& color_ram, const cia_6526& cia2,
                           const character_rom* rom, glue_logic glue)
    : ram_(ram),
      color_ram_(color_ram),
      cia2_(cia2),
      rom_(rom),
      glue_(glue),
      bank_address_(vic_bank_address(cia2.port_a_pins())),
      fetch_bank_address_(bank_address_),
      view_{.memory = vic_memory(ram_, fetch_bank_address_, rom_)} {}

void vic_bank_bus::fetch_from(std::uint16_t address) {
    fetch_bank_address_ = address;
    view_.memory = vic_memory(ram_, address, rom_);
}

void vic_bank_bus::cia2_written(std::uint8_t reg) {
    const std::uint16_t address = vic_bank_address(cia2_.port_a_pins());
    if (address == bank_address_) {
        return;
    }
    const std::uint8_t bank =
        bank_in_write_cycle(glue_, bank_number(bank_address_), bank_number(address), reg == direction_a_register);
    bank_address_ = address;
    fetch_from(static_cast<std::uint16_t>(bank * vic_bank_size));
}

std::uint16_t vic_bank_bus::bank_address() const {
    // Kept from CIA2's writes: a program that writes $dd00 in the middle of
    // the screen moves the chip to the other bank from that cycle (through
    // the glue logic's bank for the rest of the write's cycle).
    return fetch_bank_address_;
}

std::uint8_t vic_bank_bus::fetch(std::uint16_t address) {
    return view_.fetch(address);
}

std::uint8_t vic_bank_bus::fetch_phi2(std::uint16_t address) {
    return view_.fetch_phi2(address);
}

bool vic_bank_bus::is_character_rom(std::uint16_t address) const {
    return view_.memory.is_rom_address(address);
}

std::uint8_t vic_bank_bus::cpu_bus_nybble() {
    if (cpu_ == nullptr) {
        return color_ram_value_mask;
    }
    return static_cast<std::uint8_t>(ram_[cpu_->registers().pc] & color_ram_value_mask);
}

std::uint8_t vic_bank_bus::peek(std::uint16_t address) const {
    return view_.memory.fetch(address);
}

std::uint8_t vic_bank_bus::color_ram(std::uint16_t index) {
    return static_cast<std::uint8_t>(color_ram_[index & color_ram_index_mask] & color_ram_value_mask);
}

}  // namespace memlens
