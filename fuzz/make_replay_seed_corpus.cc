// Writes the replay fuzzer's seed corpus into the directory named by its
// argument: small running machines (a raster split through $fffe, a text
// screen with bad lines and sprites, CIA1's timer interrupt through the
// KERNAL, a JAM) saved at the layouts of x64 and x64sc, each with and
// without the ROMs the first byte gives.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/seed_corpus.h"
#include "fuzz/seed_machines.h"
#include "machine/testing/quiet_machine.h"

namespace memlens::replay_fuzz {
namespace {

using fuzzing::seed;
using testing::put_bytes;
using testing::quiet_machine;

std::unique_ptr<replay_state> timer_through_kernal() {
    auto state = quiet_machine(200, 0);
    state->port = {.data = 0x37, .direction = 0x2f, .data_read = 0x37};
    state->cia1.timer_a = 0x4025;
    state->cia1.latch_a = 0x4025;
    state->cia1.control_a = 0x11;
    state->cia1.interrupt_mask = 0x01;
    put_bytes(*state, 0x0800, {0x4c, 0x00, 0x08});
    return state;
}

std::unique_ptr<replay_state> jam() {
    auto state = quiet_machine(5, 1);
    put_bytes(*state, 0x0800, {0xea, 0xea, 0x02});
    return state;
}

std::vector<seed> all_seeds() {
    struct machine {
        const char* name;
        std::unique_ptr<replay_state> state;
    };
    machine machines[] = {
        {"raster-split", fuzzing::raster_split_machine()},
        {"sprites-on-text", fuzzing::sprites_on_text_machine()},
        {"timer-through-kernal", timer_through_kernal()},
        {"jam", jam()},
    };
    struct kinds_row {
        const char* name;
        const machine_file_kinds* kinds;
    };
    const kinds_row layouts[] = {{"x64", &fuzzing::x64_machine_kinds},
                                 {"x64sc", &fuzzing::x64sc_machine_kinds},
                                 {"trunk", &fuzzing::trunk_machine_kinds}};
    std::vector<seed> seeds;
    for (const machine& each : machines) {
        for (const kinds_row& layout : layouts) {
            const bytes file = replay_state_file(*each.state, *layout.kinds);
            for (const std::uint8_t choice : {std::uint8_t{0}, std::uint8_t{1}}) {
                seeds.push_back(fuzzing::with_choice(
                    std::string(each.name) + "-" + layout.name + (choice == 1 ? "-roms" : ""), {choice}, file));
            }
        }
    }
    // Eight frames (bits 1-3: one less), with the ROMs.
    for (const machine& each : machines) {
        seeds.push_back(fuzzing::with_choice(std::string(each.name) + "-x64sc-roms-8-frames", {std::uint8_t{0x0f}},
                                             replay_state_file(*each.state, fuzzing::x64sc_machine_kinds)));
    }
    seeds.push_back({"empty", {}});
    return seeds;
}

}  // namespace
}  // namespace memlens::replay_fuzz

int main(int argc, char** argv) {
    return memlens::fuzzing::write_seed_corpus("make_replay_seed_corpus", argc, argv,
                                               memlens::replay_fuzz::all_seeds());
}
