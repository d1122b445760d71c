#include "machine/c64_io.h"

namespace memlens {

namespace {

// The pages of $d000-$dfff, by address bits 8-11.
enum class io_chip { vic, sid, color_ram, cia1, cia2, none };

constexpr io_chip chip_at(std::uint16_t address) {
    switch ((address >> 8) & 0x0f) {
    case 0x0:
    case 0x1:
    case 0x2:
    case 0x3:
        return io_chip::vic;
    case 0x4:
    case 0x5:
    case 0x6:
    case 0x7:
        return io_chip::sid;
    case 0x8:
    case 0x9:
    case 0xa:
    case 0xb:
        return io_chip::color_ram;
    case 0xc:
        return io_chip::cia1;
    case 0xd:
        return io_chip::cia2;
    default:
        return io_chip::none;
    }
}

constexpr std::uint8_t vic_register_mask = 0x3f;
constexpr std::uint8_t sid_register_mask = 0x1f;
constexpr std::uint8_t cia_register_mask = 0x0f;
constexpr std::uint16_t color_ram_index_mask = color_ram_size - 1;
constexpr std::uint8_t color_ram_value_mask = 0x0f;

std::uint8_t low_bits(std::uint16_t address, std::uint8_t mask) {
    return static_cast<std::uint8_t>(address & mask);
}

}  // namespace

std::uint8_t c64_io::read_io(std::uint16_t address) {
    switch (chip_at(address)) {
    case io_chip::vic:
        return chips_.vic.read(low_bits(address, vic_register_mask));
    case io_chip::sid:
        return chips_.sid.read(low_bits(address, sid_register_mask));
    case io_chip::color_ram: {
        // The colour RAM drives only the low four data lines; the high four
        // keep what was last on the bus, which in a C64 is the VIC-II's
        // fetch of the half cycle before.
        const std::uint8_t open_bus = chips_.vic_bus.last_fetched() & static_cast<std::uint8_t>(~color_ram_value_mask);
        const std::uint8_t cell = chips_.color_ram[address & color_ram_index_mask] & color_ram_value_mask;
        return static_cast<std::uint8_t>(open_bus | cell);
    }
    case io_chip::cia1:
        return chips_.cia1.read(low_bits(address, cia_register_mask));
    case io_chip::cia2:
        return chips_.cia2.read(low_bits(address, cia_register_mask));
    case io_chip::none:
        break;
    }
    return chips_.vic_bus.last_fetched();
}

void c64_io::write_io(std::uint16_t address, std::uint8_t value) {
    switch (chip_at(address)) {
    case io_chip::vic:
        if (chips_.watch != nullptr) {
            chips_.watch->vic_written(chips_.vic, low_bits(address, vic_register_mask), value);
        }
        chips_.vic.write(low_bits(address, vic_register_mask), value);
        return;
    case io_chip::sid:
        chips_.sid.write(low_bits(address, sid_register_mask), value);
        return;
    case io_chip::color_ram:
        // Four bits wide: the high bits of the value are not kept.
        chips_.color_ram[address & color_ram_index_mask] = value & color_ram_value_mask;
        return;
    case io_chip::cia1:
        chips_.cia1.write(low_bits(address, cia_register_mask), value);
        return;
    case io_chip::cia2:
        chips_.cia2.write(low_bits(address, cia_register_mask), value);
        chips_.vic_bus.cia2_written(low_bits(address, cia_register_mask));
        return;
    case io_chip::none:
        return;
    }
}

}  // namespace memlens
