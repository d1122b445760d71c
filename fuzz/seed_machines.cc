#include "fuzz/seed_machines.h"

#include <algorithm>

#include "c64/character_rom.h"
#include "machine/memory_map.h"
#include "machine/testing/quiet_machine.h"
#include "tests/builders/snapshot_bytes.h"

namespace memlens::fuzzing {

using testing::put_bytes;
using testing::quiet_machine;
using testing::raster_interrupt_machine;

std::unique_ptr<replay_state> raster_split_machine() {
    // LDA $d012; EOR #100 ^ 200; STA $d012; INC $d020; INC $d011; LDA #$01;
    // STA $d019; RTI
    return raster_interrupt_machine(100, {0xad, 0x12, 0xd0, 0x49, 0xac, 0x8d, 0x12, 0xd0, 0xee, 0x20,
                                          0xd0, 0xee, 0x11, 0xd0, 0xa9, 0x01, 0x8d, 0x19, 0xd0, 0x40});
}

std::unique_ptr<replay_state> sprites_on_text_machine() {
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

std::unique_ptr<replay_state> fli_loop_machine() {
    auto state = quiet_machine(0x30, 10);
    state->vic.registers[0x11] = 0x3b;
    state->vic.registers[0x16] = 0x18;
    state->vic.registers[0x18] = 0x08;
    state->vic.allows_bad_lines = true;
    for (std::size_t i = 0x2000; i < 0x4000; ++i) {
        state->ram[i] = static_cast<std::uint8_t>(i * 13 + i / 8);
    }
    // loop: LDA $d012; AND #7; TAX; ORA #$38; STA $d011; LDA $0900,X;
    // STA $d018; JMP loop, the table holding $08, $18, ..., $78.
    put_bytes(*state, 0x0800, {0xad, 0x12, 0xd0, 0x29, 0x07, 0xaa, 0x09, 0x38, 0x8d, 0x11,
                               0xd0, 0xbd, 0x00, 0x09, 0x8d, 0x18, 0xd0, 0x4c, 0x00, 0x08});
    put_bytes(*state, 0x0900, {0x08, 0x18, 0x28, 0x38, 0x48, 0x58, 0x68, 0x78});
    return state;
}

void give_patterned_roms(replay_state& state) {
    const bytes kernal = pattern(kernal_rom_size, 21);
    const bytes basic = pattern(basic_rom_size, 22);
    const bytes character = pattern(character_rom_size, 23);
    state.kernal.emplace();
    state.basic.emplace();
    state.character.emplace();
    std::copy(kernal.begin(), kernal.end(), state.kernal->begin());
    std::copy(basic.begin(), basic.end(), state.basic->begin());
    std::copy(character.begin(), character.end(), state.character->begin());
}

const machine_file_kinds x64_machine_kinds{
    .header = classic_x64_header(), .cpu = x64_cpu_1_1, .memory_minor = 0, .cia = cia_2_2_dword, .vic = x64_vic_1_1};
const machine_file_kinds x64sc_machine_kinds{.header = vice_header_fields{},
                                             .cpu = x64sc_cpu_1_2,
                                             .memory_minor = 1,
                                             .cia = cia_2_2_qword,
                                             .vic = x64sc_vic_1_3};
const machine_file_kinds trunk_machine_kinds{
    .header = vice_header_fields{}, .cpu = x64sc_cpu_1_5, .memory_minor = 1, .cia = cia_2_5, .vic = x64sc_vic_1_4};

}  // namespace memlens::fuzzing
