// A small program run step by step until it jams: a loop over a table, a
// subroutine, and the cycles counted by hand from the chip's timing.
#include <gtest/gtest.h>

#include <cstdint>

#include "machine/cpu_6510.h"
#include "machine/testing/ram_bus.h"

namespace memlens {
namespace {

TEST(CpuProgram, SumsATableCallsASubroutineAndJams) {
    ram_bus bus;
    bus.load(0x0200, {
                         0xa2, 0x00,        // LDX #$00             2
                         0xa9, 0x00,        // LDA #$00             2
                         0x18,              // CLC                  2
                         0x7d, 0x00, 0x03,  // loop: ADC $0300,X    4
                         0xe8,              // INX                  2
                         0xe0, 0x05,        // CPX #$05             2
                         0xd0, 0xf8,        // BNE loop             3 taken, 2 not
                         0x8d, 0x10, 0x03,  // STA $0310            4
                         0x20, 0x20, 0x02,  // JSR $0220            6
                         0x8d, 0x11, 0x03,  // STA $0311            4
                         0x02,              // JAM                  2
                     });
    bus.load(0x0220, {0x0a, 0x60});  // ASL A (2), RTS (6)
    bus.load(0x0300, {0x01, 0x02, 0x03, 0x04, 0x05});
    cpu_6510 cpu({.sp = 0xff, .pc = 0x0200, .p = cpu_flag::unused | cpu_flag::interrupt_disable});
    unsigned steps = 0;
    unsigned cycles = 0;
    while (!cpu.is_jammed() && steps < 100) {
        cycles += cpu.step(bus).cycles;
        ++steps;
    }
    EXPECT_TRUE(cpu.is_jammed());
    // 3 set-up steps, 5 rounds of 4, STA, JSR, ASL, RTS, STA, JAM.
    EXPECT_EQ(steps, 3u + 5u * 4u + 6u);
    // 6, then 5 rounds of 8 with the branch's 3 taken 4 times and 2 once,
    // then 4 + 6 + 2 + 6 + 4 + 2.
    EXPECT_EQ(cycles, 6u + 5u * 8u + 4u * 3u + 2u + 24u);
    EXPECT_EQ(cycles, bus.accesses.size());
    EXPECT_EQ(bus.memory[0x0310], 0x0f);
    EXPECT_EQ(bus.memory[0x0311], 0x1e);
    EXPECT_EQ(cpu.registers().sp, 0xff);
    EXPECT_EQ(cpu.registers().pc, 0x0217);
    EXPECT_EQ(cpu.registers().x, 0x05);
}

}  // namespace
}  // namespace memlens
