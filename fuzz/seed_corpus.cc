#include "fuzz/seed_corpus.h"

#include <cstdio>

namespace memlens::fuzzing {

seed with_choice(std::string name, std::initializer_list<std::uint8_t> choice, const bytes& rest) {
    bytes content(choice);
    content.insert(content.end(), rest.begin(), rest.end());
    return {std::move(name), std::move(content)};
}

int write_seed_corpus(const char* program, int argc, char** argv, const std::vector<seed>& seeds) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", program);
        return 2;
    }
    for (const seed& each : seeds) {
        const std::string path = std::string(argv[1]) + "/" + each.name;
        if (write_file(path, each.content) == false) {
            std::fprintf(stderr, "%s: cannot write %s\n", program, path.c_str());
            return 1;
        }
    }
    return 0;
}

c64_pieces patterned_pieces(const patterned_machine& machine) {
    c64_pieces pieces;
    pieces.ram = pattern(pieces.ram.size(), 5);
    for (std::size_t i = 0; i < pieces.color_ram.size(); ++i) {
        pieces.color_ram[i] = static_cast<std::uint8_t>(i * 13);
    }
    pieces.port_a = machine.port_a;
    pieces.port_a_direction = 0x3f;
    pieces.character_rom = pattern(4096, 9);
    auto& registers = pieces.vic_registers;
    for (std::size_t n = 0; n < 8; ++n) {
        registers[2 * n] = static_cast<std::uint8_t>(20 + 40 * n);
        registers[2 * n + 1] = static_cast<std::uint8_t>(40 + 25 * n);
    }
    registers[0x10] = 0xc0;
    registers[0x11] = machine.control_1;
    registers[0x15] = machine.sprites_on;
    registers[0x16] = machine.control_2;
    registers[0x18] = machine.memory_pointers;
    registers[0x1c] = 0x55;
    for (std::size_t i = 0x20; i < 0x2f; ++i) {
        registers[i] = static_cast<std::uint8_t>(i * 3);
    }
    return pieces;
}

bytes x64_snapshot(const c64_pieces& pieces) {
    return vice_snapshot_file(pieces, classic_x64_header(), x64_vicii_1_1, 0, 2, false);
}

}  // namespace memlens::fuzzing
