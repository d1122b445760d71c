// Writes the replay fuzzer's seed corpus into the directory named by its
// argument: small running machines (a raster split through $fffe, a text
// screen with bad lines and sprites, CIA1's timer interrupt through the
// KERNAL, a JAM) saved at the layouts of x64 and x64sc, each with and
// without the ROMs the first byte gives.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "machine/testing/quiet_machine.h"
#include "tools/machine_records.h"
#include "tools/snapshot_bytes.h"

namespace memlens::replay_fuzz {
namespace {

using testing::put_bytes;
using testing::put_vector;
using testing::quiet_machine;
using testing::raster_interrupt_machine;

struct seed {
    std::string name;
    bytes content;
};

std::unique_ptr<replay_state> raster_split() {
    // LDA $d012; EOR #100 ^ 200; STA $d012; INC $d020; INC $d011; LDA #$01;
    // STA $d019; RTI
    return raster_interrupt_machine(100, {0xad, 0x12, 0xd0, 0x49, 0xac, 0x8d, 0x12, 0xd0, 0xee, 0x20,
                                          0xd0, 0xee, 0x11, 0xd0, 0xa9, 0x01, 0x8d, 0x19, 0xd0, 0x40});
}

std::unique_ptr<replay_state> sprites_on_text() {
    auto state = quiet_machine(0x30, 10);
    state->vic.registers[0x11] = 0x1b;
    state->vic.allows_bad_lines = true;
    state->vic.registers[0x15] = 0xff;
    for (unsigned n = 0; n < 8; ++n) {
        state->vic.registers[2 * n] = static_cast<std::uint8_t>(24 + 30 * n);
        state->vic.registers[2 * n + 1] = static_cast<std::uint8_t>(50 + 20 * n);
        state->ram[0x07f8 + n] = static_cast<std::uint8_t>(0x80 + n);
    }
    state->vic.registers[0x17] = 0x0f;
    state->vic.registers[0x1d] = 0xf0;
    state->vic.registers[0x1c] = 0x55;
    for (std::size_t i = 0x2000; i < 0x2200; ++i) {
        state->ram[i] = static_cast<std::uint8_t>(i * 7);
    }
    // INC $d021; DEX; BNE -5; JMP $0800
    put_bytes(*state, 0x0800, {0xee, 0x21, 0xd0, 0xca, 0xd0, 0xfa, 0x4c, 0x00, 0x08});
    return state;
}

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

const machine_file_kinds x64_kinds{
    .header = classic_x64_header(), .cpu = x64_cpu_1_1, .memory_minor = 0, .cia = cia_2_2_dword, .vic = x64_vic_1_1};
const machine_file_kinds x64sc_kinds{.header = vice_header_fields{},
                                     .cpu = x64sc_cpu_1_2,
                                     .memory_minor = 1,
                                     .cia = cia_2_2_qword,
                                     .vic = x64sc_vic_1_3};
const machine_file_kinds trunk_kinds{
    .header = vice_header_fields{}, .cpu = x64sc_cpu_1_5, .memory_minor = 1, .cia = cia_2_5, .vic = x64sc_vic_1_4};

std::vector<seed> all_seeds() {
    struct machine {
        const char* name;
        std::unique_ptr<replay_state> state;
    };
    machine machines[] = {
        {"raster-split", raster_split()},
        {"sprites-on-text", sprites_on_text()},
        {"timer-through-kernal", timer_through_kernal()},
        {"jam", jam()},
    };
    struct kinds_row {
        const char* name;
        const machine_file_kinds* kinds;
    };
    const kinds_row layouts[] = {{"x64", &x64_kinds}, {"x64sc", &x64sc_kinds}, {"trunk", &trunk_kinds}};
    std::vector<seed> seeds;
    for (const machine& each : machines) {
        for (const kinds_row& layout : layouts) {
            const bytes file = replay_state_file(*each.state, *layout.kinds);
            for (const std::uint8_t choice : {std::uint8_t{0}, std::uint8_t{1}}) {
                bytes content{choice};
                content.insert(content.end(), file.begin(), file.end());
                seeds.push_back({std::string(each.name) + "-" + layout.name + (choice == 1 ? "-roms" : ""), content});
            }
        }
    }
    seeds.push_back({"empty", {}});
    return seeds;
}

}  // namespace
}  // namespace memlens::replay_fuzz

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_replay_seed_corpus <directory>\n", stderr);
        return 2;
    }
    for (const memlens::replay_fuzz::seed& each : memlens::replay_fuzz::all_seeds()) {
        const std::string path = std::string(argv[1]) + "/" + each.name;
        if (memlens::write_file(path, each.content) == false) {
            std::fprintf(stderr, "make_replay_seed_corpus: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
