#include "machine/testing/vic_chip_fixture.h"

#include <gtest/gtest.h>

#include <span>

namespace memlens::testing {

vic_chip_fixture::vic_chip_fixture() {
    reg(0xd011) = 0x1b;
    reg(0xd016) = 0x08;
    reg(0xd018) = 0x18;
    reg(0xd020) = 0x0e;
    reg(0xd021) = 0x06;
    reg(0xd022) = 0x02;
    reg(0xd023) = 0x05;
    reg(0xd024) = 0x07;
    reg(0xd025) = 0x0a;
    reg(0xd026) = 0x0d;
    for (unsigned n = 0; n < 8; ++n) {
        reg(0xd027 + n) = static_cast<std::uint8_t>(8 + n);
    }
    // A compare line past the frame's last, so that no raster interrupt
    // comes unless a test asks for one.
    start.raster_compare = 0x1ff;
    reg(0xd011) |= 0x80;
    reg(0xd012) = 0xff;
}

std::uint8_t vic_chip_fixture::fetch(std::uint16_t address) {
    return peek(address);
}

std::uint8_t vic_chip_fixture::peek(std::uint16_t address) const {
    return ram[std::size_t{bank} + (address & 0x3fffu)];
}

std::uint8_t vic_chip_fixture::color_ram(std::uint16_t index) {
    return colors[index & 0x3ffu] & 0x0f;
}

void vic_chip_fixture::fill_with_noise(std::uint32_t seed) {
    std::uint32_t value = seed;
    const auto next = [&value] {
        value = value * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(value >> 24);
    };
    for (std::uint16_t offset = 0; offset < 0x4000; ++offset) {
        in_bank(offset) = next();
    }
    for (std::uint8_t& color : colors) {
        color = next() & 0x0f;
    }
    in_bank(0x3fff) = 0;
    in_bank(0x39ff) = 0;
}

void vic_chip_fixture::sprite(unsigned n, unsigned x, std::uint8_t y, std::uint8_t pointer) {
    const auto bit = static_cast<std::uint8_t>(1u << n);
    reg(0xd015) |= bit;
    reg(0xd000 + 2 * n) = static_cast<std::uint8_t>(x & 0xff);
    reg(0xd001 + 2 * n) = y;
    if (x > 0xff) {
        reg(0xd010) |= bit;
    } else {
        reg(0xd010) &= static_cast<std::uint8_t>(~bit);
    }
    const std::uint16_t screen = static_cast<std::uint16_t>((reg(0xd018) >> 4) * 0x400);
    in_bank(static_cast<std::uint16_t>(screen + 0x3f8 + n)) = pointer;
}

indexed_image vic_chip_fixture::rendered() const {
    vic_instant state{
        .registers = start.registers,
        .color_ram = colors,
        .memory = vic_memory(std::span<const std::uint8_t, c64_ram_size>(ram.data(), c64_ram_size), bank, nullptr)};
    return render_screen(state, {.shows_border = true, .shows_sprites = true}).image;
}

void vic_chip_fixture::write(vic_ii& chip, std::uint8_t reg, std::uint8_t value) {
    record.vic_written(chip, reg, value);
    chip.write(reg, value);
}

namespace {

void tick(vic_ii& chip, vic_chip_fixture* recorded) {
    chip.tick();
    if (recorded != nullptr) {
        recorded->record.cycle_ended(chip, *recorded);
    }
}

}  // namespace

void run_frame(vic_ii& chip, vic_chip_fixture* recorded) {
    unsigned starts = 0;
    // Two frames' cycles and a line bound the run.
    for (unsigned i = 0; i < 2 * 20280 + 65 && starts < 2; ++i) {
        tick(chip, recorded);
        if (chip.has_begun_frame()) {
            starts += 1;
        }
    }
    ASSERT_EQ(starts, 2u);
}

void finish_frame(vic_ii& chip, vic_chip_fixture* recorded) {
    for (unsigned i = 0; i < 20280 + 65; ++i) {
        tick(chip, recorded);
        if (chip.has_begun_frame()) {
            return;
        }
    }
    FAIL() << "no frame began";
}

void run_to(vic_ii& chip, unsigned line, unsigned cycle, vic_chip_fixture* recorded) {
    for (unsigned i = 0; i < 2 * 20280; ++i) {
        if (chip.raster_line() == line && chip.raster_cycle() == cycle) {
            return;
        }
        tick(chip, recorded);
    }
    FAIL() << "never reached line " << line << " cycle " << cycle;
}

}  // namespace memlens::testing
