// Writes the snapshots that memlens-rip's benchmark rips: COUNT snapshots
// of both emulators' layouts in every display mode, into FOLDER, with and
// without the ROMs, so that a run meets the mix a folder of real snapshots
// holds.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "tests/builders/snapshot_bytes.h"
#include "tests/builders/vice_records.h"

namespace memlens {
namespace {

bytes bench_snapshot(unsigned n) {
    c64_pieces pieces;
    pieces.ram = pattern(pieces.ram.size(), n);
    for (std::size_t i = 0; i < pieces.color_ram.size(); ++i) {
        pieces.color_ram[i] = static_cast<std::uint8_t>(i * 7 + n);
    }
    pieces.port_a = static_cast<std::uint8_t>(0x94 + n % 4);
    pieces.character_rom = pattern(4096, 9);
    const std::uint8_t modes[][2] = {{0x1b, 0x08}, {0x1b, 0x18}, {0x5b, 0x08}, {0x3b, 0x08}, {0x3b, 0x18}};
    auto& registers = pieces.vic_registers;
    for (std::size_t s = 0; s < 8; ++s) {
        registers[2 * s] = static_cast<std::uint8_t>(40 + 30 * s);
        registers[2 * s + 1] = static_cast<std::uint8_t>(70 + 12 * s);
    }
    registers[0x11] = modes[n % 5][0];
    registers[0x15] = 0xff;
    registers[0x16] = modes[n % 5][1];
    registers[0x18] = static_cast<std::uint8_t>(0x14 + 2 * (n % 6));
    registers[0x1c] = 0x0f;
    vice_header_fields header;
    if (n % 2 == 0) {
        header = classic_x64_header();
        return vice_snapshot_file(pieces, header, x64_vicii_1_1, 0, 2, n % 4 == 0);
    }
    return vice_snapshot_file(pieces, header, x64sc_viciisc_1_4, 1, 5, true);
}

}  // namespace
}  // namespace memlens

int main(int argc, char** argv) {
    unsigned count = 0;
    const std::string_view text = argc == 3 ? argv[2] : "";
    if (argc != 3 || std::from_chars(text.data(), text.data() + text.size(), count).ec != std::errc()) {
        std::fputs("usage: make_rip_snapshots <folder> <count>\n", stderr);
        return 2;
    }
    for (unsigned n = 0; n < count; ++n) {
        const std::string path = std::string(argv[1]) + "/snapshot-" + std::to_string(1000 + n).substr(1) + ".vsf";
        if (memlens::write_file(path, memlens::bench_snapshot(n)) == false) {
            std::fprintf(stderr, "make_rip_snapshots: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
