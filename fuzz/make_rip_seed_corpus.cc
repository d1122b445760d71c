// Writes the memlens-rip fuzzer's seed corpus into the directory named by
// its argument: snapshots of both emulators in every display mode and bank,
// with and without the ROMs, each under option bits, palettes and earlier
// output folders; running machines whose frame the rip replays; a snapshot
// of another machine; files cut short.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/rip_fuzz_input.h"
#include "fuzz/seed_corpus.h"
#include "fuzz/seed_machines.h"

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

// Running machines saved as x64 and x64sc save them, so that the rip's
// replay draws a frame: the raster split, and the sprites over a text
// screen with its character ROM in the snapshot or given by --chargen, and
// once with --no-replay.
void add_replay_seeds(std::vector<seed>& seeds) {
    const std::unique_ptr<replay_state> split = fuzzing::raster_split_machine();
    const std::unique_ptr<replay_state> sprites = fuzzing::sprites_on_text_machine();
    std::unique_ptr<replay_state> sprites_with_roms = fuzzing::sprites_on_text_machine();
    fuzzing::give_patterned_roms(*sprites_with_roms);
    struct kinds_row {
        const char* name;
        const machine_file_kinds* kinds;
    };
    const kinds_row layouts[] = {{"x64", &fuzzing::x64_machine_kinds}, {"x64sc", &fuzzing::x64sc_machine_kinds}};
    for (const kinds_row& layout : layouts) {
        const std::string name = layout.name;
        seeds.push_back(with_choice("replay-raster-split-" + name, {quiet_bit, fuzzing::colodore_option},
                                    replay_state_file(*split, *layout.kinds)));
        seeds.push_back(with_choice("replay-sprites-roms-" + name, {0, fuzzing::vice_option},
                                    replay_state_file(*sprites_with_roms, *layout.kinds)));
        seeds.push_back(with_choice("replay-sprites-chargen-" + name, {chargen_bit, 0},
                                    replay_state_file(*sprites, *layout.kinds)));
    }
    seeds.push_back(with_choice("replay-raster-split-trunk", {two_jobs_bit, fuzzing::pepto_option},
                                replay_state_file(*split, fuzzing::trunk_machine_kinds)));
    // Three frames after the replayed one: frames.png and the animations.
    seeds.push_back(with_choice("frames-sprites-roms-x64sc", {0, static_cast<std::uint8_t>(frames_bit)},
                                replay_state_file(*sprites_with_roms, fuzzing::x64sc_machine_kinds)));
    seeds.push_back(with_choice("frames-raster-split-x64", {quiet_bit, static_cast<std::uint8_t>(frames_bit)},
                                replay_state_file(*split, fuzzing::x64_machine_kinds)));
    // Screens changed line by line in a bitmap mode: the FLI search and the
    // regions' files.
    std::unique_ptr<replay_state> fli = fuzzing::fli_loop_machine();
    fuzzing::give_patterned_roms(*fli);
    seeds.push_back(with_choice("replay-fli-loop-trunk",
                                {0, static_cast<std::uint8_t>(fuzzing::pepto_option | formats_bit)},
                                replay_state_file(*fli, fuzzing::trunk_machine_kinds)));
    seeds.push_back(with_choice("no-replay", {earlier_rip_bit, no_replay_bit},
                                replay_state_file(*sprites_with_roms, fuzzing::x64sc_machine_kinds)));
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
            const auto options = static_cast<std::uint8_t>(n % 64);
            // Each palette in turn, and every fourth of them without a replay.
            const auto more = static_cast<std::uint8_t>((n % 4) | (n % 16 < 4 ? no_replay_bit : 0));
            ++n;
            seeds.push_back(with_choice("x64-" + name, {options, more}, x64_snapshot(pieces)));
            seeds.push_back(with_choice("x64sc-roms-" + name, {static_cast<std::uint8_t>(options ^ quiet_bit), more},
                                        x64sc_snapshot_with_roms(pieces)));
        }
    }
    add_replay_seeds(seeds);
    const c64_pieces text = rip_pieces(0x1b, 0x08, 0x1e, 0x96);
    seeds.push_back(with_choice("chargen", {chargen_bit, 0}, x64_snapshot(text)));
    seeds.push_back(with_choice("two-jobs", {two_jobs_bit, 0}, x64_snapshot(text)));
    seeds.push_back(with_choice("folder", {folder_input_bit, 0}, x64_snapshot(text)));
    seeds.push_back(with_choice("earlier-rip", {earlier_rip_bit, 0}, x64_snapshot(text)));
    seeds.push_back(with_choice("users-folder", {users_folder_bit, 0}, x64_snapshot(text)));
    seeds.push_back(with_choice("cut-short", {0, 0}, first_bytes(x64_snapshot(text), 2000)));
    vice_header_fields plus4;
    plus4.machine = "PLUS4";
    seeds.push_back(with_choice("plus4", {earlier_rip_bit, 0}, vice_header(plus4)));
    seeds.push_back(with_choice("empty", {0, 0}, {}));
    return seeds;
}

}  // namespace
}  // namespace memlens::rip_fuzz

int main(int argc, char** argv) {
    return memlens::fuzzing::write_seed_corpus("make_rip_seed_corpus", argc, argv, memlens::rip_fuzz::all_seeds());
}
