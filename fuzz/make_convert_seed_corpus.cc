// Writes the seed corpus of memlens-convert's fuzz target into the directory
// named by its argument: a snapshot of every layout row in each picture mode,
// every refusal, odd record sizes and cuts of a complete snapshot. The VIC-II
// records are kept just large enough for their pieces, so that the seeds
// stay small.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/builders/snapshot_bytes.h"
#include "tests/builders/vice_records.h"

namespace memlens {
namespace {

struct seed {
    std::string name;
    bytes content;
};

struct layout_seed {
    const char* name;
    const char* machine;
    const vicii_kind* kind;
    std::size_t record_size;
};

// Each VIC-II record 16 bytes beyond what its layout needs.
const layout_seed layout_seeds[] = {
    {"x64-1.1", "C64", &x64_vicii_1_1, 1251},
    {"x64-1.2", "C64", &x64_vicii_1_2, 1221},
    {"x64-1.3", "C64", &x64_vicii_1_3, 1221},
    {"x64sc-1.1", "C64SC", &x64sc_vicii_1_1, 1819},
    {"x64sc-1.2", "C64SC", &x64sc_vicii_1_2, 1823},
    {"x64sc-1.3", "C64SC", &x64sc_vicii_1_3, 1823},
    {"x64sc-iisc-1.4", "C64SC", &x64sc_viciisc_1_4, 1823},
};

struct mode_seed {
    const char* name;
    std::uint8_t d011;
    std::uint8_t d016;
    std::uint8_t d018;
    std::uint8_t port_a;
    std::uint8_t direction;
};

const mode_seed mode_seeds[] = {
    {"koala", 0x3b, 0xd8, 0x18, 0x96, 0x3f},
    {"hires", 0x3b, 0xc8, 0x38, 0x95, 0x3f},
    {"petscii-ram-font", 0x1b, 0xc8, 0x1c, 0xc4, 0x3f},
    {"petscii-rom-font", 0x1b, 0x08, 0x15, 0x97, 0x3f},
    {"pins-inputs", 0x1b, 0xd0, 0x20, 0xc4, 0x3c},
};

c64_pieces pieces_for(const mode_seed& mode) {
    c64_pieces pieces;
    pieces.ram = pattern(65536, 3);
    pieces.vic_registers[0x11] = mode.d011;
    pieces.vic_registers[0x16] = mode.d016;
    pieces.vic_registers[0x18] = mode.d018;
    pieces.vic_registers[0x20] = 0x0e;
    pieces.vic_registers[0x21] = 0x06;
    for (std::size_t i = 0; i < pieces.color_ram.size(); ++i) {
        pieces.color_ram[i] = static_cast<std::uint8_t>(0xf0 | (i % 16));
    }
    pieces.port_a = mode.port_a;
    pieces.port_a_direction = mode.direction;
    return pieces;
}

vice_header_fields header_of(const char* machine, std::uint8_t major, std::uint8_t minor, bool has_version) {
    vice_header_fields fields;
    fields.machine = machine;
    fields.format_major = major;
    fields.format_minor = minor;
    if (has_version == false) {
        fields.version.reset();
    }
    return fields;
}

bytes complete(const c64_pieces& pieces, const layout_seed& layout, const vice_header_fields& header,
               std::uint8_t c64mem_minor, std::uint8_t cia2_minor, bool with_roms) {
    const bytes roms = with_roms ? c64rom_record(pieces) : bytes{};
    return joined({vice_header(header), filler_record("MAINCPU", 1, 2, 91), c64mem_record(pieces, c64mem_minor), roms,
                   cia2_record(pieces, cia2_minor), vicii_record(pieces, *layout.kind, layout.record_size),
                   filler_record("KEYBOARD", 1, 1, 20)});
}

void add_complete_seeds(std::vector<seed>& seeds) {
    for (const layout_seed& layout : layout_seeds) {
        for (const mode_seed& mode : mode_seeds) {
            const bool is_format_2 = layout.kind->minor >= 3;
            seeds.push_back(
                {std::string(layout.name) + "-" + mode.name,
                 complete(pieces_for(mode), layout,
                          header_of(layout.machine, is_format_2 ? 2 : 1, is_format_2 ? 0 : 1, layout.kind->minor != 1),
                          layout.kind->minor >= 2 ? 1 : 0, static_cast<std::uint8_t>(2 + mode.d011 % 4), false)});
        }
    }
    seeds.push_back({"x64sc-with-roms",
                     complete(pieces_for(mode_seeds[0]), layout_seeds[4], header_of("C64SC", 2, 0, true), 1, 5, true)});
}

void add_refusal_seeds(std::vector<seed>& seeds) {
    const c64_pieces pieces = pieces_for(mode_seeds[2]);
    const bytes header = vice_header(header_of("C64SC", 2, 0, true));
    const bytes memory = c64mem_record(pieces, 1);
    const bytes cia2 = cia2_record(pieces, 2);
    const bytes video = vicii_record(pieces, x64sc_vicii_1_3, 1823);
    for (const char* machine : {"PLUS4", "C128", "VIC20", "C64DTV", "SCPU64", "c64"}) {
        seeds.push_back({std::string("machine-") + machine,
                         joined({vice_header(header_of(machine, 1, 1, true)), memory, cia2, video})});
    }
    seeds.push_back({"format-1.2", joined({vice_header(header_of("C64SC", 1, 2, true)), memory, cia2, video})});
    seeds.push_back({"format-2.1", joined({vice_header(header_of("C64", 2, 1, false)), memory, cia2, video})});
    seeds.push_back({"no-c64mem", joined({header, cia2, video})});
    seeds.push_back({"no-vicii", joined({header, memory, cia2})});
    seeds.push_back({"no-cia2", joined({header, memory, video})});
    seeds.push_back({"vicii-1.4", joined({header, memory, cia2, vice_record("VIC-II", 1, 4, pattern(1801, 2))})});
    seeds.push_back({"viciisc-on-x64", joined({vice_header(header_of("C64", 2, 0, true)), memory, cia2,
                                               vicii_record(pieces, x64sc_viciisc_1_4, 1823)})});
    seeds.push_back(
        {"c64rom-0.1", joined({header, memory, vice_record("C64ROM", 0, 1, pattern(20480, 5)), cia2, video})});
    seeds.push_back({"vicii-too-short", joined({header, memory, cia2, vice_record("VIC-II", 1, 3, pattern(1784, 2))})});
    seeds.push_back({"duplicates", joined({header, memory, cia2, video, memory, video, cia2})});

    bytes sizes = joined({header, memory, cia2, video, filler_record("SID", 1, 5, 36)});
    for (const std::uint32_t size : {0u, 1u, 21u, 22u, 0xffffffffu}) {
        bytes odd = sizes;
        for (std::size_t i = 0; i < 4; ++i) {
            odd[odd.size() - 36 - 4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
        }
        seeds.push_back({"size-" + std::to_string(size), odd});
    }
    const bytes whole = joined({header, memory, cia2, video});
    for (const std::size_t length :
         {std::size_t{0}, std::size_t{18}, std::size_t{19}, std::size_t{36}, std::size_t{37}, std::size_t{49},
          std::size_t{57}, std::size_t{58}, std::size_t{70}, whole.size() - 1}) {
        seeds.push_back({"cut-" + std::to_string(length), first_bytes(whole, length)});
    }
}

}  // namespace
}  // namespace memlens

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    const std::string directory = argv[1];
    std::vector<memlens::seed> seeds;
    memlens::add_complete_seeds(seeds);
    memlens::add_refusal_seeds(seeds);
    for (const memlens::seed& each : seeds) {
        const std::string path = directory + "/" + each.name + ".vsf";
        if (memlens::write_file(path, each.content) == false) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
