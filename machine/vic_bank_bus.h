// What the running VIC-II reads: the 16 KiB bank that the pins of CIA2
// port A select, as the glue logic passes a write to them on (from the
// fetches of the write's own cycle), with the character ROM at $1000-$1fff
// of banks 0 and 2, and the colour RAM.
#pragma once

#include <array>
#include <cstdint>

#include "c64/c64_memory.h"
#include "c64/character_rom.h"
#include "machine/cia_6526.h"
#include "machine/cpu_6510.h"
#include "machine/glue_logic.h"
#include "machine/vic_bank_view.h"
#include "machine/vic_ii.h"

namespace memlens {

class vic_bank_bus final : public vic_bus {
public:
    // `ram`, `color_ram`, `cia2` and `rom` (null: not known) must outlive
    // the bus.
    vic_bank_bus(const std::array<std::uint8_t, c64_ram_size>& ram,
                 const std::array<std::uint8_t, color_ram_size>& color_ram, const cia_6526& cia2,
                 const character_rom* rom, glue_logic glue = glue_logic::discrete);

    // A fetch in the ROM's window of a bus without the ROM reads 0 and is
    // counted (character_rom_misses).
    std::uint8_t fetch(std::uint16_t address) override;
    // As fetch, the last byte left as Φ1's fetch had it.
    std::uint8_t fetch_phi2(std::uint16_t address) override;
    // What fetch reads, neither counted as a miss nor kept as the last byte.
    std::uint8_t peek(std::uint16_t address) const override;
    std::uint8_t color_ram(std::uint16_t index) override;
    std::uint16_t bank_address() const override;

    // Told by the I/O decoder of each write to CIA2 register `reg`: a write
    // that moved the bank bits reaches the fetches of the rest of its cycle
    // through the glue logic (glue_logic.h); end_write_cycle, called when
    // that cycle has run, gives the following fetches the new bank.
    void cia2_written(std::uint8_t reg);
    void end_write_cycle() {
        if (fetch_bank_address_ != bank_address_) {
            fetch_from(bank_address_);
        }
    }

    bool is_character_rom(std::uint16_t address) const override;
    // The low nybble of the RAM byte at the program counter of `cpu` (set
    // by watch_cpu; $f without one).
    std::uint8_t cpu_bus_nybble() override;

    // The CPU whose program counter cpu_bus_nybble reads; must outlive the
    // bus.
    void watch_cpu(const cpu_6510& cpu) { cpu_ = &cpu; }

    // How many fetches needed the character ROM that the bus does not hold.
    std::uint64_t character_rom_misses() const { return view_.character_rom_misses; }

    // The byte of the last fetch: what the data bus holds when nothing
    // drives it.
    std::uint8_t last_fetched() const { return view_.last_fetched; }
    vic_bank_view* bank_view() override { return &view_; }

private:
    // The fetches read the bank at `address` from now on.
    void fetch_from(std::uint16_t address);

    const std::array<std::uint8_t, c64_ram_size>& ram_;
    const std::array<std::uint8_t, color_ram_size>& color_ram_;
    const cia_6526& cia2_;
    const character_rom* rom_;
    const cpu_6510* cpu_ = nullptr;
    glue_logic glue_;
    // The bank that CIA2's pins select, and the one the fetches read: the
    // same but for the rest of a write's cycle.
    std::uint16_t bank_address_;
    std::uint16_t fetch_bank_address_;
    // The fetches' bank.
    vic_bank_view view_;
};

}  // namespace memlens
