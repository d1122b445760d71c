// Writes the memlens-rip fuzzer's seed corpus into the directory named by
// its argument: snapshots of both emulators in every display mode and bank,
// with and without the ROMs, each under option bits and earlier output
// folders; a snapshot of another machine; files cut short.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/rip_fuzz_input.h"
#include "tools/snapshot_bytes.h"
#include "tools/vice_records.h"

namespace memlens::rip_fuzz {
namespace {

struct seed {
    std::string name;
    bytes content;
};

seed with_choice(std::string name, std::uint8_t choice, const bytes& rest) {
    bytes content{choice};
    content.insert(content.end(), rest.begin(), rest.end());
    return {std::move(name), std::move(content)};
}

c64_pieces patterned_pieces(std::uint8_t control_1, std::uint8_t control_2, std::uint8_t d018, std::uint8_t port_a) {
    c64_pieces pieces;
    pieces.ram = pattern(pieces.ram.size(), 5);
    for (std::size_t i = 0; i < pieces.color_ram.size(); ++i) {
        pieces.color_ram[i] = static_cast<std::uint8_t>(i * 13);
    }
    pieces.port_a = port_a;
    pieces.port_a_direction = 0x3f;
    pieces.character_rom = pattern(4096, 9);
    auto& registers = pieces.vic_registers;
    for (std::size_t n = 0; n < 8; ++n) {
        registers[2 * n] = static_cast<std::uint8_t>(20 + 40 * n);
        registers[2 * n + 1] = static_cast<std::uint8_t>(40 + 25 * n);
    }
    registers[0x10] = 0xc0;
    registers[0x11] = control_1;
    registers[0x15] = 0x6f;
    registers[0x16] = control_2;
    registers[0x18] = d018;
    registers[0x1c] = 0x55;
    for (std::size_t i = 0x20; i < 0x2f; ++i) {
        registers[i] = static_cast<std::uint8_t>(i * 3);
    }
    return pieces;
}

bytes x64_snapshot(const c64_pieces& pieces) {
    const vice_header_fields header = classic_x64_header();
    return vice_snapshot_file(pieces, header, x64_vicii_1_1, 0, 2, false);
}

bytes x64sc_snapshot_with_roms(const c64_pieces& pieces) {
    vice_header_fields header;
    header.format_major = 2;
    header.format_minor = 0;
    header.machine = "C64SC";
    header.version = vice_version_fields{3, 8, 0, 0};
    return vice_snapshot_file(pieces, header, x64sc_viciisc_1_4, 1, 5, true);
}

std::vector<seed> all_seeds() {
    std::vector<seed> seeds;
    struct mode {
        const char* name;
        std::uint8_t control_1;
        std::uint8_t control_2;
    };
    const mode modes[] = {
        {"text", 0x1b, 0x08},           {"multicolour-text", 0x1b, 0x18},   {"extended-text", 0x5b, 0x08},
        {"hires-bitmap", 0x3b, 0x08},   {"multicolour-bitmap", 0x3b, 0x18}, {"invalid-text", 0x5b, 0x18},
        {"invalid-bitmap", 0x7b, 0x08},
    };
    const std::uint8_t ports[] = {0x97, 0x96, 0x95, 0x94};
    unsigned n = 0;
    for (const mode& each : modes) {
        for (const std::uint8_t port_a : ports) {
            const std::string name = std::string(each.name) + "-bank" + std::to_string(0x97 - port_a);
            const c64_pieces pieces = patterned_pieces(each.control_1, each.control_2, 0x14, port_a);
            const auto options = static_cast<std::uint8_t>(n++ % 64);
            seeds.push_back(with_choice("x64-" + name, options, x64_snapshot(pieces)));
            seeds.push_back(with_choice("x64sc-roms-" + name, options ^ quiet_bit, x64sc_snapshot_with_roms(pieces)));
        }
    }
    const c64_pieces text = patterned_pieces(0x1b, 0x08, 0x1e, 0x96);
    seeds.push_back(with_choice("chargen", chargen_bit, x64_snapshot(text)));
    seeds.push_back(with_choice("two-jobs", two_jobs_bit, x64_snapshot(text)));
    seeds.push_back(with_choice("folder", folder_input_bit, x64_snapshot(text)));
    seeds.push_back(with_choice("earlier-rip", earlier_rip_bit, x64_snapshot(text)));
    seeds.push_back(with_choice("users-folder", users_folder_bit, x64_snapshot(text)));
    seeds.push_back(with_choice("cut-short", 0, first_bytes(x64_snapshot(text), 2000)));
    vice_header_fields plus4;
    plus4.machine = "PLUS4";
    seeds.push_back(with_choice("plus4", earlier_rip_bit, vice_header(plus4)));
    seeds.push_back(with_choice("empty", 0, {}));
    return seeds;
}

}  // namespace
}  // namespace memlens::rip_fuzz

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_rip_seed_corpus <directory>\n", stderr);
        return 2;
    }
    for (const memlens::rip_fuzz::seed& each : memlens::rip_fuzz::all_seeds()) {
        const std::string path = std::string(argv[1]) + "/" + each.name;
        if (memlens::write_file(path, each.content) == false) {
            std::fprintf(stderr, "make_rip_seed_corpus: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
