#include "convert/testing/convert_fixtures.h"

#include <algorithm>

namespace memlens::testing {

namespace {

std::uint8_t stored_color(std::uint8_t color, bool keeps_low_nibble) {
    return keeps_low_nibble ? static_cast<std::uint8_t>(color & 0x0f) : color;
}

}  // namespace

c64_pieces distinct_pieces() {
    c64_pieces pieces;
    pieces.memory_setup = {0x36, 0x2f, 0x00, 0x01};
    pieces.ram = pattern(65536, 1);
    const bytes registers = pattern(64, 40);
    std::copy(registers.begin(), registers.end(), pieces.vic_registers.begin());
    for (std::size_t i = 0; i < pieces.color_ram.size(); ++i) {
        pieces.color_ram[i] = static_cast<std::uint8_t>(0xf0 | ((i * 7) % 16));
    }
    pieces.port_a = 0x96;
    pieces.port_a_direction = 0x3f;
    pieces.character_rom = pattern(4096, 9);
    return pieces;
}

bytes expected_classic(const c64_pieces& pieces, const std::optional<vice_version_fields>& version,
                       bool keeps_low_nibble, std::uint8_t port_a, bool with_roms) {
    vice_header_fields header;
    header.format_major = 1;
    header.format_minor = 1;
    header.machine = "C64";
    header.version = version;

    bytes memory(4 + 65536 + 3, 0);
    std::copy(pieces.memory_setup.begin(), pieces.memory_setup.end(), memory.begin());
    std::copy(pieces.ram.begin(), pieces.ram.end(), memory.begin() + 4);

    bytes video(1251 - 22, 0);
    for (std::size_t i = 0; i < pieces.color_ram.size(); ++i) {
        video[43 + i] = stored_color(pieces.color_ram[i], keeps_low_nibble);
    }
    std::copy(pieces.vic_registers.begin(), pieces.vic_registers.end(), video.begin() + 1119);

    bytes cia2(67 - 22, 0);
    cia2[0] = port_a;
    cia2[2] = pieces.port_a_direction;

    // The ROMs come through as the input holds them, byte for byte.
    const bytes roms = with_roms ? c64rom_record(pieces) : bytes{};
    return joined({vice_header(header), vice_record("C64MEM", 0, 0, memory), roms, vice_record("VIC-II", 1, 1, video),
                   vice_record("CIA2", 2, 2, cia2)});
}

c64_machine captured_machine(const c64_pieces& pieces, bool keeps_low_nibble, std::uint8_t port_a) {
    c64_machine machine;
    machine.ram = pieces.ram;
    std::copy_n(pieces.vic_registers.begin(), machine.vic_registers.size(), machine.vic_registers.begin());
    for (std::size_t i = 0; i < machine.color_ram.size(); ++i) {
        machine.color_ram[i] = stored_color(pieces.color_ram[i], keeps_low_nibble);
    }
    machine.cia2_registers[0] = port_a;
    machine.cia2_registers[2] = pieces.port_a_direction;
    return machine;
}

}  // namespace memlens::testing
