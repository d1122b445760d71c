#include "machine/testing/quiet_machine.h"

namespace memlens::testing {

std::unique_ptr<replay_state> quiet_machine(unsigned line, unsigned cycle) {
    auto state = std::make_unique<replay_state>();
    state->machine = "C64SC";
    state->cpu.registers = {.a = 0, .x = 0, .y = 0, .sp = 0xff, .pc = 0x0800, .p = cpu_flag::unused};
    state->port = {.data = 0x35, .direction = 0x2f, .data_read = 0x35};
    // CIA2 port A: bits 0-1 output 11, bank 0.
    state->cia2.port_a = 0x97;
    state->cia2.direction_a = 0x3f;
    vic_record_state& vic = state->vic;
    vic.model = vic_model::mos6569r3;
    vic.registers[0x11] = 0x0b;
    vic.registers[0x16] = 0x08;
    vic.registers[0x18] = 0x14;
    vic.registers[0x20] = 0x0e;
    vic.registers[0x21] = 0x06;
    vic.raster_line = line;
    vic.raster_cycle = cycle;
    vic.rc = 0;
    return state;
}

void put_bytes(replay_state& state, std::uint16_t address, std::initializer_list<std::uint8_t> bytes) {
    std::size_t at = address;
    for (const std::uint8_t byte : bytes) {
        state.ram[at & 0xffff] = byte;
        ++at;
    }
}

void put_vector(replay_state& state, std::uint16_t address, std::uint16_t target) {
    put_bytes(state, address, {static_cast<std::uint8_t>(target & 0xff), static_cast<std::uint8_t>(target >> 8)});
}

std::unique_ptr<replay_state> raster_interrupt_machine(unsigned line, std::initializer_list<std::uint8_t> handler) {
    auto state = quiet_machine(20, 3);
    state->vic.registers[0x11] = static_cast<std::uint8_t>(state->vic.registers[0x11] | ((line >> 1) & 0x80));
    state->vic.registers[0x12] = static_cast<std::uint8_t>(line);
    state->vic.raster_compare = static_cast<std::uint16_t>(line);
    state->vic.registers[0x1a] = 0x01;
    state->vic.interrupt_mask = 0x01;
    put_bytes(*state, 0x0800, {0x4c, 0x00, 0x08});  // JMP $0800
    put_vector(*state, 0xfffe, 0xc000);
    put_bytes(*state, 0xc000, handler);
    return state;
}

std::unique_ptr<replay_state> border_split_machine() {
    return raster_interrupt_machine(100, {
                                             0xad, 0x12, 0xd0,  // LDA $d012
                                             0x49, 0xac,        // EOR #100 ^ 200
                                             0x8d, 0x12, 0xd0,  // STA $d012
                                             0xad, 0x20, 0xd0,  // LDA $d020
                                             0x49, 0x0c,        // EOR #light blue ^ red
                                             0x8d, 0x20, 0xd0,  // STA $d020
                                             0xa9, 0x01,        // LDA #$01
                                             0x8d, 0x19, 0xd0,  // STA $d019
                                             0x40,              // RTI
                                         });
}

std::unique_ptr<replay_state> counting_border_machine() {
    return raster_interrupt_machine(100, {
                                             0xee, 0x20, 0xd0,  // INC $d020
                                             0x0e, 0x19, 0xd0,  // ASL $d019
                                             0x40,              // RTI
                                         });
}

}  // namespace memlens::testing
