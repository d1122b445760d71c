// Writes the memlens-rip fuzzer's seed corpus into the directory named by
// its argument: snapshots of both emulators in every display mode and bank,
// with and without the ROMs, each under option bits and earlier output
// folders; a snapshot of another machine; files cut short.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/rip_fuzz_input.h"
#include "fuzz/seed_corpus.h"

namespace memlens::rip_fuzz {
namespace {

using fuzzing::patterned_pieces;
using fuzzing::seed;
using fuzzing::with_choice;
using fuzzing::x64_snapshot;

c64_pieces rip_pieces(std::uint8_t control_1, std::uint8_t control_2, std::uint8_t d018, std::uint8_t port_a) {
    return patterned_pieces({.control_1 = control_1,
                             .control_2 = control_2,
                             .memory_pointers = d018,
                             .port_a = port_a,
                             .sprites_on = 0x6f});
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
            const c64_pieces pieces = rip_pieces(each.control_1, each.control_2, 0x14, port_a);
            const auto options = static_cast<std::uint8_t>(n++ % 64);
            seeds.push_back(with_choice("x64-" + name, {options}, x64_snapshot(pieces)));
            seeds.push_back(with_choice("x64sc-roms-" + name, {static_cast<std::uint8_t>(options ^ quiet_bit)},
                                        x64sc_snapshot_with_roms(pieces)));
        }
    }
    const c64_pieces text = rip_pieces(0x1b, 0x08, 0x1e, 0x96);
    seeds.push_back(with_choice("chargen", {chargen_bit}, x64_snapshot(text)));
    seeds.push_back(with_choice("two-jobs", {two_jobs_bit}, x64_snapshot(text)));
    seeds.push_back(with_choice("folder", {folder_input_bit}, x64_snapshot(text)));
    seeds.push_back(with_choice("earlier-rip", {earlier_rip_bit}, x64_snapshot(text)));
    seeds.push_back(with_choice("users-folder", {users_folder_bit}, x64_snapshot(text)));
    seeds.push_back(with_choice("cut-short", {0}, first_bytes(x64_snapshot(text), 2000)));
    vice_header_fields plus4;
    plus4.machine = "PLUS4";
    seeds.push_back(with_choice("plus4", {earlier_rip_bit}, vice_header(plus4)));
    seeds.push_back(with_choice("empty", {0}, {}));
    return seeds;
}

}  // namespace
}  // namespace memlens::rip_fuzz

int main(int argc, char** argv) {
    return memlens::fuzzing::write_seed_corpus("make_rip_seed_corpus", argc, argv, memlens::rip_fuzz::all_seeds());
}
