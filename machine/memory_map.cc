// The C64's PLA without a cartridge: which of RAM, the ROMs and the I/O
// chips answers at each address, from the 6510 port's three lines.
#include "machine/memory_map.h"

namespace memlens {
namespace {

constexpr std::uint16_t port_direction_address = 0x0000;
constexpr std::uint16_t port_data_address = 0x0001;

// The port's bits that select the memory.
constexpr std::uint8_t loram = 0x01;
constexpr std::uint8_t hiram = 0x02;
constexpr std::uint8_t charen = 0x04;
constexpr std::uint8_t configuration_bits = loram | hiram | charen;

constexpr std::uint16_t basic_start = memory_map::basic_start;
constexpr std::uint16_t io_start = memory_map::io_start;
constexpr std::uint16_t kernal_start = 0xe000;
// BASIC ends where the RAM under $c000 begins; the I/O area, 4 KiB like the
// character ROM, where the KERNAL begins.
constexpr std::uint16_t basic_end = basic_start + basic_rom_size;
static_assert(io_start + character_rom_size == kernal_start);
static_assert(kernal_start + kernal_rom_size == c64_ram_size);

bool is_basic_in(std::uint8_t configuration) {
    return (configuration & (loram | hiram)) == (loram | hiram);
}
bool is_kernal_in(std::uint8_t configuration) {
    return (configuration & hiram) != 0;
}
// With LORAM and HIRAM both low, the whole space is RAM, $d000 too.
bool is_d000_banked(std::uint8_t configuration) {
    return (configuration & (loram | hiram)) != 0;
}
bool is_io_in(std::uint8_t configuration) {
    return is_d000_banked(configuration) && (configuration & charen) != 0;
}
bool is_character_rom_in(std::uint8_t configuration) {
    return is_d000_banked(configuration) && (configuration & charen) == 0;
}

}  // namespace

memory_map::memory_map(std::array<std::uint8_t, c64_ram_size>& ram, const rom_images& roms, const cpu_port_state& port,
                       io_space& io)
    : ram_(ram),
      roms_(roms),
      io_(io),
      port_data_(port.data),
      port_direction_(port.direction),
      port_inputs_(port.data_read | configuration_bits) {
    bank_pages();
}

void memory_map::bank_pages() {
    const std::uint8_t banks = configuration();
    const auto rom_or_ram = [&](bool is_rom_in, const std::uint8_t* rom, std::uint16_t start,
                                std::uint16_t address) -> const std::uint8_t* {
        if (!is_rom_in) {
            return &ram_[address];
        }
        // A ROM the map lacks is read_banked's, which records the miss.
        return rom == nullptr ? nullptr : rom + (address - start);
    };
    for (std::size_t page = 0; page < page_count; ++page) {
        const auto address = static_cast<std::uint16_t>(page << page_shift);
        const std::uint8_t* bytes = &ram_[address];
        bool is_io = false;
        if (address >= kernal_start) {
            bytes = rom_or_ram(is_kernal_in(banks), roms_.kernal == nullptr ? nullptr : roms_.kernal->data(),
                               kernal_start, address);
        } else if (address >= io_start) {
            is_io = is_io_in(banks);
            bytes = is_io
                        ? nullptr
                        : rom_or_ram(is_character_rom_in(banks),
                                     roms_.character == nullptr ? nullptr : roms_.character->data(), io_start, address);
        } else if (address >= basic_start && address < basic_end) {
            bytes = rom_or_ram(is_basic_in(banks), roms_.basic == nullptr ? nullptr : roms_.basic->data(), basic_start,
                               address);
        }
        read_pages_[page] = bytes;
        is_write_banked_[page] = is_io;
    }
    // Page 0 holds the port at $0000 and $0001, which read_banked and
    // write_banked answer.
    read_pages_[0] = nullptr;
    is_write_banked_[0] = true;
}

std::uint8_t memory_map::configuration() const {
    // An input line is pulled up: it selects as a 1 does.
    return static_cast<std::uint8_t>((port_data_ | ~port_direction_) & configuration_bits);
}

std::optional<rom_kind> memory_map::missed_rom() const {
    return missed_rom_;
}

std::uint8_t memory_map::read_rom(const std::uint8_t* bytes, rom_kind kind, std::size_t offset) {
    if (bytes == nullptr) {
        if (!missed_rom_.has_value()) {
            missed_rom_ = kind;
        }
        return 0;
    }
    return bytes[offset];
}

std::uint8_t memory_map::read_banked(std::uint16_t address) {
    if (address == port_direction_address) {
        return port_direction_;
    }
    if (address == port_data_address) {
        return static_cast<std::uint8_t>((port_data_ & port_direction_) | (port_inputs_ & ~port_direction_));
    }
    const std::uint8_t banks = configuration();
    if (address >= kernal_start) {
        if (is_kernal_in(banks)) {
            return read_rom(roms_.kernal == nullptr ? nullptr : roms_.kernal->data(), rom_kind::kernal,
                            static_cast<std::size_t>(address - kernal_start));
        }
    } else if (address >= io_start) {
        if (is_io_in(banks)) {
            return io_.read_io(address);
        }
        if (is_character_rom_in(banks)) {
            return read_rom(roms_.character == nullptr ? nullptr : roms_.character->data(), rom_kind::character,
                            static_cast<std::size_t>(address - io_start));
        }
    } else if (address >= basic_start && address < basic_end) {
        if (is_basic_in(banks)) {
            return read_rom(roms_.basic == nullptr ? nullptr : roms_.basic->data(), rom_kind::basic,
                            static_cast<std::size_t>(address - basic_start));
        }
    }
    return ram_[address];
}

void memory_map::write_banked(std::uint16_t address, std::uint8_t value) {
    if (address == port_direction_address) {
        port_direction_ = value;
        bank_pages();
    } else if (address == port_data_address) {
        port_data_ = value;
        bank_pages();
    } else if (address >= io_start && address < kernal_start && is_io_in(configuration())) {
        // The chips take the write; the RAM under them keeps its byte.
        io_.write_io(address, value);
        return;
    }
    ram_[address] = value;
}

}  // namespace memlens
