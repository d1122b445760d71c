// A VIC-II built in a test: 64 KiB of RAM of which the chip sees one bank,
// the colour RAM, and the chip's start state, set up as a program sets up a
// text screen: bank 1 ($4000), screen at $0400 and character set or bitmap
// at $2000 of the bank ($d018 = $18), display on, 25 rows, 40 columns,
// unscrolled, PAL, at the frame's first cycle. The one-instant renderer's
// picture of the same state is the oracle of a static frame.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/frame_record.h"
#include "machine/vic_ii.h"
#include "picture/screen_render.h"

namespace memlens::testing {

class vic_chip_fixture : public vic_bus {
public:
    std::vector<std::uint8_t> ram = std::vector<std::uint8_t>(c64_ram_size, 0);
    std::array<std::uint8_t, color_ram_size> colors{};
    std::uint16_t bank = 0x4000;
    vic_record_state start;

    vic_chip_fixture();

    std::uint8_t fetch(std::uint16_t address) override;
    std::uint8_t peek(std::uint16_t address) const override;
    std::uint8_t color_ram(std::uint16_t index) override;
    std::uint16_t bank_address() const override { return bank; }
    // The CPU's data bus as the colour RAM's lines read it while the CPU
    // holds the bus in a bad line's first cycles.
    std::uint8_t cpu_bus = 0x0f;
    std::uint8_t cpu_bus_nybble() override { return cpu_bus; }

    std::uint8_t& reg(unsigned c64_register) { return start.registers.at(c64_register - 0xd000); }
    std::uint8_t& in_bank(std::uint16_t offset) { return ram.at(std::size_t{bank} + offset); }

    // The whole bank and colour RAM from a fixed pseudo-random sequence,
    // with the idle state's bytes ($3fff, $39ff) 0 as a program that clears
    // them has them.
    void fill_with_noise(std::uint32_t seed);
    // Sprite n on at (x, y), its pointer `pointer`.
    void sprite(unsigned n, unsigned x, std::uint8_t y, std::uint8_t pointer);

    // The renderer's picture of the state as it stands.
    indexed_image rendered() const;

    // What the frames showed, as the machine's observer collects it, for
    // the runs below that are given this fixture and the writes made
    // through write().
    frame_record record;
    void write(vic_ii& chip, std::uint8_t reg, std::uint8_t value);
};

// Ticks until a frame begins and then through one whole frame, so that
// the chip stands at the next frame's first cycle with the frame drawn.
// With `recorded`, its record is told of every cycle.
void run_frame(vic_ii& chip, vic_chip_fixture* recorded = nullptr);

// Ticks until the next frame begins: the frame in progress is drawn.
void finish_frame(vic_ii& chip, vic_chip_fixture* recorded = nullptr);

// Ticks until the chip stands at (line, cycle).
void run_to(vic_ii& chip, unsigned line, unsigned cycle, vic_chip_fixture* recorded = nullptr);

}  // namespace memlens::testing
