// The C64's address space as the CPU sees it: the 6510's I/O port at
// $00/$01, and RAM, BASIC, KERNAL, the character ROM or the I/O chips at
// each address as the port's LORAM, HIRAM and CHAREN lines select them (no
// cartridge: EXROM and GAME high).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "c64/c64_memory.h"
#include "c64/character_rom.h"

namespace memlens {

constexpr std::size_t basic_rom_size = 8192;
constexpr std::size_t kernal_rom_size = 8192;
using basic_rom = std::array<std::uint8_t, basic_rom_size>;
using kernal_rom = std::array<std::uint8_t, kernal_rom_size>;

// The chips at $d000-$dfff: VIC-II, SID, colour RAM, CIA1, CIA2 and the two
// cartridge I/O pages. The machine behind it decodes the address further.
class io_space {
public:
    virtual ~io_space() = default;
    virtual std::uint8_t read_io(std::uint16_t address) = 0;
    virtual void write_io(std::uint16_t address, std::uint8_t value) = 0;
};

// The 6510's port as a snapshot holds it.
struct cpu_port_state {
    // The value last written to $01, and to $00 (a set bit is an output).
    std::uint8_t data = 0x37;
    std::uint8_t direction = 0x2f;
    // What a read of $01 returned: the levels of the input bits with it.
    std::uint8_t data_read = 0x37;
};

// The ROMs the map holds; a null one is not known.
struct rom_images {
    const kernal_rom* kernal = nullptr;
    const basic_rom* basic = nullptr;
    const character_rom* character = nullptr;
};

enum class rom_kind { kernal, basic, character };

class memory_map {
public:
    // Where BASIC's window and the I/O area begin.
    static constexpr std::uint16_t basic_start = 0xa000;
    static constexpr std::uint16_t io_start = 0xd000;

    // `ram`, the ROMs and `io` must outlive the map.
    memory_map(std::array<std::uint8_t, c64_ram_size>& ram, const rom_images& roms, const cpu_port_state& port,
               io_space& io);

    // $00 reads the direction, $01 the port's pins: an output bit its data,
    // an input bit LORAM, HIRAM or CHAREN 1 (the pull-ups), any other as the
    // snapshot's read of $01 found it (the fade of bits 6 and 7 takes far
    // longer than a frame).
    std::uint8_t read(std::uint16_t address) {
        if (const std::uint8_t* byte = plain_byte(address); byte != nullptr) {
            return *byte;
        }
        return read_banked(address);
    }
    // Under a ROM the write reaches the RAM; in the I/O area the chips. A
    // write to $00 or $01 sets the port and reaches the RAM underneath too,
    // which the VIC-II sees.
    void write(std::uint16_t address, std::uint8_t value) {
        if (std::uint8_t* byte = plain_ram_byte(address); byte != nullptr) {
            *byte = value;
            return;
        }
        write_banked(address, value);
    }

    // The byte that a read of `address` finds in the RAM or a ROM the map
    // holds, as the port banks them now; null where the port, the I/O chips
    // or a ROM the map lacks answer, which read_banked does. $0002-$9fff is
    // RAM in every configuration without a cartridge; above, a table of
    // pages answers.
    const std::uint8_t* plain_byte(std::uint16_t address) const {
        if (static_cast<std::uint16_t>(address - first_plain_address) < always_ram_read_size) {
            return &ram_[address];
        }
        const std::uint8_t* page = read_pages_[address >> page_shift];
        return page == nullptr ? nullptr : page + (address & page_offset_mask);
    }
    // The RAM byte that a write to `address` sets and nothing else sees at
    // once; null for the port and the I/O chips, which write_banked does.
    std::uint8_t* plain_ram_byte(std::uint16_t address) {
        if (static_cast<std::uint16_t>(address - first_plain_address) < always_ram_write_size ||
            !is_write_banked_[address >> page_shift]) {
            return &ram_[address];
        }
        return nullptr;
    }
    // read and write where the plain bytes are null: the port, the I/O
    // chips, the ROMs the map lacks (and any other address, as the port
    // banks it).
    std::uint8_t read_banked(std::uint16_t address);
    void write_banked(std::uint16_t address, std::uint8_t value);

    // LORAM, HIRAM and CHAREN as the pins stand (an input bit reads 1).
    std::uint8_t configuration() const;

    // The first ROM a read needed that the map does not hold; such a read
    // returns 0.
    std::optional<rom_kind> missed_rom() const;

private:
    // $0000 and $0001 are the port's in every configuration; from there the
    // CPU reads RAM up to BASIC's window and writes RAM up to the I/O area.
    static constexpr std::uint16_t first_plain_address = 0x0002;
    static constexpr std::uint16_t always_ram_read_size = basic_start - first_plain_address;
    static constexpr std::uint16_t always_ram_write_size = io_start - first_plain_address;
    static constexpr unsigned page_shift = 8;
    static constexpr std::uint16_t page_offset_mask = 0xff;
    static constexpr std::size_t page_count = c64_ram_size >> page_shift;

    // The byte at `offset` of the ROM `bytes` of `kind`; with no bytes, 0
    // and the miss recorded.
    std::uint8_t read_rom(const std::uint8_t* bytes, rom_kind kind, std::size_t offset);
    // The page tables as the port's lines bank the memory now.
    void bank_pages();

    std::array<std::uint8_t, c64_ram_size>& ram_;
    rom_images roms_;
    io_space& io_;
    std::uint8_t port_data_;
    std::uint8_t port_direction_;
    // What the port's input bits read: LORAM, HIRAM and CHAREN pulled up,
    // the others as the snapshot read them.
    std::uint8_t port_inputs_;
    std::optional<rom_kind> missed_rom_;
    // Each page's bytes for a read where RAM or a ROM the map holds answers
    // (null elsewhere, and on page 0, which holds the port), and whether a
    // write there may reach the port or the I/O chips.
    std::array<const std::uint8_t*, page_count> read_pages_{};
    std::array<bool, page_count> is_write_banked_{};
};

}  // namespace memlens
